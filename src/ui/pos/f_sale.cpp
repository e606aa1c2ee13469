#include "ui/pos/f_sale.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/catalogue/slipline.h"
#include "core/data/config.h"
#include "core/error.h"
#include "core/fielderror.h"
#include "core/pos/displaysettings.h"
#include "core/pos/heldslips.h"
#include "core/pos/slip.h"
#include "core/text/numbers.h"
#include "devices/soundqueue.h"
#include "ui/app/reminderservice.h"
#include "ui/catalogue/f_goods_info.h"
#include "ui/catalogue/f_xg.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/context/windowopener.h"
#include "ui/context/windowregistry.h"
#include "ui/pos/f_jfjs.h"
#include "ui/pos/f_lsjs.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/fielderrors.h"
#include "ui/widgets/formwait.h"
#include "ui/widgets/pickers.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString kHelpBox = u"POS销售(主要针对零售客户)"_s;
const QString kZero = u"0"_s;

// Windows that serve the sale window, by their registry names and the modes they take from it.
struct Named
{
    const char16_t *caption;
    const char16_t *window;
    int mode;
    const char16_t *right;
    const char16_t *refusal;
    const char16_t *shortcut;
};
// The statistics window's own right is the one the main window tests: "零售日统计" can be
// granted to nobody, so F5 would refuse every operator.
const Named kNamed[] = {
    {u"取单(F3)", u"Tt_sale_gdqd", 2, u"", u"", u"F3"},
    {u"日统计(F5)",
     u"Tt_rxs_ls_detail",
     0,
     u"顾客消费日统计",
     u"您没有[零售日统计]权限，请联系系统管理赋予权限",
     u"F5"},
    {u"退货(F6)",
     u"Tt_sale_ls_th",
     1,
     u"销售退回",
     u"您没有[销售退回]权限，请联系系统管理员赋予权限",
     u"F6"},
    {u"无码销售", u"Tt_sale_wm", 0, u"", u"", u""},
    {u"满额促销", u"Tt_mecx", 0, u"", u"", u""},
    {u"票据查询",
     u"Tt_store_info",
     2,
     u"单据目录",
     u"您没有[票据查询]权限，请联系系统管理员赋予权限",
     u""},
    {u"会员跟踪",
     u"Tt_member_gz",
     2,
     u"会员跟踪",
     u"您没有[会员跟踪]权限，请联系系统管理员赋予权限",
     u""},
    {u"会员消费",
     u"Tt_member_xs_detail",
     4,
     u"会员消费明细",
     u"您没有[会员消费明细]权限，请联系系统管理员赋予权限",
     u""},
    {u"会员赠品", u"Tt_member_zp", 2, u"", u"", u""},
    {u"收银设置", u"Tt_jcsz", 0, u"", u"", u""},
    {u"日程提醒", u"Tt_rc", 1, u"", u"", u""},
};

QLineEdit *Box(const QString &name, QWidget *parent, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

QLabel *Caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

bool IsEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

Tt_sale::Tt_sale(AppContext &ctx, int mode, QWidget *parent)
    : Tt_base_1(ctx, parent)
{
    setMode(mode);
    setObjectName(u"Tt_sale"_s);
    setWindowTitle(u"POS零售出库单"_s);
    setHelpBox(kHelpBox);
    buildLayout();
    buildCommands();
    showMember(std::nullopt);

    // The display is set up once per opening of the window, when the settings switch it on.
    guarded([&] {
        const DisplaySettings s = ReadDisplaySettings(ctx.db());
        if (s.usable())
            ctx.display().init(s.port, s.baud);
    });

    m_reminders = std::make_unique<ReminderService>(ctx, ctx.sounds());
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(&ctx.events(), &AppEvents::heldSlipRetrieved, this, &Tt_sale::takeRetrievedSlip);
    connect(&ctx.events(), &AppEvents::posColoursChanged, this, &Tt_sale::applyColours);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_reminders->tick(this);
    });
}

Tt_sale::~Tt_sale() = default;

