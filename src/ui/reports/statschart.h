#pragma once

#include <QByteArray>
#include <QList>
#include <QWidget>

#include "core/reports/retailstats.h"

namespace mv {

class ChartModule;

// A bar chart of a statistics window's figures (takings per day, the best-selling items), shown
// beside the grid and printed with it. The drawing is the chart module's, loaded with the first
// chart; without the module the chart says so and prints as nothing.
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
    // The values of the bars as drawn; empty before the first data or without the module.
    QList<double> drawnValues() const;
    // The chart as a PNG image at its shown size; empty without the module.
    QByteArray png() const;

private:
    ChartModule *m_module = nullptr;
    QWidget *m_chart = nullptr;
    RetailStats::ChartData m_data;
};

} // namespace mv
