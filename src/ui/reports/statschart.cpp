/*
 * A bar chart widget hands its drawing to a chart module found through Modules::entry. LoadCharts
 * resolves the module once, and every StatsChart shares the result, a null one included. setData
 * always keeps the data and, with a module, converts the bars into a ChartSpec and draws them.
 * drawnValues and png ask the module about the drawn widget, and both return empty results without
 * a module.
 */
#include "ui/reports/statschart.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/data/modules.h"
#include "modules/chartmodule.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

ChartModule *LoadCharts()
{
    // The static is initialised once, so a failed lookup is also kept: a module that becomes
    // available later is not picked up until the program restarts.
    static ChartModule *const module = []() -> ChartModule * {
        const auto entry = reinterpret_cast<MorviqueChartModuleEntry>(
            Modules::entry(u"charts"_s, "morvique_chart_module"));
        // The entry is called with kChartModuleRevision, and whatever it returns, null included,
        // becomes the module.
        return entry ? entry(kChartModuleRevision) : nullptr;
    }();
    return module;
}

} // namespace

StatsChart::StatsChart(QWidget *parent)
    : QWidget(parent)
    , m_module(LoadCharts())
{
    setObjectName(u"statsChart"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_module) {
        // m_chart exists only with a module. Every later use of m_chart is reached only after
        // m_module is checked.
        m_chart = m_module->create(this);
        layout->addWidget(m_chart);
    } else {
        auto *missing = new QLabel(u"无法显示图表：缺少图表模块（libmorvique_charts.so）"_s, this);
        missing->setAlignment(Qt::AlignCenter);
        missing->setWordWrap(true);
        layout->addWidget(missing);
    }
}

void StatsChart::setData(const RetailStats::ChartData &data)
{
    // The data is stored before the module check, so data() reports the last call even when
    // nothing can be drawn.
    m_data = data;
    if (!m_module)
        return;
    ChartSpec spec;
    spec.title = data.title;
    spec.axisTitle = data.axisTitle;
    spec.valueTitle = data.valueTitle;
    spec.bars.reserve(data.bars.size());
    for (const RetailStats::ChartBar &bar : data.bars)
        spec.bars.append({bar.label, bar.value});
    m_module->draw(m_chart, spec);
}

QList<double> StatsChart::drawnValues() const
{
    return m_module ? m_module->drawnValues(m_chart) : QList<double>();
}

QByteArray StatsChart::png() const
{
    return m_module ? m_module->png(m_chart) : QByteArray();
}

} // namespace mv
