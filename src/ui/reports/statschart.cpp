#include "ui/reports/statschart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QVBoxLayout>
#include <QValueAxis>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Beyond this many bars their value labels would run into each other.
constexpr int kLabelledBars = 12;
// Beyond this many bars the names under them are turned upright.
constexpr int kLevelLabels = 6;

} // namespace

StatsChart::StatsChart(QWidget *parent)
    : QWidget(parent)
    , m_chart(new QChart)
    , m_view(new QChartView(m_chart, this))
{
    setObjectName(u"statsChart"_s);
    m_view->setObjectName(u"chartView"_s);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_chart->legend()->hide();
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_chart->setBackgroundRoundness(0);
    QFont titleFont = font();
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    m_chart->setTitleFont(titleFont);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void StatsChart::setData(const RetailStats::ChartData &data)
{
    m_data = data;
    m_chart->removeAllSeries();
    const auto axes = m_chart->axes();
    for (QAbstractAxis *axis : axes) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    m_chart->setTitle(data.bars.isEmpty() ? data.title + u"（无数据）"_s : data.title);

    auto *series = new QBarSeries;
    m_bars = new QBarSet(data.title);
    m_bars->setColor(QColor(0x3a, 0x78, 0xc3));
    QStringList labels;
    double low = 0;
    double high = 0;
    for (const RetailStats::ChartBar &bar : data.bars) {
        *m_bars << bar.value;
        labels << bar.label;
        low = qMin(low, bar.value);
        high = qMax(high, bar.value);
    }
    series->append(m_bars);
    series->setBarWidth(0.7);
    if (data.bars.size() <= kLabelledBars) {
        series->setLabelsVisible(true);
        series->setLabelsFormat(u"@value"_s);
        series->setLabelsPrecision(10);
        series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
        m_bars->setLabelColor(Qt::white);
    }
    m_chart->addSeries(series);

    auto *x = new QBarCategoryAxis;
    x->append(labels);
    x->setTitleText(data.axisTitle);
    // Dates side by side run into each other beyond a few bars.
    if (labels.size() > kLevelLabels)
        x->setLabelsAngle(-90);
    m_chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);

    auto *y = new QValueAxis;
    y->setTitleText(data.valueTitle);
    // Room above the highest bar for its label; an empty period gets a plain 0 to 100 scale.
    y->setRange(low < 0 ? low * 1.15 : 0, high > 0 ? high * 1.15 : 100);
    y->applyNiceNumbers();
    // Whole yuan on the scale, unless its steps are smaller than that.
    y->setLabelFormat(y->max() - y->min() < 10 ? u"%.2f"_s : u"%.0f"_s);
    m_chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

QByteArray StatsChart::png() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_view->grab().toImage().save(&buffer, "PNG");
    return bytes;
}

} // namespace mv
