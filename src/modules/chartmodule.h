#pragma once

// The statistics windows' bar chart, drawn by a module of its own (libmorvique_charts.so) that
// is loaded when the first chart is shown: the chart library and the OpenGL libraries under it
// are not loaded at all by a program that never draws one. This header is the whole interface;
// the module sees nothing of the program but Qt.

#include <QByteArray>
#include <QList>
#include <QString>

class QWidget;

namespace mv {

struct ChartBarSpec
{
    QString label;
    double value = 0;
};

struct ChartSpec
{
    QString title;
    QString axisTitle;  // under the bars: "日期", "月份", "商品"
    QString valueTitle; // beside the scale
    QList<ChartBarSpec> bars;
};

class ChartModule
{
public:
    virtual ~ChartModule() = default;
    // A widget that draws bar charts, empty until draw().
    virtual QWidget *create(QWidget *parent) = 0;
    // `chart` is a widget create() made.
    virtual void draw(QWidget *chart, const ChartSpec &spec) = 0;
    // The values of the bars as drawn, in order.
    virtual QList<double> drawnValues(QWidget *chart) const = 0;
    // The chart as a PNG image at its shown size.
    virtual QByteArray png(QWidget *chart) const = 0;
};

// Raise with every change of this header: a module of another revision is not used.
inline constexpr int kChartModuleRevision = 1;

} // namespace mv

// The module's one entry, `morvique_chart_module`: its ChartModule, or null when `revision` is not
// its own.
using MorviqueChartModuleEntry = mv::ChartModule *(*)(int revision);
