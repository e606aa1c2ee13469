/*
 * Builds the shared window for the sale and return slips; a Shape fixes the slip kind, grid
 * columns, pickers, title text, last-bill labels and config accessors. Enter, routed through
 * eventFilter, walks code, quantity and price to the add button. lookup sets m_pickedId, which
 * addLine consumes and clearEntry resets. AddSlipLine then adds the line, and reloadSlip reloads
 * the grid and sets m_lines, which codeEntered and the subclasses read. Subclasses add commands
 * after this constructor, end with finishCommands, and get firstShown, lookupAtOnce, lineAdded and
 * namedClosed as hooks. m_fillingMember and m_loading keep the code's own field updates from
 * triggering member lookups or config writes.
 */
#include "ui/pos/posslipwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "core/data/config.h"
#include "core/error.h"
#include "core/fielderror.h"
#include "core/pos/cashiersettings.h"
#include "core/pos/checkout.h"
#include "core/pos/draweropen.h"
#include "core/pos/slip.h"
#include "core/text/numbers.h"
#include "ui/catalogue/f_goods_info.h"
#include "ui/catalogue/f_xg.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/context/windowopener.h"
#include "ui/context/windowregistry.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/f_reason.h"
#include "ui/widgets/fielderrors.h"
#include "ui/widgets/pickers.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// "0" is shown by the totals of an empty slip and by the figures of a cleared member.
const QString kZero = u"0"_s;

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

// Both the main Return key and the keypad Enter count as Enter.
bool IsEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

// The shape is moved in and stays fixed for the window's life.
PosSlipWindow::PosSlipWindow(AppContext &ctx, int mode, Shape shape, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_shape(std::move(shape))
{
    setMode(mode);
    buildLayout();
    // Starts with no member: the text fields are empty and the figures show zero.
    showMember(std::nullopt);
    // The colours are reapplied whenever AppEvents reports a change.
    connect(&ctx.events(), &AppEvents::posColoursChanged, this, &PosSlipWindow::applyColours);
}

PosSlipWindow::~PosSlipWindow() = default;

void PosSlipWindow::buildLayout()
{
    // This is stored so rootLayout can expose it; Tt_sale inserts its notice at index 1, under the
    // title added next.
    m_root = new QVBoxLayout(this);
    QVBoxLayout *root = m_root;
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

    // Member and slip fields.
    auto *head = new QGroupBox(this);
    head->setObjectName(u"panelHead"_s);
    auto *hg = new QGridLayout(head);
    m_member = Box(u"edtMember"_s, head);
    // These read-only boxes are filled only by showMember and memberNameChanged.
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
    // Each pair puts its caption in an even column and its box in the next odd one, so four pairs
    // fill columns 0 to 7.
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
    // The memo spans five columns from column 3, ending at column 7 like the rows above.
    hg->addWidget(m_memo, 2, 3, 1, 5);
    root->addWidget(head);

    // The entry line.
    auto *entry = new QGroupBox(this);
    entry->setObjectName(u"panelEntry"_s);
    auto *eg = new QGridLayout(entry);
    m_lookup = new QComboBox(entry);
    m_lookup->setObjectName(u"cbbLookup"_s);
    // The item order must match SaleLookup's values, because the current index is compared with
    // and set from those values cast to int.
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
    m_add = new QPushButton(m_shape.addCaption, entry);
    m_add->setObjectName(u"btnAdd"_s);
    // Stays hidden until lookup picks an item.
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
    ReportGridFailures(context(), this, m_grid);
    m_grid->setObjectName(u"slipGrid"_s);
    m_grid->setColumns(m_shape.columns);
    // The line id is fetched without being shown; currentLineId reads it.
    m_grid->setExtraFields({u"id"_s});
    m_grid->setCountColumn(u"goods"_s);
    // The window takes the size of its layout: the slip gets the room of a 1366x768 till.
    m_grid->setMinimumSize(1020, 330);
    middle->addWidget(m_grid, 1);

    m_commands = new QWidget(this);
    m_commands->setObjectName(u"panelCommands"_s);
    m_commandGrid = new QGridLayout(m_commands);
    m_commandGrid->setContentsMargins(0, 0, 0, 0);
    m_commandGrid->setVerticalSpacing(4);
    // The fixed 300-pixel width holds the two button columns that placeCommand fills.
    m_commands->setFixedWidth(300);
    middle->addWidget(m_commands);
    root->addLayout(middle, 1);

    // Totals and options.
    auto *foot = new QGroupBox(this);
    foot->setObjectName(u"panelFoot"_s);
    auto *fg = new QHBoxLayout(foot);
    // Each value label is at least five times its pixel size wide; for example, 30 pixels gives
    // 150.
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
    // The last-bill labels exist only for shapes with lastBill; the subclass that writes them sets
    // it.
    if (m_shape.lastBill) {
        m_lastTotal = figure(u"上笔小计:"_s, u"lblLastTotal"_s, 18);
        m_lastChange = figure(u"上笔找零:"_s, u"lblLastChange"_s, 18);
    }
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

    // Each lambda below captures o by value, so it holds its own copy of the shape's accessors.
    const Options &o = m_shape.options;
    connect(m_member, &QLineEdit::textChanged, this, &PosSlipWindow::memberNameChanged);
    connect(m_lookup, &QComboBox::currentIndexChanged, this, [this, o](int index) {
        // In the id mode the code box accepts digits only; the validator belongs to m_code, and
        // other modes remove it.
        const bool byId = index == static_cast<int>(SaleLookup::Id);
        m_code->setValidator(
            byId ? new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), m_code)
                 : nullptr);
        // While loadOptions sets the index, the saved caption is not written back and the focus is
        // not moved.
        if (m_loading)
            return;
        (context().config().*o.setLookup)(m_lookup->currentText());
        m_code->clear();
        m_code->setFocus();
    });
    connect(m_find, &QPushButton::clicked, this, &PosSlipWindow::lookup);
    connect(m_add, &QPushButton::clicked, this, &PosSlipWindow::addLine);
    // clicked fires only on user clicks, not on setChecked, so loadOptions does not write the
    // values straight back.
    connect(m_print, &QCheckBox::clicked, this, [this, o](bool on) {
        (context().config().*o.setPrint)(on);
    });
    connect(m_voice, &QCheckBox::clicked, this, [this, o](bool on) {
        (context().config().*o.setVoice)(on);
    });
    connect(m_drawer, &QCheckBox::clicked, this, [this, o](bool on) {
        (context().config().*o.setDrawer)(on);
    });
    // Activating a slip row opens the line editor, like F9.
    connect(m_grid, &DataGrid::rowActivated, this, [this] {
        editLine();
    });

    // The slip's context menu.
    m_menu = new QMenu(this);
    m_menu->setObjectName(u"pm1"_s);
    connect(m_menu->addAction(u"修改(F9)"_s), &QAction::triggered, this, [this] {
        editLine();
    });
    connect(m_menu->addAction(u"删除(F10)"_s), &QAction::triggered, this, [this] {
        deleteLine();
    });
    connect(m_menu->addAction(u"整单作废(F11)"_s), &QAction::triggered, this, [this] {
        voidSlip();
    });
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is in viewport coordinates, so it is mapped from the viewport to a
    // global position.
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        m_menu->popup(m_grid->view()->viewport()->mapToGlobal(p));
    });
}

