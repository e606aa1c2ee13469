/*
 * Runs the retail sale till on top of PosSlipWindow, which SaleShape configures with the sale
 * columns, the sale pickers and the sale option settings. The constructor adds the held-slip
 * notice, builds the command column and sets up the customer display. firstShown then shows the
 * notice, puts the display at idle and starts a one-second timer that drives ReminderService; done
 * stops that timer and resets the display. Checkout and the two settlements open modal dialogs and
 * call resetAfterPosting once something is posted, and otherwise reload the slip. A slip leaves
 * through holdSlip and comes back through AppEvents::heldSlipRetrieved into takeRetrievedSlip.
 */
#include "ui/pos/f_sale.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/data/config.h"
#include "core/error.h"
#include "core/pos/checkout.h"
#include "core/pos/displaysettings.h"
#include "core/pos/heldslips.h"
#include "core/pos/slip.h"
#include "core/reports/billcatalogue.h"
#include "core/text/numbers.h"
#include "devices/soundqueue.h"
#include "ui/admin/f_rc.h"
#include "ui/app/reminderservice.h"
#include "ui/catalogue/f_goods_info.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/context/windowregistry.h"
#include "ui/members/f_member_gz.h"
#include "ui/members/f_member_xs_detail.h"
#include "ui/members/f_member_zp.h"
#include "ui/pos/f_jfjs.h"
#include "ui/pos/f_lsjs.h"
#include "ui/pos/f_sale_ls_th.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/formwait.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The constructor passes this to setHelpBox.
const QString kHelpBox = u"POS销售(主要针对零售客户)"_s;

// Windows that serve the sale window, by their registry names and the modes they take from it.
struct Named
{
    // The button text; addCommand also derives the button's object name from it as "btn_" plus the
    // caption.
    const char16_t *caption;
    // The registry name. When the registry does not have it, addNamedCommand disables the button
    // and gives it kUnavailableTip.
    const char16_t *window;
    // The opening handed to openNamed for that window; {} gives a default-constructed opening.
    WindowOpening opening;
    // The right handed to openNamed together with the refusal text; rows that test no right carry
    // empty strings in both.
    const char16_t *right;
    const char16_t *refusal;
    // With an empty shortcut, addCommand creates no QShortcut, so that command is reached only
    // through its button.
    const char16_t *shortcut;
};
// The statistics window's own right is the one the main window tests: "零售日统计" can be
// granted to nobody, so F5 would refuse every operator. The refusal names the right tested.
const Named kNamed[] = {
    {u"取单(F3)", u"Tt_sale_gdqd", {}, u"", u"", u"F3"},
    {u"日统计(F5)",
     u"Tt_rxs_ls_detail",
     {},
     u"顾客消费日统计",
     u"您没有[顾客消费日统计]权限，请联系系统管理赋予权限",
     u"F5"},
    {u"退货(F6)",
     u"Tt_sale_ls_th",
     Tt_sale_ls_th::Standard,
     u"销售退回",
     u"您没有[销售退回]权限，请联系系统管理员赋予权限",
     u"F6"},
    {u"无码销售", u"Tt_sale_wm", {}, u"", u"", u""},
    {u"满额促销", u"Tt_mecx", {}, u"", u"", u""},
    {u"票据查询",
     u"Tt_store_info",
     BillCatalogue::FromSale,
     u"单据目录",
     u"您没有[票据查询]权限，请联系系统管理员赋予权限",
     u""},
    {u"会员跟踪",
     u"Tt_member_gz",
     Tt_member_gz::FromSaleWindow,
     u"会员跟踪",
     u"您没有[会员跟踪]权限，请联系系统管理员赋予权限",
     u""},
    {u"会员消费",
     u"Tt_member_xs_detail",
     Tt_member_xs_detail::FromSaleWindow,
     u"会员消费明细",
     u"您没有[会员消费明细]权限，请联系系统管理员赋予权限",
     u""},
    {u"会员赠品", u"Tt_member_zp", Tt_member_zp::FromSaleWindow, u"", u"", u""},
    {u"收银设置", u"Tt_jcsz", {}, u"", u"", u""},
    {u"日程提醒", u"Tt_rc", Tt_rc::Today, u"", u"", u""},
};

