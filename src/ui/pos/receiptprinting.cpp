/*
 * Only an Error thrown by printing is caught and shown as an information tip, so a failed printer
 * never reaches the caller.
 */
#include "ui/pos/receiptprinting.h"

#include "core/data/apppaths.h"
#include "core/error.h"
#include "core/pos/cashiersettings.h"
#include "core/pos/receipt.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"

using namespace Qt::StringLiterals;

namespace mv {

void PrintPostedReceipt(AppContext &ctx, QWidget *parent, const ReceiptInput &in)
{
    try {
        // A copy is taken so the caller's input keeps its own unit name.
        ReceiptInput receipt = in;
        receipt.unitName = ShopUnitName(ctx.db(), ctx.config());
        PrintReceipt(ctx.db(), ctx.receipts(), receipt, AppPaths::home());
    } catch (const Error &e) {
        ctx.prompt().info(parent, kTip, u"本单已结算成功，小票没有打印出来。\n"_s + e.message());
    }
}

} // namespace mv