void Tt_sale::buildLayout()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 6, 8, 6);
    root->setSpacing(4);

    m_title = new QLabel(this);
    m_title->setObjectName(u"lblTitle"_s);
    m_title->setAlignment(Qt::AlignCenter);
    QFont big = m_title->font();
    big.setPixelSize(22);
    big.setBold(true);
    m_title->setFont(big);
    root->addWidget(m_title);

    m_held = new QLabel(this);
    m_held->setObjectName(u"lblHeld"_s);
    m_held->setStyleSheet(u"color: #c00000; font-weight: bold;"_s);
    m_held->hide();
    root->addWidget(m_held);

    // Member and slip fields.
    auto *head = new QGroupBox(this);
    head->setObjectName(u"panelHead"_s);
    auto *hg = new QGridLayout(head);
    m_member = Box(u"edtMember"_s, head);
    m_level = Box(u"edtLevel"_s, head, true);
    m_card = Box(u"edtCard"_s, head, true);
    m_points = Box(u"edtPoints"_s, head, true);
    m_discount = Box(u"edtDiscount"_s, head, true);
    m_wallet = Box(u"edtWallet"_s, head, true);
    m_uses = Box(u"edtUses"_s, head, true);
    m_guide = Box(u"edtGuide"_s, head);
    m_memo = Box(u"edtMemo"_s, head);
    m_date = new QDateEdit(head);
    m_date->setObjectName(u"edtDate"_s);
    m_date->setDisplayFormat(u"yyyy-MM-dd"_s);
    m_date->setCalendarPopup(true);
    m_member->setPlaceholderText(u"回车选择会员"_s);
    m_guide->setPlaceholderText(u"回车选择导购员"_s);
    const QList<std::pair<QString, QWidget *>> row1 = {
        {u"会员"_s, m_member}, {u"等级"_s, m_level}, {u"卡号"_s, m_card}, {u"积分"_s, m_points}};
    const QList<std::pair<QString, QWidget *>> row2 = {{u"折扣"_s, m_discount},
                                                       {u"充值卡"_s, m_wallet},
                                                       {u"可消费次数"_s, m_uses},
                                                       {u"导购员"_s, m_guide}};
    int col = 0;
    for (const auto &[text, box] : row1) {
        hg->addWidget(Caption(text, head), 0, col++);
        hg->addWidget(box, 0, col++);
    }
    col = 0;
    for (const auto &[text, box] : row2) {
        hg->addWidget(Caption(text, head), 1, col++);
        hg->addWidget(box, 1, col++);
    }
    hg->addWidget(Caption(u"发生日期"_s, head), 2, 0);
    hg->addWidget(m_date, 2, 1);
    hg->addWidget(Caption(u"摘要"_s, head), 2, 2);
    hg->addWidget(m_memo, 2, 3, 1, 5);
    root->addWidget(head);

    // The entry line.
    auto *entry = new QGroupBox(this);
    entry->setObjectName(u"panelEntry"_s);
    auto *eg = new QGridLayout(entry);
    m_lookup = new QComboBox(entry);
    m_lookup->setObjectName(u"cbbLookup"_s);
    m_lookup->addItems(SaleLookupCaptions());
    m_code = Box(u"edtCode"_s, entry);
    m_quantity = Box(u"edtQuantity"_s, entry);
    m_price = Box(u"edtPrice"_s, entry);
    QFont entryFont = m_code->font();
    entryFont.setPixelSize(18);
    for (QWidget *w : {static_cast<QWidget *>(m_code),
                       static_cast<QWidget *>(m_quantity),
                       static_cast<QWidget *>(m_price)})
        w->setFont(entryFont);
    m_find = new QPushButton(u"执行查询"_s, entry);
    m_find->setObjectName(u"btnFind"_s);
    m_add = new QPushButton(u"加入零售单"_s, entry);
    m_add->setObjectName(u"btnAdd"_s);
    m_picked = new QLabel(entry);
    m_picked->setObjectName(u"lblPicked"_s);
    m_picked->setStyleSheet(u"color: #0050a0; font-weight: bold;"_s);
    m_picked->hide();
    eg->addWidget(m_lookup, 0, 0);
    eg->addWidget(Caption(u"编码"_s, entry), 0, 1);
    eg->addWidget(m_code, 0, 2);
    eg->addWidget(Caption(u"数量"_s, entry), 0, 3);
    eg->addWidget(m_quantity, 0, 4);
    eg->addWidget(Caption(u"单价"_s, entry), 0, 5);
    eg->addWidget(m_price, 0, 6);
    eg->addWidget(m_find, 0, 7);
    eg->addWidget(m_add, 0, 8);
    eg->addWidget(m_picked, 1, 0, 1, 9);
    eg->setColumnStretch(2, 3);
    eg->setColumnStretch(4, 1);
    eg->setColumnStretch(6, 1);
    root->addWidget(entry);

    // The slip and the command column beside it.
    auto *middle = new QHBoxLayout;
    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"slipGrid"_s);
    m_grid->setColumns({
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
    });
    m_grid->setExtraFields({u"id"_s});
    m_grid->setCountColumn(u"goods"_s);
    // The window takes the size of its layout: the slip gets the room of a 1366x768 till.
    m_grid->setMinimumSize(1020, 330);
    middle->addWidget(m_grid, 1);

    auto *commands = new QWidget(this);
    commands->setObjectName(u"panelCommands"_s);
    auto *cg = new QGridLayout(commands);
    cg->setContentsMargins(0, 0, 0, 0);
    cg->setVerticalSpacing(4);
    commands->setFixedWidth(300);
    middle->addWidget(commands);
    root->addLayout(middle, 1);

    // Totals and options.
    auto *foot = new QGroupBox(this);
    foot->setObjectName(u"panelFoot"_s);
    auto *fg = new QHBoxLayout(foot);
    auto figure = [&](const QString &caption, const QString &name, int pixels) {
        auto *c = new QLabel(caption, foot);
        auto *v = new QLabel(kZero, foot);
        v->setObjectName(name);
        QFont f = v->font();
        f.setPixelSize(pixels);
        f.setBold(true);
        v->setFont(f);
        v->setMinimumWidth(pixels * 5);
        fg->addWidget(c);
        fg->addWidget(v);
        return v;
    };
    m_total = figure(u"共计:"_s, u"lblTotal"_s, 30);
    m_count = figure(u"品规:"_s, u"lblCount"_s, 20);
    m_lastTotal = figure(u"上笔小计:"_s, u"lblLastTotal"_s, 18);
    m_lastChange = figure(u"上笔找零:"_s, u"lblLastChange"_s, 18);
    fg->addStretch(1);
    fg->addWidget(new QLabel(u"结算后:"_s, foot));
    m_print = new QCheckBox(u"打印票据"_s, foot);
    m_print->setObjectName(u"chkPrint"_s);
    m_voice = new QCheckBox(u"语音报价"_s, foot);
    m_voice->setObjectName(u"chkVoice"_s);
    m_drawer = new QCheckBox(u"开钱箱"_s, foot);
    m_drawer->setObjectName(u"chkDrawer"_s);
    fg->addWidget(m_print);
    fg->addWidget(m_voice);
    fg->addWidget(m_drawer);
    root->addWidget(foot);

    // Everything that is not a button keeps Enter for itself.
    for (QWidget *w : {static_cast<QWidget *>(m_member),
                       static_cast<QWidget *>(m_guide),
                       static_cast<QWidget *>(m_memo),
                       static_cast<QWidget *>(m_date),
                       static_cast<QWidget *>(m_code),
                       static_cast<QWidget *>(m_quantity),
                       static_cast<QWidget *>(m_price),
                       static_cast<QWidget *>(m_grid->view())})
        w->installEventFilter(this);

    connect(m_member, &QLineEdit::textChanged, this, &Tt_sale::memberNameChanged);
    connect(m_lookup, &QComboBox::currentIndexChanged, this, [this](int index) {
        const bool byId = index == static_cast<int>(SaleLookup::Id);
        m_code->setValidator(
            byId ? new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), m_code)
                 : nullptr);
        if (m_loading)
            return;
        context().config().setSaleLookup(m_lookup->currentText());
        m_code->clear();
        m_code->setFocus();
    });
    connect(m_find, &QPushButton::clicked, this, &Tt_sale::lookup);
    connect(m_add, &QPushButton::clicked, this, &Tt_sale::addLine);
    connect(m_print, &QCheckBox::clicked, this, [this](bool on) {
        context().config().setSalePrint(on);
    });
    connect(m_voice, &QCheckBox::clicked, this, [this](bool on) {
        context().config().setSaleVoice(on);
    });
    connect(m_drawer, &QCheckBox::clicked, this, [this](bool on) {
        context().config().setSaleDrawer(on);
    });
    connect(m_grid, &DataGrid::rowActivated, this, [this] {
        editLine();
    });
}