void PosSlipWindow::placeCommand(QPushButton *b)
{
    b->setMinimumHeight(30);
    b->setAutoDefault(true);
    // The button's position comes from the running count; for example, the fifth button (count 4)
    // goes to row 2, column 0.
    m_commandGrid->addWidget(b, m_commandCount / 2, m_commandCount % 2);
    ++m_commandCount;
}

QPushButton *PosSlipWindow::addCommand(const QString &caption,
                                       const std::function<void()> &slot,
                                       const QString &key)
{
    auto *b = new QPushButton(caption, m_commands);
    // The object name is "btn_" plus the caption, so two commands with the same caption would
    // share one name.
    b->setObjectName(u"btn_"_s + caption);
    connect(b, &QPushButton::clicked, this, slot);
    if (!key.isEmpty()) {
        // The shortcut clicks the button, so a key press and a mouse click take the same path.
        auto *s = new QShortcut(QKeySequence(key), this);
        connect(s, &QShortcut::activated, b, &QPushButton::click);
    }
    placeCommand(b);
    return b;
}

QPushButton *PosSlipWindow::addNamedCommand(const NamedCommand &command)
{
    // Availability is checked once, when the command is built; the lambda holds its own copy of
    // command.
    const bool installed = context().windows().has(command.window);
    QPushButton *b = addCommand(
        command.caption,
        [this, command] {
            openNamed(command.window, command.opening, command.right, command.refusal);
        },
        command.shortcut);
    b->setEnabled(installed);
    b->setToolTip(installed ? QString() : kUnavailableTip);
    return b;
}

