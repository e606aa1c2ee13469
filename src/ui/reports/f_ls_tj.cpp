/*
 * One query window serves every retail statistics report, shaped by a RetailStats::Definition.
 * Spec copies the definition's title, columns, count column, opening days and drill-down into the
 * window spec, and buildSql asks the definition's report for its statement over the searched
 * period. When the definition has a chart, a StatsChart fills the side panel and a checkable "图表"
 * button shows or hides it, saving the choice in the config under the window name. Each
 * totalsChanged of the grid model redraws the chart from the grid's rows.
 * RegisterRetailStatsWindows adds one factory per definition to the registry.
 */
#include "ui/reports/f_ls_tj.h"

#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "core/data/config.h"
#include "ui/context/appcontext.h"
#include "ui/context/windowregistry.h"
#include "ui/reports/statschart.h"
#include "ui/widgets/datagrid.h"

using namespace Qt::StringLiterals;

namespace mv {

using namespace RetailStats;

QueryWindowSpec Tt_ls_tj::Spec(const Definition &definition)
{
    QueryWindowSpec spec;
    spec.title = definition.title;
    spec.columns = definition.columns;
    spec.countColumn = definition.countColumn;
    spec.openingDays = definition.openingDays;
    const QString right = u"零售出库明细"_s;
    // A double click opens Tt_sale_ls_detail in the definition's drillTo mode, carrying the row's
    // drillField column. The refusal message names "零售出库明细" in the definition's own wording.
    spec.drillDown = DrillDown{u"Tt_sale_ls_detail"_s,
                               definition.drillTo,
                               {},
                               definition.drillField,
                               right,
                               RefusalText(definition.drillWording, right)};
    // Charted reports get a narrower grid (760 instead of 900) to leave room for the chart, which
    // is at least 460 wide.
    spec.gridSize = definition.chart == Chart::None ? QSize(900, 440) : QSize(760, 440);
    return spec;
}

Tt_ls_tj::Tt_ls_tj(AppContext &ctx, const Definition &definition, int mode, QWidget *parent)
    : QueryWindow(ctx, Spec(definition), mode, parent)
    , m_definition(definition)
{
    setObjectName(definition.window);
    setHelpBox(definition.helpBox);
    // A summary has a row per day, cashier or item: read at once, with the footer summed from
    // them.
    grid()->setTotalsFromRows(true);
    if (!definition.gridHint.isEmpty())
        grid()->view()->setToolTip(definition.gridHint);

    // Only charted definitions create the chart and its button, so m_chart and m_chartButton stay
    // nullptr otherwise. updateChart and reportPicture check m_chart for that reason.
    if (definition.chart != Chart::None) {
        m_chart = new StatsChart(this);
        m_chart->setMinimumSize(460, 440);
        setSidePanel(m_chart);
        m_chartButton = addToolButton(u"btnChart"_s, u"图表"_s, u"显示或隐藏图表"_s);
        m_chartButton->setCheckable(true);
        // A toggle both shows or hides the chart and stores the choice, so the next window of the
        // same report opens the same way.
        connect(m_chartButton, &QToolButton::toggled, this, [this](bool on) {
            showChart(on);
            context().config().setChartShown(m_definition.window, on);
        });
        // The button starts unchecked, so setChecked emits toggled only when shown is true. The
        // explicit showChart call below also covers the hidden case.
        const bool shown = context().config().chartShown(definition.window);
        m_chartButton->setChecked(shown);
        showChart(shown);
        // After each new result the footer totals change, and the chart follows the grid's rows.
        connect(grid()->model(), &GridModel::totalsChanged, this, &Tt_ls_tj::updateChart);
    }
}

void Tt_ls_tj::showChart(bool shown)
{
    m_chart->setVisible(shown);
    if (shown)
        updateChart();
}

void Tt_ls_tj::updateChart()
{
    // A hidden chart is not redrawn. showChart(true) redraws it as it appears, so it is never
    // stale when shown.
    if (!m_chart || !m_chart->isVisibleTo(this))
        return;
    // The chart reads the rows the grid holds: the same figures, whatever the order shown.
    GridModel *model = grid()->model();
    const QList<ColumnSpec> &columns = m_definition.columns;
    // Only the label, value and goodsid columns are read. The other cells of each row stay null,
    // but their positions still match definition.columns for ChartOf.
    QList<int> needed;
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).field == m_definition.chartLabel
            || columns.at(c).field == m_definition.chartValue
            || columns.at(c).field == u"goodsid"_s)
            needed << c;
    QList<QVariantList> rows;
    rows.reserve(model->totalRows());
    for (int r = 0; r < model->totalRows(); ++r) {
        QVariantList row(columns.size());
        for (int c : std::as_const(needed))
            row[c] = model->value(r, columns.at(c).field);
        rows << row;
    }
    m_chart->setData(ChartOf(m_definition, rows));
}

QByteArray Tt_ls_tj::reportPicture() const
{
    // A chart the operator has hidden stays out of the print as well.
    return m_chart && m_chart->isVisibleTo(this) ? m_chart->png() : QByteArray();
}

SqlStatement Tt_ls_tj::buildSql(const QuerySearch &search)
{
    // The statement depends only on the report and the period; no search text or mode enters it.
    return Statement(m_definition.report, search.period);
}

void Tt_ls_tj::openingSearch()
{
    QueryWindow::openingSearch();
    // Definitions that ask for it move the focus to the "btn8" push button, when the window has
    // one, after the base opening search.
    if (m_definition.focusSearchButton)
        if (auto *search = findChild<QPushButton *>(u"btn8"_s))
            search->setFocus();
}

void RegisterRetailStatsWindows(WindowRegistry &registry)
{
    // Each factory captures its definition by reference, and the window keeps it as a reference in
    // m_definition. The definitions returned by All() must therefore outlive both.
    for (const Definition &d : All())
        registry.add(d.window,
                     [&d](AppContext &ctx,
                          const WindowOpening &opening,
                          QWidget *parent) -> std::unique_ptr<QDialog> {
                         auto w = std::make_unique<Tt_ls_tj>(ctx, d, opening.mode, parent);
                         // The opening is handed over after construction, so overrides such as
                         // openingSearch read it through opening() rather than the constructor.
                         w->setOpening(opening);
                         return w;
                     });
}

} // namespace mv