// Setting kind to Sale makes reloadSlip query SaleSlipLines and makes refreshTotals sum the sale
// slip. Setting lastBill to true makes buildLayout create the 上笔小计 and 上笔找零 labels that
// resetAfterPosting writes.
PosSlipWindow::Shape SaleShape()
{
    PosSlipWindow::Shape shape;
    shape.kind = SlipKind::Sale;
    shape.titleSuffix = u"-POS零售出库单"_s;
    shape.addCaption = u"加入零售单"_s;
    shape.pickedPrefix = u"正在销售商品：["_s;
    // The keys name fields of the slip query; deleteLine reads "goods" to name the item in its
    // question, and the base also sets it as the count column.
    shape.columns = {
        {u"goodsid"_s, u"代号"_s, ColumnFormat::Integer, false, 70},
        {u"goods"_s, u"商品名称"_s, ColumnFormat::Text, false, 220},
        {u"unit"_s, u"单位"_s, ColumnFormat::Text, false, 60},
        {u"bqj"_s, u"标价"_s, ColumnFormat::Money, false, 80},
        {u"price"_s, u"实销价"_s, ColumnFormat::Money, false, 80},
        {u"total"_s, u"数量"_s, ColumnFormat::Money, true, 80},
        {u"amount"_s, u"金额"_s, ColumnFormat::Money, true, 100},
        {u"dpzk"_s, u"单品折扣"_s, ColumnFormat::Money, false, 80},
        {u"cxyname"_s, u"导购"_s, ColumnFormat::Text, false, 90},
        {u"bz"_s, u"备注"_s, ColumnFormat::Text, false, 140},
    };
    shape.goodsPicker = GoodsPick::ForSale;
    shape.memberPicker = MemberPick::ForSale;
    shape.guidePicker = GuidePick::ForSale;
    shape.lastBill = true;
    // These are aggregate-initialised in order: getter then setter for print, voice, drawer and
    // lookup. That is the order PosSlipWindow reads them as o.print, o.setPrint and so on, so
    // swapping a pair would wire the wrong setting.
    shape.options = {&Config::salePrint,
                     &Config::setSalePrint,
                     &Config::saleVoice,
                     &Config::setSaleVoice,
                     &Config::saleDrawer,
                     &Config::setSaleDrawer,
                     &Config::saleLookup,
                     &Config::setSaleLookup};
    return shape;
}

} // namespace

// By the time this body runs, the base constructor has built the layout and cleared the member
// fields, so the notice can be inserted and the commands added here.
Tt_sale::Tt_sale(AppContext &ctx, int mode, QWidget *parent)
    : PosSlipWindow(ctx, mode, SaleShape(), parent)
{
    setObjectName(u"Tt_sale"_s);
    setWindowTitle(u"POS零售出库单"_s);
    setHelpBox(kHelpBox);
    // It stays hidden until refreshHeldNotice produces a non-empty notice.
    m_held = new QLabel(this);
    m_held->setObjectName(u"lblHeld"_s);
    m_held->setStyleSheet(u"color: #c00000; font-weight: bold;"_s);
    m_held->hide();
    // Index 1 puts the notice directly under the title, which buildLayout adds to the root layout
    // first.
    rootLayout()->insertWidget(1, m_held);
    buildCommands();

    // The display is set up once per opening of the window, when the settings switch it on.
    guarded([&] {
        // The settings read runs inside the same guarded call as init, so a failed read skips the
        // display setup instead of stopping the constructor.
        const DisplaySettings s = ReadDisplaySettings(ctx.db());
        if (s.usable())
            ctx.display().init(s.port, s.baud);
    });

    m_reminders = std::make_unique<ReminderService>(ctx, ctx.sounds());
    m_timer = new QTimer(this);
    // The timer is not started here. firstShown starts it, so reminders tick only once the window
    // has been shown, and done stops it.
    m_timer->setInterval(1000);
    // Passing this as the context object makes Qt drop the connection when the window is
    // destroyed.
    connect(&ctx.events(), &AppEvents::heldSlipRetrieved, this, &Tt_sale::takeRetrievedSlip);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_reminders->tick(this);
    });
}