// Any extra buttons go after the commands already added, and 退出 always comes last.
void PosSlipWindow::finishCommands(const QList<QPushButton *> &extra)
{
    for (QPushButton *b : extra)
        placeCommand(b);
    auto *exit = new QPushButton(u"退出"_s, m_commands);
    exit->setObjectName(u"btn_退出"_s);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    placeCommand(exit);
    // The stretch row lies below the last button row; for example, with nine buttons the last one
    // sits in row 4 and row 5 stretches.
    m_commandGrid->setRowStretch(m_commandCount / 2 + 1, 1);
}

void PosSlipWindow::applyColours()
{
    const Config::Rgb back = context().config().posBackground();
    const Config::Rgb text = context().config().posText();
    const QString sheet = u"background-color: rgb(%1,%2,%3); color: rgb(%4,%5,%6);"_s.arg(back.red)
                              .arg(back.green)
                              .arg(back.blue)
                              .arg(text.red)
                              .arg(text.green)
                              .arg(text.blue);
    // The three group boxes are found by the object names buildLayout gave them, and the style
    // applies only to group boxes, labels and check boxes inside them.
    for (const QString &name : {u"panelHead"_s, u"panelEntry"_s, u"panelFoot"_s})
        findChild<QWidget *>(name)->setStyleSheet(u"QGroupBox, QLabel, QCheckBox {"_s + sheet
                                                  + u"}"_s);
    // A command whose window is not installed must still look unavailable.
    m_commands->setStyleSheet(u"QPushButton {"_s + sheet
                              + u"} QPushButton:disabled { color: gray; }"_s);
    m_title->setStyleSheet(sheet);
}

// Run from firstShown: it sets the title from the shop's unit name, loads the check boxes and
// lookup mode from the shape's config getters, and applies the colours.
void PosSlipWindow::loadOptions()
{
    Config &config = context().config();
    const Options &o = m_shape.options;
    QString unit;
    guarded([&] {
        unit = ShopUnitName(context().db(), config);
    });
    // When the unit name is empty or cannot be read, a fixed placeholder name is shown before the
    // shape's title suffix.
    m_title->setText((unit.isEmpty() ? u"您的单位名称"_s : unit) + m_shape.titleSuffix);
    m_print->setChecked((config.*o.print)());
    m_voice->setChecked((config.*o.voice)());
    m_drawer->setChecked((config.*o.drawer)());
    // m_loading wraps only the index change, so the lookup handler skips its config write and
    // focus change for this call alone.
    m_loading = true;
    m_lookup->setCurrentIndex(static_cast<int>(SaleLookupFromCaption((config.*o.lookup)())));
    m_loading = false;
    applyColours();
}

void PosSlipWindow::firstShown()
{
    loadOptions();
    // Each opening starts with today's date from the app clock.
    m_date->setDate(context().clock().now().date());
    // Lines left from an earlier run come back.
    reloadSlip();
    m_code->setFocus();
}

bool PosSlipWindow::lookupAtOnce(int)
{
    // Returning false by default sends every lookup to the goods picker.
    return false;
}
void PosSlipWindow::lineAdded(const QString &) {}
void PosSlipWindow::namedClosed() {}

bool PosSlipWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are handled here; every other event goes to the base filter.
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
    // Enter in the code box looks up or moves on, in quantity it moves to the price, in the price
    // it moves to the add button, where the next Enter presses it. Elsewhere it returns to the
    // code box.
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

QString PosSlipWindow::card() const
{
    // The card is trimmed, so a stray space never reaches the lookups or the posting.
    return m_card->text().trimmed();
}
QString PosSlipWindow::memo() const
{
    return m_memo->text();
}
QString PosSlipWindow::guide() const
{
    return m_guide->text();
}
QString PosSlipWindow::memberName() const
{
    return m_member->text();
}
QString PosSlipWindow::memberPoints() const
{
    return m_points->text();
}
QDate PosSlipWindow::businessDate() const
{
    return m_date->date();
}
bool PosSlipWindow::printReceipt() const
{
    return m_print->isChecked();
}
bool PosSlipWindow::openDrawer() const
{
    return m_drawer->isChecked();
}
bool PosSlipWindow::announce() const
{
    return m_voice->isChecked();
}

void PosSlipWindow::codeEntered()
{
    // With text in the box, Enter runs the lookup.
    if (!m_code->text().trimmed().isEmpty()) {
        lookup();
        return;
    }
    // With an empty box, Enter jumps to the post button once the slip has lines and a post button
    // is set; otherwise the focus stays in the code box.
    if (m_lines > 0 && m_post)
        m_post->setFocus();
    else
        m_code->setFocus();
}