void Tt_sale::buildCommands()
{
    auto *commands = findChild<QWidget *>(u"panelCommands"_s);
    auto *grid = qobject_cast<QGridLayout *>(commands->layout());
    int index = 0;
    auto place = [&](QPushButton *b) {
        b->setMinimumHeight(30);
        b->setAutoDefault(true);
        grid->addWidget(b, index / 2, index % 2);
        ++index;
    };
    auto button = [&](const QString &caption, auto slot, const QString &key = {}) {
        auto *b = new QPushButton(caption, commands);
        b->setObjectName(u"btn_"_s + caption);
        connect(b, &QPushButton::clicked, this, slot);
        if (!key.isEmpty()) {
            auto *s = new QShortcut(QKeySequence(key), this);
            connect(s, &QShortcut::activated, b, &QPushButton::click);
        }
        place(b);
        return b;
    };

    m_checkout = button(u"现金结算(F8)"_s, &Tt_sale::checkout, u"F8"_s);
    QFont strong = m_checkout->font();
    strong.setBold(true);
    strong.setPixelSize(16);
    m_checkout->setFont(strong);
    button(u"修改数量、单价/折扣(F9)"_s, &Tt_sale::editLine, u"F9"_s);
    button(u"删除单行(F10)"_s, &Tt_sale::deleteLine, u"F10"_s);
    button(u"整单作废(F11)"_s, &Tt_sale::voidSlip, u"F11"_s);
    button(u"开钱箱(F4)"_s, &Tt_sale::kickDrawer, u"F4"_s);
    button(u"挂单(F2)"_s, &Tt_sale::holdSlip, u"F2"_s);
    button(u"积分结算"_s, &Tt_sale::settleByPoints);
    button(u"消费次数结算"_s, &Tt_sale::settleByUseCount);

    const WindowRegistry &registry = context().windows();
    for (const Named &n : kNamed) {
        const QString caption = QString::fromUtf16(n.caption);
        const QString window = QString::fromUtf16(n.window);
        auto *b = new QPushButton(caption, commands);
        b->setObjectName(u"btn_"_s + caption);
        const bool installed = registry.has(window);
        b->setEnabled(installed);
        b->setToolTip(installed ? QString() : kUnavailableTip);
        const Named *entry = &n;
        connect(b, &QPushButton::clicked, this, [this, entry] {
            openNamed(QString::fromUtf16(entry->window),
                      entry->mode,
                      QString::fromUtf16(entry->right),
                      QString::fromUtf16(entry->refusal));
        });
        const QString key = QString::fromUtf16(n.shortcut);
        if (!key.isEmpty()) {
            auto *s = new QShortcut(QKeySequence(key), this);
            connect(s, &QShortcut::activated, b, &QPushButton::click);
        }
        place(b);
    }
    auto *clock = new QPushButton(u"报时"_s, commands);
    clock->setObjectName(u"btn_报时"_s);
    connect(clock, &QPushButton::clicked, this, [this] {
        context().sounds().announceTime(context().clock().now().time());
    });
    place(clock);
    auto *exit = new QPushButton(u"退出"_s, commands);
    exit->setObjectName(u"btn_退出"_s);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    place(exit);
    grid->setRowStretch(index / 2 + 1, 1);

    // The slip's context menu.
    m_menu = new QMenu(this);
    m_menu->setObjectName(u"pm1"_s);
    const auto entry = [this](const QString &text, auto slot) {
        QAction *a = m_menu->addAction(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    entry(u"修改(F9)"_s, &Tt_sale::editLine);
    entry(u"删除(F10)"_s, &Tt_sale::deleteLine);
    entry(u"整单作废(F11)"_s, &Tt_sale::voidSlip);
    QAction *promotion = entry(u"满额促销"_s, [this] {
        openNamed(u"Tt_mecx"_s, 0, {}, {});
    });
    promotion->setEnabled(registry.has(u"Tt_mecx"_s));
    promotion->setToolTip(registry.has(u"Tt_mecx"_s) ? QString() : kUnavailableTip);
    entry(u"设为赠品"_s, &Tt_sale::makeGift);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        m_menu->popup(m_grid->view()->viewport()->mapToGlobal(p));
    });
}

