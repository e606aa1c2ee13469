/*
 * Two query windows cover the business audit and one operator's entries. Tt_yysj searches
 * BusinessAudit by operator name or till over the period. Its side chart is rebuilt from the
 * database for the period whenever the grid's totals change, and that chart is its print picture.
 * A double click opens Tt_yysj_detail in OfOperator mode with the row's userid as the opening id,
 * gated by kAuditRight. The detail lists BusinessAudit::EntriesOf for its period and the user id
 * taken from the opening.
 */
#include "ui/reports/f_yysj.h"

#include "core/admin/rights.h"
#include "core/audit/audit.h"
#include "ui/context/appcontext.h"
#include "ui/reports/statschart.h"
#include "ui/widgets/datagrid.h"

using namespace Qt::StringLiterals;

namespace mv {

QueryWindowSpec Tt_yysj::Spec()
{
    QueryWindowSpec spec;
    spec.title = u"营业审计"_s;
    spec.columns = BusinessAudit::Columns();
    spec.countColumn = u"username"_s;
    spec.searchModes = {
        {BusinessAudit::ModeCaptions().at(BusinessAudit::ByOperator), u"username"_s, false},
        {BusinessAudit::ModeCaptions().at(BusinessAudit::ByTill), u"till"_s, false}};
    // Here the row's userid goes as the opening id (the third field), not as its value, which is
    // what Tt_yysj_detail reads through opening().id.
    spec.drillDown = DrillDown{u"Tt_yysj_detail"_s,
                               Tt_yysj_detail::OfOperator,
                               u"userid"_s,
                               {},
                               kAuditRight,
                               RefusalText(RefusalWording::Manager, kAuditRight)};
    spec.gridSize = QSize(900, 440);
    return spec;
}

Tt_yysj::Tt_yysj(AppContext &ctx, int mode, QWidget *parent)
    : QueryWindow(ctx, Spec(), mode, parent)
{
    setObjectName(u"Tt_yysj"_s);
    m_chart = new StatsChart(this);
    m_chart->setObjectName(u"auditChart"_s);
    m_chart->setMinimumSize(360, 440);
    setSidePanel(m_chart);
    connect(grid()->model(), &GridModel::totalsChanged, this, &Tt_yysj::updateChart);
}

void Tt_yysj::updateChart()
{
    // The chart queries the database for the whole period itself rather than reading the grid's
    // rows. Text typed into the search box therefore does not narrow it.
    guarded([&] {
        m_chart->setData(BusinessAudit::Chart(context().db(), period()));
    });
}

QByteArray Tt_yysj::reportPicture() const
{
    // No button hides this chart, so the picture is always the chart, without the visibility check
    // Tt_ls_tj makes.
    return m_chart->png();
}

QueryWindowSpec Tt_yysj_detail::Spec()
{
    QueryWindowSpec spec;
    spec.title = u"营业审计明细"_s;
    spec.columns = BusinessAudit::EntryColumns();
    spec.countColumn = u"czrq"_s;
    spec.gridSize = QSize(1000, 440);
    return spec;
}

Tt_yysj_detail::Tt_yysj_detail(AppContext &ctx, int mode, QWidget *parent)
    : QueryWindow(ctx, Spec(), mode, parent)
{
    setObjectName(u"Tt_yysj_detail"_s);
}

SqlStatement Tt_yysj_detail::buildSql(const QuerySearch &search)
{
    // Search text and mode play no part: only the period and the stored user id shape the entries.
    return BusinessAudit::EntriesOf(search.period, m_userId);
}

void Tt_yysj_detail::openingSearch()
{
    // The period is taken only together with a valid id. Without an id, m_userId stays 0 and the
    // window keeps its own period.
    if (opening().id.isValid()) {
        m_userId = opening().recordId();
        if (opening().period)
            setPeriod(*opening().period);
    }
    showStatement(BusinessAudit::EntriesOf(period(), m_userId));
}

SqlStatement Tt_yysj::buildSql(const QuerySearch &search)
{
    return BusinessAudit::Search(search.period, search.mode, search.text, search.exact);
}

} // namespace mv
