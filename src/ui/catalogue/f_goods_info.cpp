/*
 * Lists charge items in a DataGrid fed by GoodsList statements and serves either as their manager
 * or as a picker. The picker modes hide the category panel, show the choose button and open on the
 * opener's lookup. The manage mode filters by the categories chosen in the panel and opens
 * Tt_goods_wh to add, change or copy, refreshing the grid afterwards. Each new statement goes
 * through showStatement, which clears the stock line; a click on a row fills it again. setLookup
 * must come before the window is first shown, because firstShown runs the opening list from it.
 */
#include "ui/catalogue/f_goods_info.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/catalogue/goods.h"
#include "core/data/apppaths.h"
#include "ui/catalogue/f_goods_wh.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/context/helpboard.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/categorypanel.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/listtools.h"
#include "ui/widgets/reportactions.h"
#include "ui/widgets/searchstrip.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString kTitle = u"收费项目"_s;
const QString kTemplate = u"商品信息"_s;
const QString kHelpBox = u"商品信息"_s;

// The keys goodsid, goods and price are read back through value() below, and goods is the counted
// column; renaming one breaks those lookups.
QList<ColumnSpec> Columns()
{
    return {{u"class"_s, u"分类"_s, ColumnFormat::Text, false, 80},
            {u"goodsid"_s, u"代号"_s, ColumnFormat::Integer, false, 56},
            {u"goods"_s, u"商品名称"_s, ColumnFormat::Text, false, 140},
            {u"spec"_s, u"规格"_s, ColumnFormat::Text, false, 70},
            {u"unit"_s, u"单位"_s, ColumnFormat::Text, false, 48},
            {u"company"_s, u"厂家/产地"_s, ColumnFormat::Text, false, 90},
            {u"price"_s, u"销售价"_s, ColumnFormat::Money, false, 70},
            {u"jjtc"_s, u"提成奖金"_s, ColumnFormat::Money, false, 70},
            {u"color"_s, u"颜色"_s, ColumnFormat::Text, false, 50},
            {u"tm"_s, u"条码"_s, ColumnFormat::Text, false, 110},
            {u"zbtm"_s, u"自编码"_s, ColumnFormat::Text, false, 80},
            {u"bz"_s, u"备注"_s, ColumnFormat::Text, false, 120}};
}

// The picker a mode opens, if it opens one.
std::optional<GoodsList::Picker> PickerOf(int mode)
{
    // Mode 14 gives the sale picker and 8 the return picker; any other mode, such as 2, gets none.
    switch (mode) {
    case Tt_goods_info::SalePicker:
        return GoodsList::Picker::Sale;
    case Tt_goods_info::ReturnPicker:
        return GoodsList::Picker::Return;
    default:
        return std::nullopt;
    }
}

bool IsPicker(int mode)
{
    return PickerOf(mode).has_value();
}

} // namespace

Tt_goods_info::Tt_goods_info(AppContext &ctx, int mode, QWidget *parent)
    : Tt_base_1(ctx, parent)
{
    setMode(mode);
    keepSizeFree();
    setHelpBox(kHelpBox);
    setObjectName(u"Tt_goods_info"_s);
    setWindowTitle(kTitle);
    buildLayout();
}

Tt_goods_info::~Tt_goods_info() = default;

