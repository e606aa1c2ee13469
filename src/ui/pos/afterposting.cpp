/*
 * Wraps a till posting and the steps that follow it. RunPosting runs `post` through RunGuarded and
 * turns the two posting exceptions into messages; it returns a result only when `post` returned
 * one. FinishPosting then feeds the customer display, the announcer and the receipt from that
 * result. PrintPostedReceipt reads the bill back and prints it, catching its own errors so that a
 * printing problem is reported alongside the fact that the bill was posted.
 */
#include "ui/pos/afterposting.h"

#include <QLoggingCategory>

#include "core/data/apppaths.h"
#include "core/data/config.h"
#include "core/error.h"
#include "core/pos/cashiersettings.h"
#include "core/pos/checkout.h"
#include "core/pos/posting.h"
#include "core/pos/receipt.h"
#include "core/text/numbers.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

Q_LOGGING_CATEGORY(lcPosting, "morvique.posting")

} // namespace

std::optional<PostingResult> RunPosting(AppContext &ctx,
                                        QWidget *parent,
                                        const std::function<PostingResult()> &post,
                                        const std::function<void(const UserError &)> &refused)
{
    // The result stays empty when `post` throws, so the caller can tell that nothing was
    // committed.
    std::optional<PostingResult> result;
    try {
        RunGuarded(ctx, parent, [&] {
            result = post();
        });
    } catch (const PostingFailed &e) {
        // The detail goes only to the log; the cashier sees the exception's message.
        qCWarning(lcPosting).noquote() << "posting rolled back:" << e.detail();
        ctx.prompt().info(parent, kTip, e.message());
    } catch (const UserError &e) {
        ctx.prompt().info(parent, kTip, e.message());
        // `refused` defaults to an empty function, so it is tested before it is called.
        if (refused)
            refused(e);
    }
    return result;
}

void PrintPostedReceipt(AppContext &ctx, QWidget *parent, qint64 bseqid, const AfterPosting &after)
{
    try {
        std::optional<ReceiptInput> in = BillReceipt(ctx.db(), bseqid, false);
        // A missing bill becomes an Error, which the second catch reports with the bill number in
        // its text.
        if (!in)
            throw Error(u"单据"_s + QString::number(bseqid) + u"没有找到"_s);
        in->operatorName = ctx.session().userName;
        in->unitName = ShopUnitName(ctx.db(), ctx.config());
        in->when = ctx.clock().now();
        // The bill's own member name takes precedence and the window's name only fills an empty
        // one. The member points are always taken from `after`.
        if (in->memberName.isEmpty())
            in->memberName = after.memberName;
        in->memberPoints = after.memberPoints;
        PrintReceipt(ctx.db(), ctx.receipts(), *in, AppPaths::home());
    } catch (const DbError &e) {
        // The bill could not be read back: the database's own text is for the log only.
        LogFailure(e);
        ctx.prompt().info(parent, kTip, u"本单已结算成功，小票没有打印出来。"_s);
    } catch (const Error &e) {
        LogFailure(e);
        ctx.prompt().info(parent, kTip, u"本单已结算成功，小票没有打印出来。\n"_s + e.message());
    }
}

void FinishPosting(AppContext &ctx,
                   QWidget *parent,
                   const PostingResult &result,
                   const AfterPosting &after)
{
    // The change text is built once, so the display and the announcement show and speak the same
    // figure.
    const QString change = ChangeText(result.change);
    if (after.showChange)
        ctx.display().send(DisplayMode::Change, change);
    if (after.announce)
        ctx.announcer().announce(PlainNumber(result.tendered), change);
    if (after.printReceipt)
        PrintPostedReceipt(ctx, parent, result.bseqid, after);
}

} // namespace mv
