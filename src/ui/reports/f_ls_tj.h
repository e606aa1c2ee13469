#pragma once

#include "core/reports/retailstats.h"
#include "ui/widgets/querywindow.h"

class QToolButton;

namespace mv {

class StatsChart;
class WindowRegistry;

// The retail statistics ("零售出库排行", "收银员汇总", "促销员汇总", "零售日汇总", "收银日汇总",
// "收银员收银汇总"): one window shaped by the report's definition. The period bar and "查询",
// the grid with its footer, a double click into the retail line detail of the row, and for the
// daily summaries and the ranking a chart beside the grid that "图表" hides and shows.
class Tt_ls_tj : public QueryWindow
{
    Q_OBJECT
public:
    Tt_ls_tj(AppContext &ctx,
             const RetailStats::Definition &definition,
             int mode,
             QWidget *parent = nullptr);

    static QueryWindowSpec Spec(const RetailStats::Definition &definition);

    const RetailStats::Definition &definition() const
    {
        return m_definition;
    }
    // The chart beside the grid; nullptr for the reports without one.
    StatsChart *chart() const
    {
        return m_chart;
    }

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    void openingSearch() override;
    QByteArray reportPicture() const override;

private:
    void showChart(bool shown);
    void updateChart();

    const RetailStats::Definition &m_definition;
    StatsChart *m_chart = nullptr;
    QToolButton *m_chartButton = nullptr;
};

// Registers the window under the name of every report.
void RegisterRetailStatsWindows(WindowRegistry &registry);

} // namespace mv
