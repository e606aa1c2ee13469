#pragma once

#include <QByteArray>
#include <QWidget>

#include "core/reports/retailstats.h"

class QBarSet;
class QChart;
class QChartView;

namespace mv {

// A bar chart of a statistics window's figures (takings per day, the best-selling items), shown
// beside the grid and printed with it.
class StatsChart : public QWidget
{
    Q_OBJECT
public:
    explicit StatsChart(QWidget *parent = nullptr);

    void setData(const RetailStats::ChartData &data);
    const RetailStats::ChartData &data() const
    {
        return m_data;
    }
    // The bars as drawn (one value per bar); nullptr before the first data.
    QBarSet *bars() const
    {
        return m_bars;
    }
    // The chart as a PNG image at its shown size.
    QByteArray png() const;

private:
    QChart *m_chart;
    QChartView *m_view;
    QBarSet *m_bars = nullptr;
    RetailStats::ChartData m_data;
};

} // namespace mv