void Tt_sale::applyColours()
{
    const Config::Rgb back = context().config().posBackground();
    const Config::Rgb text = context().config().posText();
    const QString sheet = u"background-color: rgb(%1,%2,%3); color: rgb(%4,%5,%6);"_s.arg(back.red)
                              .arg(back.green)
                              .arg(back.blue)
                              .arg(text.red)
                              .arg(text.green)
                              .arg(text.blue);
    for (const QString &name : {u"panelHead"_s, u"panelEntry"_s, u"panelFoot"_s})
        findChild<QWidget *>(name)->setStyleSheet(u"QGroupBox, QLabel, QCheckBox {"_s + sheet
                                                  + u"}"_s);
    // A command whose window is not installed must still look unavailable.
    findChild<QWidget *>(u"panelCommands"_s)
        ->setStyleSheet(u"QPushButton {"_s + sheet + u"} QPushButton:disabled { color: gray; }"_s);
    m_title->setStyleSheet(sheet);
}

void Tt_sale::loadOptions()
{
    Config &config = context().config();
    const QString unit = config.unitName();
    m_title->setText((unit.isEmpty() ? u"您的单位名称"_s : unit) + u"-POS零售出库单"_s);
    m_print->setChecked(config.salePrint());
    m_voice->setChecked(config.saleVoice());
    m_drawer->setChecked(config.saleDrawer());
    m_loading = true;
    m_lookup->setCurrentIndex(static_cast<int>(SaleLookupFromCaption(config.saleLookup())));
    m_loading = false;
    applyColours();
}

