/*
 * Runs the retail return slip on PosSlipWindow with ReturnShape, which supplies the return columns
 * and pickers, the return option settings and no last-bill labels. The constructor builds the
 * commands once, in a fixed order: post, edit, delete, void, drawer, then four named windows, and
 * 退出 last. post reloads the slip, asks for a reason when configured, posts through RunPosting and
 * hands the result to FinishPosting, then clears everything except the memo. voidSlip empties the
 * slip without asking.
 */
#include "ui/pos/f_sale_ls_th.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/admin/session.h"
#include "core/pos/posting.h"
#include "core/pos/slip.h"
#include "core/reports/billcatalogue.h"
#include "ui/catalogue/f_goods_info.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/members/f_member.h"
#include "ui/members/f_member_gz.h"
#include "ui/members/f_member_xs_detail.h"
#include "ui/pos/afterposting.h"
#include "ui/widgets/f_reason.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The bill catalogue opened from this window.
constexpr BillCatalogue::Mode kBillCatalogue = BillCatalogue::FromReturn;

// Setting kind to Return makes reloadSlip query ReturnSlipLines and makes refreshTotals sum the
// return slip. Setting lastBill to false means buildLayout never creates the last-bill labels.
PosSlipWindow::Shape ReturnShape()
{
    PosSlipWindow::Shape shape;
    shape.kind = SlipKind::Return;
    shape.titleSuffix = u"-POS零售退回单"_s;
    shape.addCaption = u"加入退回单"_s;
    shape.pickedPrefix = u"正在入库商品：["_s;
    shape.columns = {
        {u"goodsid"_s, u"代号"_s, ColumnFormat::Integer, false, 70},
        {u"goods"_s, u"商品名称"_s, ColumnFormat::Text, false, 220},
        {u"unit"_s, u"单位"_s, ColumnFormat::Text, false, 60},
        {u"company"_s, u"厂家/产地"_s, ColumnFormat::Text, false, 120},
        {u"price"_s, u"退回价"_s, ColumnFormat::Money, false, 80},
        {u"total"_s, u"数量"_s, ColumnFormat::Money, true, 80},
        {u"amount"_s, u"金额"_s, ColumnFormat::Money, true, 100},
        {u"cxyname"_s, u"导购"_s, ColumnFormat::Text, false, 90},
        {u"bz"_s, u"备注"_s, ColumnFormat::Text, false, 140},
    };
    shape.goodsPicker = GoodsPick::ForReturn;
    shape.memberPicker = MemberPick::ForReturn;
    shape.guidePicker = GuidePick::ForReturn;
    shape.lastBill = false;
    // These are the return window's own config getters and setters, in the same getter-then-setter
    // order that PosSlipWindow reads.
    shape.options = {&Config::returnPrint,
                     &Config::setReturnPrint,
                     &Config::returnVoice,
                     &Config::setReturnVoice,
                     &Config::returnDrawer,
                     &Config::setReturnDrawer,
                     &Config::returnLookup,
                     &Config::setReturnLookup};
    return shape;
}

} // namespace

Tt_sale_ls_th::Tt_sale_ls_th(AppContext &ctx, int mode, QWidget *parent)
    : PosSlipWindow(ctx, mode, ReturnShape(), parent)
{
    setObjectName(u"Tt_sale_ls_th"_s);
    setWindowTitle(u"POS零售退回单"_s);
    setHelpBox(u"POS零售退回(主要针对零售客户)"_s);
    // Runs after the base constructor has built the layout and the command column's grid.
    buildCommands();
}

Tt_sale_ls_th::~Tt_sale_ls_th() = default;

