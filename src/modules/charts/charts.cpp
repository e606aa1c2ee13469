// The bar chart of the statistics windows, on Qt Charts (see modules/chartmodule.h).
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QVBoxLayout>
#include <QValueAxis>

#include "modules/chartmodule.h"

using namespace Qt::StringLiterals;

namespace {

// Beyond this many bars their value labels would run into each other.
constexpr int kLabelledBars = 12;
// Beyond this many bars the names under them are turned upright.
constexpr int kLevelLabels = 6;

// A widget holding one QChart, shown through a QChartView that fills it; draw replaces the chart's
// whole content each time.
class BarChart : public QWidget
{
public:
    // The view takes ownership of the chart, so m_chart is freed together with the view.
    explicit BarChart(QWidget *parent)
        : QWidget(parent)
        , m_chart(new QChart)
        , m_view(new QChartView(m_chart, this))
    {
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

    void draw(const mv::ChartSpec &spec)
    {
        // removeAllSeries deletes the old series and with it the old bar set; removeAxis only
        // hands an axis back, so each axis is deleted here.
        m_chart->removeAllSeries();
        const auto axes = m_chart->axes();
        for (QAbstractAxis *axis : axes) {
            m_chart->removeAxis(axis);
            delete axis;
        }
        m_chart->setTitle(spec.bars.isEmpty() ? spec.title + u"（无数据）"_s : spec.title);

        auto *series = new QBarSeries;
        // The new set belongs to the series once appended; m_bars keeps pointing at it for
        // drawnValues.
        m_bars = new QBarSet(spec.title);
        m_bars->setColor(QColor(0x3a, 0x78, 0xc3));
        QStringList labels;
        // Both start at 0, so the scale always includes zero whatever the signs of the values.
        double low = 0;
        double high = 0;
        for (const mv::ChartBarSpec &bar : spec.bars) {
            *m_bars << bar.value;
            labels << bar.label;
            low = qMin(low, bar.value);
            high = qMax(high, bar.value);
        }
        series->append(m_bars);
        series->setBarWidth(0.7);
        // Value labels are drawn only for up to twelve bars, inside the end of each bar in white,
        // with up to ten significant digits.
        if (spec.bars.size() <= kLabelledBars) {
            series->setLabelsVisible(true);
            series->setLabelsFormat(u"@value"_s);
            series->setLabelsPrecision(10);
            series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
            m_bars->setLabelColor(Qt::white);
        }
        m_chart->addSeries(series);

        auto *x = new QBarCategoryAxis;
        x->append(labels);
        x->setTitleText(spec.axisTitle);
        // Dates side by side run into each other beyond a few bars.
        if (labels.size() > kLevelLabels)
            x->setLabelsAngle(-90);
        m_chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);

        auto *y = new QValueAxis;
        y->setTitleText(spec.valueTitle);
        // Room above the highest bar for its label; an empty period gets a plain 0 to 100 scale.
        y->setRange(low < 0 ? low * 1.15 : 0, high > 0 ? high * 1.15 : 100);
        y->applyNiceNumbers();
        // Whole units on the scale, unless its steps are smaller than that.
        y->setLabelFormat(y->max() - y->min() < 10 ? u"%.2f"_s : u"%.0f"_s);
        m_chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(y);
    }

    QList<double> drawnValues() const
    {
        QList<double> values;
        // Empty until the first draw.
        if (m_bars)
            for (int i = 0; i < m_bars->count(); ++i)
                values << m_bars->at(i);
        return values;
    }

    QByteArray png() const
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The image is the view as it stands on screen, at its current size.
        m_view->grab().toImage().save(&buffer, "PNG");
        return bytes;
    }

private:
    QChart *m_chart;
    QChartView *m_view;
    QBarSet *m_bars = nullptr;
};

// Each call casts the widget back to BarChart, so it must be one that create() returned.
class Charts final : public mv::ChartModule
{
public:
    QWidget *create(QWidget *parent) override
    {
        return new BarChart(parent);
    }
    void draw(QWidget *chart, const mv::ChartSpec &spec) override
    {
        static_cast<BarChart *>(chart)->draw(spec);
    }
    QList<double> drawnValues(QWidget *chart) const override
    {
        return static_cast<const BarChart *>(chart)->drawnValues();
    }
    QByteArray png(QWidget *chart) const override
    {
        return static_cast<const BarChart *>(chart)->png();
    }
};

} // namespace

extern "C" Q_DECL_EXPORT mv::ChartModule *morvique_chart_module(int revision)
{
    // One instance for the life of the process; a caller of another revision gets null.
    static Charts charts;
    return revision == mv::kChartModuleRevision ? &charts : nullptr;
}