void Tt_sale::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (event->spontaneous())
        return;
    loadOptions();
    m_date->setDate(context().clock().now().date());
    refreshHeldNotice();
    // Lines left from an earlier run come back.
    reloadSlip();
    context().display().send(DisplayMode::Idle, u"0.00"_s);
    m_timer->start();
    m_code->setFocus();
}

void Tt_sale::done(int result)
{
    m_timer->stop();
    context().display().reset();
    Tt_base_1::done(result);
}

bool Tt_sale::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return Tt_base_1::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = IsEnter(key);

    // Member and guide are chosen, never typed: Backspace empties them, Enter picks.
    if (watched == m_member || watched == m_guide) {
        if (enter) {
            if (watched == m_member)
                pickMember();
            else
                pickGuide();
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            static_cast<QLineEdit *>(watched)->clear();
            return true;
        }
        // Moving around still works; anything that would type is dropped.
        return !key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab
               && key->key() != Qt::Key_Escape;
    }
    if (!enter)
        return Tt_base_1::eventFilter(watched, event);
    if (watched == m_code)
        codeEntered();
    else if (watched == m_quantity)
        m_price->setFocus();
    else if (watched == m_price)
        m_add->setFocus();
    else // memo, date, grid
        m_code->setFocus();
    return true;
}

QString Tt_sale::card() const
{
    return m_card->text().trimmed();
}
QString Tt_sale::memo() const
{
    return m_memo->text();
}
QString Tt_sale::guide() const
{
    return m_guide->text();
}
QString Tt_sale::memberName() const
{
    return m_member->text();
}
QString Tt_sale::memberPoints() const
{
    return m_points->text();
}
QDate Tt_sale::businessDate() const
{
    return m_date->date();
}
bool Tt_sale::printReceipt() const
{
    return m_print->isChecked();
}
bool Tt_sale::openDrawer() const
{
    return m_drawer->isChecked();
}