// The destructor is defined here and not in the header because std::unique_ptr<ReminderService>
// needs the complete type, which only this file includes.
Tt_sale::~Tt_sale() = default;

// placeCommand fills the command column two buttons per row in call order, so F8 lands top left
// and the named commands follow the built-in ones. finishCommands has to come last so that 退出 ends
// the column.
void Tt_sale::buildCommands()
{
    QPushButton *checkoutButton = addCommand(
        u"现金结算(F8)"_s,
        [this] {
            checkout();
        },
        u"F8"_s);
    QFont strong = checkoutButton->font();
    strong.setBold(true);
    strong.setPixelSize(16);
    checkoutButton->setFont(strong);
    // This registers checkout as the post button: Enter in an empty code box focuses it once the
    // slip has lines.
    setPostButton(checkoutButton);
    addCommand(
        u"修改数量、单价/折扣(F9)"_s,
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
    addCommand(
        u"挂单(F2)"_s,
        [this] {
            holdSlip();
        },
        u"F2"_s);
    addCommand(u"积分结算"_s, [this] {
        settleByPoints();
    });
    addCommand(u"消费次数结算"_s, [this] {
        settleByUseCount();
    });
    // Each table row becomes a NamedCommand; the char16_t literals are converted to QStrings, and
    // the empty ones become empty strings.
    for (const Named &n : kNamed)
        addNamedCommand({QString::fromUtf16(n.caption),
                         QString::fromUtf16(n.window),
                         n.opening,
                         QString::fromUtf16(n.right),
                         QString::fromUtf16(n.refusal),
                         QString::fromUtf16(n.shortcut)});
    addCommand(u"报时"_s, [this] {
        // Speaks the current clock time through the sound queue; it reads nothing from the slip.
        context().sounds().announceTime(context().clock().now().time());
    });
    finishCommands();

    // The slip's context menu goes on with the promotion and the gift.
    const WindowRegistry &registry = context().windows();
    // These entries are appended to the base's context menu, after its edit, delete and void
    // entries.
    QAction *promotion = slipMenu()->addAction(u"满额促销"_s);
    connect(promotion, &QAction::triggered, this, [this] {
        openNamed(u"Tt_mecx"_s, {}, {}, {});
    });
    // This follows the same availability rule as addNamedCommand: the action is disabled with
    // kUnavailableTip when Tt_mecx is not registered. When enabled, it opens that window with no
    // right to test.
    promotion->setEnabled(registry.has(u"Tt_mecx"_s));
    promotion->setToolTip(registry.has(u"Tt_mecx"_s) ? QString() : kUnavailableTip);
    connect(slipMenu()->addAction(u"设为赠品"_s), &QAction::triggered, this, &Tt_sale::makeGift);
}

// The base runs first: it loads the options and today's date and reloads the slip. Only after that
// does the window refresh the held notice, set the display to idle showing 0.00 and start the
// reminder timer.
void Tt_sale::firstShown()
{
    PosSlipWindow::firstShown();
    refreshHeldNotice();
    context().display().send(DisplayMode::Idle, u"0.00"_s);
    m_timer->start();
}

// openNamed calls this after every named window closes. The held-slip window can change the held
// list, so the notice is read again.
void Tt_sale::namedClosed()
{
    refreshHeldNotice();
}

// The scanner path: in the barcode mode with the scanner switched on, a known barcode is added
// at once with quantity 1; an unknown one adds nothing and says nothing.
bool Tt_sale::lookupAtOnce(int mode)
{
    bool scanner = false;
    // If reading the scanner setting fails, this returns true so that the base does not go on to
    // open the goods picker.
    if (!guarded([&] {
            scanner =
                mode == static_cast<int>(SaleLookup::Barcode) && ScannerModeOn(context().db());
        }))
        return true;
    // Any other lookup mode, or the scanner switched off, returns false and falls through to the
    // goods picker.
    if (!scanner)
        return false;
    QLineEdit *code = codeBox();
    guarded([&] {
        // ScanIntoSale receives the code box text together with the trimmed member card.
        const std::optional<SlipLine> line = ScanIntoSale(context().db(), code->text(), card());
        if (!line)
            return;
        // The customer display gets the line's price with two decimals; the slip is then reloaded
        // and its last row, the new line, becomes current.
        lineAdded(Fixed(line->price, 2));
        reloadSlip();
        grid()->setCurrentRow(grid()->rowCount() - 1);
    });
    // The box is cleared and refocused whatever the scan found, so the next scan starts in an
    // empty box.
    code->clear();
    code->setFocus();
    return true;
}

void Tt_sale::lineAdded(const QString &priceText)
{
    // addLine calls this after AddSlipLine succeeds, and the scan path calls it too; the return
    // window keeps the base's empty version.
    context().display().send(DisplayMode::Price, priceText);
}

void Tt_sale::done(int result)
{
    // The timer stops before the dialog closes so that no reminder tick runs on a closing window,
    // and the display is reset.
    m_timer->stop();
    context().display().reset();
    Tt_base_1::done(result);
}

void Tt_sale::voidSlip()
{
    // Unlike the return window, the sale window asks before voiding; any answer but Yes leaves the
    // slip untouched.
    if (context().prompt().question(this, kSmallTip, u"确定作废本次零售单据吗？"_s)
        != Prompt::Answer::Yes)
        return;
    guarded([&] {
        // The slip is reloaded and the code box refocused even when VoidSlip fails inside guarded.
        VoidSlip(context().db(), context().session(), context().clock(), SlipKind::Sale);
    });
    reloadSlip();
    codeBox()->setFocus();
}

void Tt_sale::makeGift()
{
    // An id of 0 means there is no current row, so there is nothing to mark.
    const qint64 id = currentLineId();
    if (id == 0)
        return;
    // The row is remembered and selected again after the reload, so the cashier stays on the line
    // just made a gift.
    const int row = grid()->currentRow();
    guarded([&] {
        MakeGift(context().db(), context().session(), context().clock(), id);
    });
    reloadSlip();
    grid()->setCurrentRow(row);
}

// Takes a snapshot of the window's fields for the checkout and settlement dialogs. It is taken
// before anything is cleared, so the dialogs see the member as it was.
SaleSlipInfo Tt_sale::slipInfo() const
{
    SaleSlipInfo slip;
    slip.card = card();
    slip.memo = memo();
    slip.guide = guide();
    slip.businessDate = businessDate();
    slip.memberName = memberName();
    slip.memberPoints = memberPoints();
    slip.printReceipt = printReceipt();
    slip.openDrawer = openDrawer();
    slip.announce = announce();
    return slip;
}

void Tt_sale::checkout()
{
    // The slip is reloaded first so that lineCount, which refreshTotals sets, matches the
    // database. An empty slip opens no dialog.
    reloadSlip();
    if (lineCount() == 0)
        return;
    const SaleSlipInfo slip = slipInfo();
    Tt_lsjs dialog(context(), slip, this);
    dialog.exec();
    // An outcome means the slip was posted: the last-bill labels take the formatted receivable and
    // change, and the window is cleared. Without an outcome the slip is reloaded, because the
    // dialog may have changed it.
    if (const std::optional<PostingResult> &done = dialog.outcome())
        resetAfterPosting(ReceivableText(done->receivable), ChangeText(done->change));
    else
        reloadSlip();
    codeBox()->setFocus();
}

void Tt_sale::settleByPoints()
{
    reloadSlip();
    if (lineCount() == 0)
        return;
    // A UserError from the check passes out of guarded and is caught here. settle runs only when
    // the check did not throw.
    try {
        guarded([&] {
            // The check receives the member card and the total of the open sale slip.
            CheckPointsSettlement(context().db(), card(), OpenSaleSlipTotal(context().db()));
            settle(Tt_jfjs::Kind::Points);
        });
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
        // Focus goes to the member box so the cashier can pick a different member after a refusal.
        memberBox()->setFocus();
    }
}

void Tt_sale::settleByUseCount()
{
    reloadSlip();
    if (lineCount() == 0)
        return;
    try {
        guarded([&] {
            // This follows the same flow as the points settlement, but the check looks only at the
            // card.
            CheckUseCountSettlement(context().db(), card());
            settle(Tt_jfjs::Kind::UseCount);
        });
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
        memberBox()->setFocus();
    }
}

// Opens the settlement dialog of `kind`; after a posting the window is ready for the next customer
// (the last-bill labels read 0).
void Tt_sale::settle(Tt_jfjs::Kind kind)
{
    Tt_jfjs dialog(context(), slipInfo(), kind, this);
    dialog.exec();
    // After a posting, both labels are set to "0"; that string is not null, so the change label is
    // written as well.
    if (dialog.posted())
        resetAfterPosting(u"0"_s, u"0"_s);
    else
        reloadSlip();
    codeBox()->setFocus();
}

void Tt_sale::refreshHeldNotice()
{
    guarded([&] {
        // HeldLineCount drives the notice text; an empty notice hides the label.
        const QString notice = HeldSlipNotice(HeldLineCount(context().db()));
        m_held->setText(notice);
        m_held->setVisible(!notice.isEmpty());
    });
}

// "挂单(F2)": the slip is parked with its card; the member, memo and guide are cleared.
void Tt_sale::holdSlip()
{
    bool held = false;
    {
        // The wait notice is held in an optional so it appears only once the slip is known to have
        // lines, and it ends with this block, before the window is cleared.
        std::optional<WaitScope> wait;
        const bool ok = RunGuarded(
            context(),
            this,
            [&] {
                // With an empty slip nothing is held and held stays false, so the function returns
                // without clearing anything.
                if (lineCount() == 0)
                    return;
                wait.emplace(this, u"正在挂单数据！请稍候..."_s);
                // The card is read here, before clearAfterPosting empties the member fields.
                held = HoldSlip(context().db(),
                                context().session(),
                                context().clock(),
                                context().clock().now(),
                                card());
            },
            u"挂单失败！"_s);
        // When ok is false, RunGuarded has already reported 挂单失败！ and the window is left as it
        // was.
        if (!ok)
            return;
    }
    if (!held)
        return;
    // Clears the member, memo and guide, then reloads the slip and the totals.
    clearAfterPosting(true);
    refreshHeldNotice();
    codeBox()->setFocus();
}

// A held slip came back (the held-slip window): its member and guide fill the window.
void Tt_sale::takeRetrievedSlip(const QString &card, const QString &guide)
{
    // The member is looked up by the card the slip came back with. If no member is found, or the
    // lookup fails, showMember receives nullopt and the member fields are cleared.
    std::optional<SlipMember> member;
    guarded([&] {
        member = MemberByCard(context().db(), card);
    });
    showMember(member);
    setGuide(guide);
    reloadSlip();
    // The held list has changed, so the notice is read again.
    refreshHeldNotice();
}

void Tt_sale::resetAfterPosting(const QString &receivable, const QString &change)
{
    // This label exists only because SaleShape sets lastBill.
    lastTotalLabel()->setText(receivable);
    // A null change leaves the previous change figure in place, while any non-null text, "0"
    // included, replaces it.
    if (!change.isNull())
        lastChangeLabel()->setText(change);
    // Passing true clears the memo too, unlike the return window.
    clearAfterPosting(true);
    codeBox()->setFocus();
}

} // namespace mv