// The named commands are added explicitly here, with no table; the call order fixes their places
// in the two-column grid.
void Tt_sale_ls_th::buildCommands()
{
    QPushButton *postButton = addCommand(
        u"退回结算(F8)"_s,
        [this] {
            post();
        },
        u"F8"_s);
    QFont strong = postButton->font();
    strong.setBold(true);
    strong.setPixelSize(16);
    postButton->setFont(strong);
    // Enter in an empty code box moves to this button once the slip has lines.
    setPostButton(postButton);
    addCommand(
        u"修改数量、单价(F9)"_s,
        [this] {
            editLine();
        },
        u"F9"_s);
    addCommand(
        u"删除单行(F10)"_s,
        [this] {
            deleteLine();
        },
        u"F10"_s);
    addCommand(
        u"整单作废(F11)"_s,
        [this] {
            voidSlip();
        },
        u"F11"_s);
    addCommand(
        u"开钱箱(F4)"_s,
        [this] {
            kickDrawer();
        },
        u"F4"_s);
    // The same rights and refusals as the sale window's commands; the statistics test the
    // right the main window's statistics command tests.
    addNamedCommand({u"日统计(F5)"_s,
                     u"Tt_rxs_ls_detail"_s,
                     {},
                     u"顾客消费日统计"_s,
                     u"您没有[顾客消费日统计]权限，请联系系统管理赋予权限"_s,
                     u"F5"_s});
    addNamedCommand({u"票据查询"_s,
                     u"Tt_store_info"_s,
                     kBillCatalogue,
                     u"单据目录"_s,
                     u"您没有[票据查询]权限，请联系系统管理员赋予权限"_s,
                     {}});
    addNamedCommand({u"会员跟踪"_s,
                     u"Tt_member_gz"_s,
                     Tt_member_gz::FromReturnWindow,
                     u"会员跟踪"_s,
                     u"您没有[会员跟踪]权限，请联系系统管理员赋予权限"_s,
                     {}});
    addNamedCommand({u"会员消费"_s,
                     u"Tt_member_xs_detail"_s,
                     Tt_member_xs_detail::FromReturnWindow,
                     u"会员消费明细"_s,
                     u"您没有[会员消费明细]权限，请联系系统管理员赋予权限"_s,
                     {}});
    finishCommands();
}

// F11 empties the return slip at once, without a question.
void Tt_sale_ls_th::voidSlip()
{
    // Nothing is asked before voiding; the slip is reloaded even when VoidSlip fails inside
    // guarded.
    guarded([&] {
        VoidSlip(context().db(), context().session(), context().clock(), SlipKind::Return);
    });
    reloadSlip();
    codeBox()->setFocus();
}

void Tt_sale_ls_th::post()
{
    // The slip is reloaded so that lineCount is current; an empty slip posts nothing.
    reloadSlip();
    if (lineCount() == 0)
        return;
    SlipOptions input;
    input.card = card();
    input.businessDate = businessDate();
    input.memo = memo();
    input.defaultGuide = guide();
    // The drawer pointer is null when 开钱箱 is unchecked, so the posting gets no drawer to open.
    input.drawer = openDrawer() ? &context().drawer() : nullptr;
    // A return has no original bill to point to: the cashier says why, for the money journal.
    if (context().config().askReturnReason()) {
        const std::optional<QString> reason =
            AskReason(context(), this, u"请选择或输入退回原因："_s);
        if (!reason)
            return;
        input.reason = *reason;
    }

    // RunPosting yields nullopt when the posting fails; the slip is then reloaded to show its
    // current state.
    const std::optional<PostingResult> result = RunPosting(context(), this, [&] {
        return PostRetailReturn(context().db(), context().session(), context().clock(), input);
    });
    if (!result) {
        reloadSlip();
        return;
    }

    // The return is committed; the receipt reads the member fields before they are cleared.
    AfterPosting after;
    // The receipt flag is read before the window is cleared.
    after.printReceipt = printReceipt();
    after.memberName = memberName();
    after.memberPoints = memberPoints();
    FinishPosting(context(), this, *result, after);
    // The memo stays for the next return; the member and the guide go.
    clearAfterPosting(false);
    // Focus goes to the member box, where the next return usually starts.
    memberBox()->setFocus();
}

} // namespace mv