void Tt_sale::codeEntered()
{
    if (!m_code->text().trimmed().isEmpty()) {
        lookup();
        return;
    }
    if (m_lines > 0)
        m_checkout->setFocus();
    else
        m_code->setFocus();
}

void Tt_sale::lookup()
{
    const auto mode = static_cast<SaleLookup>(m_lookup->currentIndex());
    bool scanner = false;
    if (!guarded([&] {
            scanner = mode == SaleLookup::Barcode && ScannerModeOn(context().db());
        }))
        return;

    if (scanner) {
        guarded([&] {
            const std::optional<SlipLine> line =
                ScanIntoSale(context().db(), m_code->text(), card());
            if (!line)
                return; // an unknown barcode adds nothing and says nothing
            showPrice(Fixed(line->price, 2));
            reloadSlip();
            m_grid->setCurrentRow(m_grid->rowCount() - 1);
        });
        m_code->clear();
        m_code->setFocus();
        return;
    }

    std::unique_ptr<QDialog> window =
        context().windows().create(u"Tt_goods_info"_s, context(), Tt_goods_info::SalePicker, this);
    auto *picker = qobject_cast<Tt_goods_info *>(window.get());
    if (!picker) {
        context().prompt().info(this, kTip, u"该功能暂不可用"_s);
        return;
    }
    picker->setLookup({static_cast<int>(mode), m_code->text().trimmed(), card()});
    if (window->exec() != QDialog::Accepted || !picker->pickedGoods()) {
        m_code->setFocus();
        return;
    }
    const PickedGoods picked = *picker->pickedGoods();
    m_pickedId = picked.goodsid;
    m_picked->setText(u"正在销售商品：["_s + QString::number(picked.goodsid) + u"]"_s + picked.name
                      + u"..."_s);
    m_picked->show();
    m_price->setText(picked.priceText);
    m_quantity->setText(u"1"_s);
    m_quantity->setFocus();
    m_quantity->selectAll();
}

void Tt_sale::addLine()
{
    if (m_pickedId == 0) {
        context().prompt().info(this, kTip, u"请重新选择商品信息！"_s);
        m_code->setFocus();
        return;
    }
    SaleEntry entry;
    try {
        entry = ReadSaleEntry({m_quantity->text(), m_price->text()});
    } catch (const FieldError &e) {
        ShowFieldError(context(), this, e, {{u"quantity"_s, m_quantity}, {u"price"_s, m_price}});
        return;
    }
    const QString priceText =
        m_price->text().trimmed().isEmpty() ? kZero : m_price->text().trimmed();
    try {
        guarded([&] {
            AddSaleLine(context().db(),
                        {m_pickedId, entry.quantity, entry.price, guide(), {}, true});
            showPrice(priceText);
            clearEntry();
            reloadSlip();
            m_grid->setCurrentRow(m_grid->rowCount() - 1);
        });
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
    }
}

void Tt_sale::clearEntry()
{
    m_quantity->clear();
    m_price->clear();
    m_pickedId = 0;
    m_picked->clear();
    m_picked->hide();
    m_code->clear();
    m_code->setFocus();
}

void Tt_sale::showPrice(const QString &price)
{
    context().display().send(DisplayMode::Price, price);
}

void Tt_sale::memberNameChanged(const QString &text)
{
    if (m_fillingMember)
        return;
    guarded([&] {
        const std::optional<SlipMember> m = MemberByName(context().db(), text);
        if (m) {
            m_level->setText(m->level);
            m_card->setText(m->card);
            m_points->setText(PlainNumber(m->points));
            m_discount->setText(PlainNumber(m->discount));
        } else {
            m_level->clear();
            m_card->clear();
            m_points->setText(kZero);
            m_discount->setText(kZero);
            m_wallet->setText(kZero);
            m_uses->setText(kZero);
        }
    });
}