void PosSlipWindow::lookup()
{
    const int mode = m_lookup->currentIndex();
    // A subclass hook can handle the code itself; when it returns true, no picker opens.
    if (lookupAtOnce(mode))
        return;

    std::unique_ptr<QDialog> window =
        context().windows().create(u"Tt_goods_info"_s, context(), m_shape.goodsPicker, this);
    // The cast yields null when the registry creates nothing or something else, and the user is
    // then told the function is unavailable.
    auto *picker = qobject_cast<Tt_goods_info *>(window.get());
    if (!picker) {
        context().prompt().info(this, kTip, u"该功能暂不可用"_s);
        return;
    }
    // The picker starts with the lookup mode, the trimmed code and the member card.
    picker->setLookup({mode, m_code->text().trimmed(), card()});
    if (window->exec() != QDialog::Accepted || !picker->pickedGoods()) {
        m_code->setFocus();
        return;
    }
    const PickedGoods picked = *picker->pickedGoods();
    // m_pickedId is what addLine checks; the label shows the prefix, the id and the name.
    m_pickedId = picked.goodsid;
    m_picked->setText(m_shape.pickedPrefix + QString::number(picked.goodsid) + u"]"_s + picked.name
                      + u"..."_s);
    m_picked->show();
    m_price->setText(picked.priceText);
    // The quantity defaults to 1 and is selected, so typing replaces it.
    m_quantity->setText(u"1"_s);
    m_quantity->setFocus();
    m_quantity->selectAll();
}

void PosSlipWindow::addLine()
{
    // Without a picked item (m_pickedId 0), nothing is added and the focus goes back to the code
    // box.
    if (m_pickedId == 0) {
        context().prompt().info(this, kTip, u"请重新选择商品信息！"_s);
        m_code->setFocus();
        return;
    }
    SaleEntry entry;
    try {
        // A bad quantity or price shows a field error on its box, and nothing is added.
        entry = ReadSaleEntry({m_quantity->text(), m_price->text()});
    } catch (const FieldError &e) {
        ShowFieldError(context(), this, e, {{u"quantity"_s, m_quantity}, {u"price"_s, m_price}});
        return;
    }
    // A blank price is shown as "0".
    const QString priceText =
        m_price->text().trimmed().isEmpty() ? kZero : m_price->text().trimmed();
    try {
        // The hook, clearEntry and the reload run only when AddSlipLine succeeds; on failure the
        // entry stays for correction.
        guarded([&] {
            AddSlipLine(context().db(),
                        m_shape.kind,
                        {m_pickedId, entry.quantity, entry.price, guide(), {}, true});
            lineAdded(priceText);
            clearEntry();
            reloadSlip();
            m_grid->setCurrentRow(m_grid->rowCount() - 1);
        });
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
    }
}

void PosSlipWindow::clearEntry()
{
    m_quantity->clear();
    m_price->clear();
    // Resetting m_pickedId means the next add needs a fresh pick.
    m_pickedId = 0;
    m_picked->clear();
    m_picked->hide();
    m_code->clear();
    m_code->setFocus();
}