void Tt_goods_info::buildLayout()
{
    auto *root = new QVBoxLayout(this);

    const ToolRow tools = MakeToolRow(kTitle, this);
    root->addLayout(tools.layout);
    // The report lambda reads m_grid when a report runs, not now: m_grid is still null at this
    // point and is set further down.
    m_tools =
        new ListTools(context(),
                      this,
                      {tools.exportButton, tools.printButton, tools.calcButton, tools.helpButton},
                      {GridReport(
                          kTemplate,
                          [this] {
                              return m_grid;
                          },
                          u"商品信息表"_s)},
                      {kTitle});

    auto *body = new QHBoxLayout;
    m_panel = new CategoryTreePanel(context(), CategoryKind::ItemClasses, this);
    m_panel->setFixedWidth(210);
    m_panel->setVisible(!IsPicker(mode()));
    body->addWidget(m_panel);
    connect(m_panel, &CategoryTreePanel::nodeFilterChosen, this, [this](const QStringList &names) {
        showStatement(GoodsList::InCategories(names));
    });
    // The panel has reloaded its tree; the list follows, as when the window opened.
    connect(m_panel, &CategoryTreePanel::changed, this, &Tt_goods_info::runOpeningList);

    auto *right = new QVBoxLayout;
    m_grid = new DataGrid(this);
    ReportGridFailures(context(), this, m_grid);
    m_grid->setObjectName(u"grid"_s);
    m_grid->setMinimumSize(860, 420);
    m_grid->setColumns(Columns());
    m_grid->setCountColumn(u"goods"_s);
    // ty is fetched with each row without a column, so pick() can pass it as a flag to the price
    // lookup.
    m_grid->setExtraFields({u"ty"_s});
    right->addWidget(m_grid, 1);
    m_stock = new QLabel(this);
    m_stock->setObjectName(u"lblStock"_s);
    m_stock->setStyleSheet(u"color: #0000c0;"_s);
    right->addWidget(m_stock);
    connect(m_grid->view(), &QTableView::clicked, this, &Tt_goods_info::showStock);
    // Activating a row picks it in a picker mode; in the manage mode it only sends focus back to
    // the search box.
    connect(m_grid, &DataGrid::rowActivated, this, [this] {
        if (IsPicker(mode()))
            pick();
        else
            m_strip->textBox()->setFocus();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *addButton = MakeListButton(u"btnAdd"_s, u"新增"_s, this, 72);
    auto *editButton = MakeListButton(u"btnEdit"_s, u"修改"_s, this, 72);
    auto *deleteButton = MakeListButton(u"btnDelete"_s, u"删除"_s, this, 72);
    auto *copyButton = MakeListButton(u"btnCopy"_s, u"复制"_s, this, 72);
    m_chooseButton = MakeListButton(u"btnChoose"_s, u"商品选择"_s, this, 72);
    m_chooseButton->setVisible(IsPicker(mode()));
    for (QPushButton *b : {addButton, editButton, deleteButton, copyButton, m_chooseButton})
        buttons->addWidget(b);
    right->addLayout(buttons);
    body->addLayout(right, 1);
    root->addLayout(body, 1);
    connect(addButton, &QPushButton::clicked, this, [this] {
        openEditor(1);
    });
    connect(editButton, &QPushButton::clicked, this, [this] {
        openEditor(2);
    });
    connect(copyButton, &QPushButton::clicked, this, [this] {
        openEditor(3);
    });
    connect(deleteButton, &QPushButton::clicked, this, &Tt_goods_info::deleteItem);
    connect(m_chooseButton, &QPushButton::clicked, this, &Tt_goods_info::pick);

    auto *bottom = new QHBoxLayout;
    m_strip = new SearchStrip(this);
    QList<SearchMode> modes;
    const QStringList captions = GoodsList::ModeCaptions();
    // Each caption becomes a search mode in the same order, so a strip index is also an index into
    // ModeCaptions(); only the entry at kIdMode gets its flag set.
    for (int i = 0; i < captions.size(); ++i)
        modes.append({captions.at(i), QString(), i == GoodsList::kIdMode});
    m_strip->setModes(modes);
    bottom->addWidget(m_strip);
    auto *searchButton = MakeListButton(u"btn8"_s, u"查询"_s, this, 72);
    bottom->addWidget(searchButton);
    bottom->addStretch();
    auto *quit = MakeListButton(u"btnExit"_s, u"退出"_s, this, 72);
    bottom->addWidget(quit);
    root->addLayout(bottom);
    connect(m_strip, &SearchStrip::searchRequested, this, &Tt_goods_info::search);
    connect(searchButton, &QPushButton::clicked, this, &Tt_goods_info::search);
    // The chosen caption, not its index, is stored under the goods lookup key; firstShown maps it
    // back to an index.
    connect(m_strip, &SearchStrip::modeChosen, this, [this](int index) {
        context().config().setLookupMode(QString::fromUtf16(Config::LookupKey::Goods),
                                         GoodsList::ModeCaptions().at(index));
    });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

void Tt_goods_info::firstShown()
{
    Config &config = context().config();
    // Without a config an empty caption is looked up; any caption the strip does not know gives a
    // negative index, and the strip falls back to its first mode.
    const QString saved = config.exists()
                              ? config.lookupMode(QString::fromUtf16(Config::LookupKey::Goods))
                              : QString();
    const int index = m_strip->modeIndex(saved);
    m_strip->setCurrentMode(index >= 0 ? index : 0);
    // A failed panel reload is left to the guard and does not stop the list from loading.
    RunGuarded(context(), this, [&] {
        m_panel->reload();
    });
    m_panel->setEditingShown(false);
    runOpeningList();
    if (IsPicker(mode()))
        m_grid->view()->setFocus();
    else
        m_strip->textBox()->setFocus();
}

void Tt_goods_info::runOpeningList()
{
    // The picker list starts from the lookup position and text that the opener gave through
    // setLookup.
    if (const std::optional<GoodsList::Picker> picker = PickerOf(mode()))
        showStatement(GoodsList::PickerOpening(*picker, m_lookup.position, m_lookup.text));
    else
        showStatement(GoodsList::All());
}

bool Tt_goods_info::showStatement(const SqlStatement &statement)
{
    // On a failed query false is returned and the stock line keeps its text; on success the stock
    // line is cleared, because it described a row of the previous list.
    if (!RunGuarded(context(), this, [&] {
            m_grid->setQuery(context().db(), statement);
        }))
        return false;
    m_stock->clear();
    return true;
}

void Tt_goods_info::search()
{
    SqlStatement st;
    // A UserError means the strip's input cannot form a search: the message is shown, focus
    // returns to the box and the grid keeps its current list.
    try {
        st = GoodsList::Search(m_strip->currentMode(), m_strip->text(), m_strip->exact());
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
        m_strip->textBox()->setFocus();
        return;
    }
    showStatement(st);
}

void Tt_goods_info::showStock()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    RunGuarded(context(), this, [&] {
        m_stock->setText(StockLabelText(context().db(),
                                        m_grid->value(row, u"goodsid"_s).toLongLong(),
                                        m_grid->value(row, u"goods"_s).toString()));
    });
}

void Tt_goods_info::pick()
{
    const int row = m_grid->currentRow();
    // Without a current row, or in the manage mode, pick() does nothing even when called.
    if (row < 0 || !IsPicker(mode()))
        return;
    PickedGoods picked;
    picked.goodsid = m_grid->value(row, u"goodsid"_s).toLongLong();
    picked.name = m_grid->value(row, u"goods"_s).toString();
    GoodsList::PickedPrice price;
    try {
        // The price comes from the mode's picker, the opener's card, the item name, the list price
        // and the ty flag. A guarded failure or a UserError leaves the window open and m_picked
        // empty.
        if (!RunGuarded(context(), this, [&] {
                price = GoodsList::PickedItemPrice(context().db(),
                                                   *PickerOf(mode()),
                                                   m_lookup.card,
                                                   picked.name,
                                                   m_grid->value(row, u"price"_s).toDouble(),
                                                   m_grid->value(row, u"ty"_s).toInt() != 0);
            }))
            return;
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
        return;
    }
    picked.price = price.price;
    picked.priceText = price.priceText;
    picked.remark = price.remark;
    // m_picked is assigned only here, just before accept, so a rejected picker reports no goods.
    m_picked = picked;
    accept();
}

void Tt_goods_info::openEditor(int editorMode)
{
    const int row = m_grid->currentRow();
    // Add (1) needs no row and passes goodsid 0; change (2) and copy (3) take the item of the
    // current row.
    if (editorMode != 1 && row < 0)
        return; // "修改" and "复制" need a current item
    const qint64 goodsid = editorMode == 1 ? 0 : m_grid->value(row, u"goodsid"_s).toLongLong();
    Tt_goods_wh editor(context(), editorMode, goodsid, this);
    editor.exec();
    // The grid is refreshed whether the editor saved or not, and the old row number is set again
    // only if it is still in range: with row 4 current and four rows left (0 to 3), it is not.
    m_grid->refresh();
    if (row >= 0 && row < m_grid->rowCount())
        m_grid->setCurrentRow(row);
}

void Tt_goods_info::deleteItem()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    const QString name = m_grid->value(row, u"goods"_s).toString();
    const QString question =
        u"确定删除商品\""_s + name + u"\"信息吗?其它窗口所有关于该商品的记录也将不再显示！"_s;
    // Any answer but Yes leaves the item untouched.
    if (context().prompt().question(this, kSmallTip, question) != Prompt::Answer::Yes)
        return;
    // Delete and refresh share one guarded step, so a failed delete skips the refresh; once
    // confirmed, the stock line is cleared either way.
    RunGuarded(context(), this, [&] {
        DeleteGoods(context().db(), m_grid->value(row, u"goodsid"_s).toLongLong());
        m_grid->refresh();
    });
    m_stock->clear();
}

} // namespace mv