void Tt_sale::showMember(const std::optional<SlipMember> &member)
{
    m_fillingMember = true;
    m_member->setText(member ? member->name : QString());
    m_level->setText(member ? member->level : QString());
    m_card->setText(member ? member->card : QString());
    m_points->setText(PlainNumber(member ? member->points : 0));
    m_discount->setText(PlainNumber(member ? member->discount : 0));
    m_wallet->setText(PlainNumber(member ? member->wallet : 0));
    m_uses->setText(QString::number(member ? member->uses : 0));
    m_fillingMember = false;
}

void Tt_sale::pickMember()
{
    std::unique_ptr<QDialog> window =
        context().windows().create(u"Tt_member"_s, context(), 2, this);
    auto *picker = dynamic_cast<MemberPicker *>(window.get());
    if (!picker) {
        context().prompt().info(this, kTip, u"该功能暂不可用"_s);
        return;
    }
    picker->setSearchText(m_member->text());
    if (window->exec() != QDialog::Accepted || !picker->pickedMember())
        return;
    const PickedMember p = *picker->pickedMember();
    showMember(SlipMember{p.name, p.level, p.card, p.points, p.discount, p.wallet, p.uses});
    m_code->setFocus();
}

void Tt_sale::pickGuide()
{
    if (!m_guide->text().isEmpty()) {
        m_code->setFocus();
        return;
    }
    std::unique_ptr<QDialog> window =
        context().windows().create(u"Tt_user_info"_s, context(), 9, this);
    auto *picker = dynamic_cast<UserPicker *>(window.get());
    if (!picker) {
        context().prompt().info(this, kTip, u"该功能暂不可用"_s);
        return;
    }
    if (window->exec() == QDialog::Accepted && picker->pickedUser())
        m_guide->setText(picker->pickedUser()->name);
    m_guide->setFocus();
}

qint64 Tt_sale::currentLineId() const
{
    const int row = m_grid->currentRow();
    return row < 0 ? 0 : m_grid->value(row, u"id"_s).toLongLong();
}

void Tt_sale::editLine()
{
    const qint64 id = currentLineId();
    if (id == 0)
        return;
    const int row = m_grid->currentRow();
    Tt_xg editor(context(), SlipKind::Sale, id, this);
    if (editor.exec() == QDialog::Accepted) {
        reloadSlip();
        m_grid->setCurrentRow(row);
    }
}

void Tt_sale::deleteLine()
{
    const qint64 id = currentLineId();
    if (id == 0)
        return;
    const QString name = m_grid->value(m_grid->currentRow(), u"goods"_s).toString();
    if (context().prompt().question(this, kSmallTip, u"确定删除品种:"_s + name + u"吗？"_s)
        != Prompt::Answer::Yes)
        return;
    guarded([&] {
        DeleteSlipLine(context().db(), SlipKind::Sale, id);
    });
    reloadSlip();
}

void Tt_sale::voidSlip()
{
    if (context().prompt().question(this, kSmallTip, u"确定作废本次零售单据吗？"_s)
        != Prompt::Answer::Yes)
        return;
    guarded([&] {
        VoidSlip(context().db(), SlipKind::Sale);
    });
    reloadSlip();
    m_code->setFocus();
}

void Tt_sale::makeGift()
{
    const qint64 id = currentLineId();
    if (id == 0)
        return;
    const int row = m_grid->currentRow();
    guarded([&] {
        MakeGift(context().db(), id);
    });
    reloadSlip();
    m_grid->setCurrentRow(row);
}

void Tt_sale::kickDrawer()
{
    try {
        context().drawer().kick();
    } catch (const Error &e) {
        context().prompt().info(this, kTip, e.message());
    }
}

SaleSlipInfo Tt_sale::slipInfo() const
{
    SaleSlipInfo slip;
    slip.total = m_total->text();
    slip.card = card();
    slip.memo = memo();
    slip.guide = guide();
    slip.businessDate = businessDate();
    slip.memberName = memberName();
    slip.memberPoints = memberPoints();
    slip.printReceipt = printReceipt();
    slip.openDrawer = openDrawer();
    slip.announce = m_voice->isChecked();
    return slip;
}

