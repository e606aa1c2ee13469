/*
 * Lists held sale slips and brings one of them back into the open sale slip. reload fills the
 * upper grid from HeldSlipList::All and selects the first entry. showLines loads that entry's
 * lines, keyed by its held moment, whenever the current row changes. retrieve checks the open
 * slip, asks before adding to it, runs RetrieveSlip under a wait notice, emits heldSlipRetrieved
 * with the card and guide it returns, and reloads the list.
 */
#include "ui/pos/f_sale_gdqd.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/pos/heldslips.h"
#include "core/pos/slip.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/formwait.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// This question is asked only when the open sale slip already has lines.
const QString kAskAppend = u"[零售出库单]中有未销单商品,是否继续取单"_s;
const QString kRetrieveFailed = u"取单失败！"_s;

// The held moment of an entry, whether the grid hands it over as a date-time or as its text.
QDateTime HeldAt(const QVariant &value)
{
    // A QDateTime value is used as it is; any other value is converted to text and parsed with
    // ParseDateTime.
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime()
                                                  : ParseDateTime(value.toString());
}

} // namespace

Tt_sale_gdqd::Tt_sale_gdqd(AppContext &ctx, QWidget *parent)
    : Tt_base_1(ctx, parent)
{
    setObjectName(u"Tt_sale_gdqd"_s);
    setWindowTitle(u"零售挂单"_s);

    m_list = new DataGrid(this);
    ReportGridFailures(context(), this, m_list);
    m_list->setObjectName(u"grid1"_s);
    m_list->setColumns({{u"fssj"_s, u"业务发生时间"_s, ColumnFormat::DateTime, false, 150},
                        {u"cxyname"_s, u"导购员"_s, ColumnFormat::Text, false, 90},
                        {u"card"_s, u"会员卡号"_s, ColumnFormat::Text, false, 110}});
    m_lines = new DataGrid(this);
    ReportGridFailures(context(), this, m_lines);
    m_lines->setObjectName(u"grid2"_s);
    m_lines->setColumns({{u"goodsid"_s, u"代号"_s, ColumnFormat::Integer, false, 60},
                         {u"goods"_s, u"商品名称"_s, ColumnFormat::Text, false, 150},
                         {u"spec"_s, u"规格"_s, ColumnFormat::Text, false, 70},
                         {u"unit"_s, u"单位"_s, ColumnFormat::Text, false, 50},
                         {u"company"_s, u"厂家/产地"_s, ColumnFormat::Text, false, 90},
                         {u"price"_s, u"销售价"_s, ColumnFormat::Money, false, 70},
                         {u"total"_s, u"数量"_s, ColumnFormat::Number, true, 60},
                         {u"amount"_s, u"金额"_s, ColumnFormat::Money, true, 80},
                         {u"dpzk"_s, u"单品折扣"_s, ColumnFormat::Integer, false, 70}});

    // The grid's rowActivated, connected below, is what makes the double click on an entry
    // retrieve it.
    auto *hint = new QLabel(u"或双击[业务发生时间}取单"_s, this);
    m_retrieve = new QPushButton(u"取单"_s, this);
    m_retrieve->setObjectName(u"btnRetrieve"_s);
    // Neither button is an auto-default, so neither becomes the dialog's Enter button; Enter on
    // the list reaches retrieve through rowActivated instead.
    m_retrieve->setAutoDefault(false);
    auto *exit = new QPushButton(u"退出(Esc)"_s, this);
    exit->setObjectName(u"btnExit"_s);
    exit->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(hint);
    buttons->addStretch();
    buttons->addWidget(m_retrieve);
    buttons->addWidget(exit);
    auto *top = new QHBoxLayout;
    top->addWidget(m_list, 2);
    top->addWidget(m_lines, 5);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The dialog takes the size of its layout: the grids ask for room for their columns.
    m_list->setMinimumSize(360, 340);
    m_lines->setMinimumSize(720, 340);

    connect(m_retrieve, &QPushButton::clicked, this, &Tt_sale_gdqd::retrieve);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &DataGrid::rowActivated, this, &Tt_sale_gdqd::retrieve);
    // Any move of the current entry reloads the lower grid with that entry's lines.
    connect(m_list->view()->selectionModel(),
            &QItemSelectionModel::currentRowChanged,
            this,
            &Tt_sale_gdqd::showLines);

    // The list is filled at construction and gets the focus, so the keyboard can work it at once.
    reload();
    m_list->view()->setFocus();
}

Tt_sale_gdqd::~Tt_sale_gdqd() = default;

void Tt_sale_gdqd::reload()
{
    guarded([&] {
        m_list->setQuery(context().db(), HeldSlipList::All(context().db()));
    });
    // Row 0 is selected only when there are entries.
    if (m_list->rowCount() > 0)
        m_list->setCurrentRow(0);
    // showLines is called directly because an empty list produces no row change, and this call is
    // what clears the lower grid.
    showLines();
}

void Tt_sale_gdqd::showLines()
{
    // With no current entry, the lower grid is emptied instead of queried.
    if (m_list->currentRow() < 0) {
        m_lines->clear();
        return;
    }
    const QDateTime heldAt = HeldAt(m_list->currentValue(u"fssj"_s));
    guarded([&] {
        m_lines->setQuery(context().db(), HeldSlipList::Lines(context().db(), heldAt));
    });
}

void Tt_sale_gdqd::retrieve()
{
    if (m_list->currentRow() < 0)
        return;
    const QDateTime heldAt = HeldAt(m_list->currentValue(u"fssj"_s));
    // The guide is sent along with the moment, because each entry is one held moment and guide.
    const QString guide = m_list->currentValue(u"cxyname"_s).toString();

    bool slipHasLines = false;
    // If the open-slip check fails, nothing is retrieved.
    if (!guarded([&] {
            slipHasLines = SlipSums(context().db(), SlipKind::Sale).lines > 0;
        }))
        return;
    // The question appears only when the open slip already has lines; any answer but Yes cancels
    // the retrieve.
    if (slipHasLines
        && context().prompt().question(this, kTip, kAskAppend, Prompt::Buttons::YesNo)
               != Prompt::Answer::Yes)
        return;

    RetrievedSlip slip;
    bool ok = false;
    {
        // The wait notice ends with this block, before the event is emitted and the list reloads.
        WaitScope wait(this, u"正在处理取单数据！请稍候..."_s);
        ok = RunGuarded(
            context(),
            this,
            [&] {
                slip = RetrieveSlip(
                    context().db(), context().session(), context().clock(), heldAt, guide);
            },
            kRetrieveFailed);
    }
    if (!ok)
        return;
    // Tt_sale::takeRetrievedSlip receives these and fills the member and guide fields from them.
    emit context().events().heldSlipRetrieved(slip.card, slip.guide);
    // The list is reloaded and the dialog stays open for further retrieves.
    reload();
}

} // namespace mv