void PosSlipWindow::memberNameChanged(const QString &text)
{
    // showMember sets this flag, so its own changes to the text trigger no name lookup.
    if (m_fillingMember)
        return;
    guarded([&] {
        // A matching name refreshes the level, card, points and discount; no match clears the text
        // fields and zeroes the figures.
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

void PosSlipWindow::showMember(const std::optional<SlipMember> &member)
{
    // The flag is set around the writes so that textChanged on m_member does not query by name.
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

void PosSlipWindow::pickMember()
{
    std::unique_ptr<QDialog> window =
        context().windows().create(u"Tt_member"_s, context(), m_shape.memberPicker, this);
    // The picker is reached through the MemberPicker interface, so dynamic_cast is used; a null
    // result means it is unavailable.
    auto *picker = dynamic_cast<MemberPicker *>(window.get());
    if (!picker) {
        context().prompt().info(this, kTip, u"该功能暂不可用"_s);
        return;
    }
    // The search starts from the text already in the member box.
    picker->setSearchText(m_member->text());
    if (window->exec() != QDialog::Accepted || !picker->pickedMember())
        return;
    const PickedMember p = *picker->pickedMember();
    showMember(SlipMember{p.name, p.level, p.card, p.points, p.discount, p.wallet, p.uses});
    m_code->setFocus();
}

void PosSlipWindow::pickGuide()
{
    // Enter on a filled guide box just moves on; Backspace is the way to empty it.
    if (!m_guide->text().isEmpty()) {
        m_code->setFocus();
        return;
    }
    std::unique_ptr<QDialog> window =
        context().windows().create(u"Tt_user_info"_s, context(), m_shape.guidePicker, this);
    auto *picker = dynamic_cast<UserPicker *>(window.get());
    if (!picker) {
        context().prompt().info(this, kTip, u"该功能暂不可用"_s);
        return;
    }
    // The focus returns to the guide box whether or not a guide was chosen.
    if (window->exec() == QDialog::Accepted && picker->pickedUser())
        m_guide->setText(picker->pickedUser()->name);
    m_guide->setFocus();
}

qint64 PosSlipWindow::currentLineId() const
{
    const int row = m_grid->currentRow();
    // Returns 0 when there is no current row; callers treat 0 as having nothing to act on.
    return row < 0 ? 0 : m_grid->value(row, u"id"_s).toLongLong();
}

void PosSlipWindow::editLine()
{
    const qint64 id = currentLineId();
    if (id == 0)
        return;
    const int row = m_grid->currentRow();
    // The editor receives the slip kind and line id; after it accepts, the slip is reloaded and
    // the row selected again.
    Tt_xg editor(context(), m_shape.kind, id, this);
    if (editor.exec() == QDialog::Accepted) {
        reloadSlip();
        m_grid->setCurrentRow(row);
    }
}

void PosSlipWindow::deleteLine()
{
    const qint64 id = currentLineId();
    if (id == 0)
        return;
    // The item name from the goods column goes into the question.
    const QString name = m_grid->value(m_grid->currentRow(), u"goods"_s).toString();
    if (context().prompt().question(this, kSmallTip, u"确定删除品种:"_s + name + u"吗？"_s)
        != Prompt::Answer::Yes)
        return;
    // The slip is reloaded even when the delete fails inside guarded.
    guarded([&] {
        DeleteSlipLine(context().db(), context().session(), context().clock(), m_shape.kind, id);
    });
    reloadSlip();
}

void PosSlipWindow::kickDrawer()
{
    QString reason;
    // The reason is asked only when the config requires it; cancelling opens no drawer. Without
    // the question, the reason stays empty.
    if (context().config().askDrawerReason()) {
        const std::optional<QString> given =
            AskReason(context(), this, u"请选择或输入开钱箱的原因："_s);
        if (!given)
            return;
        reason = *given;
    }
    guarded([&] {
        try {
            OpenDrawerWithoutSale(
                context().db(), context().session(), context().clock(), context().drawer(), reason);
        } catch (const DbError &) {
            // A DbError is rethrown for guarded to handle; any other Error is logged and shown
            // here.
            throw;
        } catch (const Error &e) {
            LogFailure(e);
            context().prompt().info(this, kTip, e.message());
        }
    });
}

void PosSlipWindow::openNamed(const QString &name,
                              const WindowOpening &opening,
                              const QString &right,
                              const QString &refusal)
{
    // A window working on the slip's member (the gift redemption) gets the card.
    OpenWindow(context(), this, name, opening, {right, refusal}, [this](QDialog *w) {
        // Only windows that implement MemberCardTaker receive the card.
        if (auto *taker = dynamic_cast<MemberCardTaker *>(w))
            taker->setMemberCard(card());
    });
    // Held slips, returns, settlements and the like change the slip behind the window's back.
    reloadSlip();
    // The subclass hook runs after the reload; Tt_sale uses it to refresh its held notice.
    namedClosed();
    m_code->setFocus();
}

void PosSlipWindow::clearAfterPosting(bool memoToo)
{
    showMember(std::nullopt);
    // Only the sale window clears the memo; the return window keeps it for the next return.
    if (memoToo)
        m_memo->clear();
    m_guide->clear();
    reloadSlip();
}

void PosSlipWindow::setGuide(const QString &name)
{
    m_guide->setText(name);
}

void PosSlipWindow::reloadSlip()
{
    guarded([&] {
        // The query follows the shape's kind: the sale lines or the return lines.
        m_grid->setQuery(context().db(),
                         m_shape.kind == SlipKind::Sale ? SaleSlipLines(context().db())
                                                        : ReturnSlipLines(context().db()));
    });
    // The totals are refreshed even when the grid query fails.
    refreshTotals();
}

void PosSlipWindow::refreshTotals()
{
    guarded([&] {
        const SlipTotals t = SlipSums(context().db(), m_shape.kind);
        // m_lines is what codeEntered and lineCount read; an empty slip shows "0" in both labels,
        // and otherwise the quantity is shown with two decimals.
        m_lines = t.lines;
        // As the slip's footer shows them.
        m_total->setText(t.lines == 0 ? kZero : TotalText(t.amount));
        m_count->setText(t.lines == 0 ? kZero : Fixed(t.quantity, 2));
    });
}

} // namespace mv