void Tt_sale::checkout()
{
    reloadSlip();
    if (m_lines == 0)
        return;
    const SaleSlipInfo slip = slipInfo();
    Tt_lsjs dialog(context(), slip, this);
    dialog.exec();
    if (const std::optional<CheckoutOutcome> &done = dialog.outcome())
        resetAfterPosting(done->receivable, done->change);
    else
        reloadSlip();
    m_code->setFocus();
}

void Tt_sale::settleByPoints()
{
    reloadSlip();
    if (m_lines == 0)
        return;
    try {
        guarded([&] {
            CheckPointsSettlement(context().db(), card(), m_total->text().toDouble());
            settle(Tt_jfjs::Kind::Points);
        });
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
        m_member->setFocus();
    }
}

void Tt_sale::settleByUseCount()
{
    reloadSlip();
    if (m_lines == 0)
        return;
    try {
        guarded([&] {
            CheckUseCountSettlement(context().db(), card());
            settle(Tt_jfjs::Kind::UseCount);
        });
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
        m_member->setFocus();
    }
}

// Opens the settlement dialog of `kind`; after a posting the window is ready for the next customer
// (the last-bill labels read 0).
void Tt_sale::settle(Tt_jfjs::Kind kind)
{
    Tt_jfjs dialog(context(), slipInfo(), kind, this);
    dialog.exec();
    if (dialog.posted())
        resetAfterPosting(u"0"_s, u"0"_s);
    else
        reloadSlip();
    m_code->setFocus();
}

void Tt_sale::openNamed(const QString &name, int mode, const QString &right, const QString &refusal)
{
    // A window working on the slip's member (the gift redemption) gets the card.
    OpenWindow(context(), this, name, mode, {right, refusal}, [this](QDialog *w) {
        if (auto *taker = dynamic_cast<MemberCardTaker *>(w))
            taker->setMemberCard(card());
    });
    // Held slips, returns, settlements and the like change the slip behind the window's back.
    reloadSlip();
    refreshHeldNotice();
    m_code->setFocus();
}

void Tt_sale::refreshHeldNotice()
{
    guarded([&] {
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
        std::optional<WaitScope> wait;
        const bool ok = RunGuarded(
            context(),
            this,
            [&] {
                if (m_lines == 0)
                    return;
                wait.emplace(this, u"正在挂单数据！请稍候..."_s);
                held = HoldSlip(context().db(), context().clock().now(), card());
            },
            u"挂单失败！"_s);
        if (!ok)
            return;
    }
    if (!held)
        return;
    showMember(std::nullopt);
    m_memo->clear();
    m_guide->clear();
    reloadSlip();
    refreshHeldNotice();
    m_code->setFocus();
}

// A held slip came back (the held-slip window): its member and guide fill the window.
void Tt_sale::takeRetrievedSlip(const QString &card, const QString &guide)
{
    std::optional<SlipMember> member;
    guarded([&] {
        member = MemberByCard(context().db(), card);
    });
    showMember(member);
    m_guide->setText(guide);
    reloadSlip();
    refreshHeldNotice();
}

void Tt_sale::resetAfterPosting(const QString &receivable, const QString &change)
{
    m_lastTotal->setText(receivable);
    if (!change.isNull())
        m_lastChange->setText(change);
    showMember(std::nullopt);
    m_memo->clear();
    m_guide->clear();
    reloadSlip();
    m_code->setFocus();
}

void Tt_sale::reloadSlip()
{
    guarded([&] {
        m_grid->setQuery(context().db(), SaleSlipLines());
    });
    refreshTotals();
}

void Tt_sale::refreshTotals()
{
    guarded([&] {
        const SlipTotals t = SlipSums(context().db(), SlipKind::Sale);
        m_lines = t.lines;
        // As the slip's footer shows them.
        m_total->setText(t.lines == 0 ? kZero : Fixed(t.amount, 2));
        m_count->setText(t.lines == 0 ? kZero : Fixed(t.quantity, 2));
    });
}

} // namespace mv
