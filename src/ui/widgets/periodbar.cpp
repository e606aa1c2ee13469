/*
 * A period bar: two date-and-time pickers and a preset list in one row. The presets rewrite the
 * pickers only after setClock has handed over a clock, and each one works from the pickers'
 * current period and the clock's "now". Until then, choosing a preset only changes the list. The
 * window reads period() when it searches.
 */
#include "ui/widgets/periodbar.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

QDateTimeEdit *MakePicker(const QString &name, QWidget *parent)
{
    auto *picker = new QDateTimeEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(u"yyyy-MM-dd HH:mm:ss"_s);
    picker->setCalendarPopup(true);
    // Wide enough for the widest text the display format can show, plus 40 pixels of margin.
    picker->setMinimumWidth(picker->fontMetrics().horizontalAdvance(u"2026-12-31 23:59:59"_s) + 40);
    return picker;
}

} // namespace

PeriodBar::PeriodBar(QWidget *parent)
    : QWidget(parent)
    , m_start(MakePicker(u"dtp1"_s, this))
    , m_end(MakePicker(u"dtp2"_s, this))
    , m_presets(new QComboBox(this))
{
    m_presets->setObjectName(u"cbb1"_s);
    m_presets->addItems(PeriodPresetNames());
    // As many visible rows as there are presets, so the whole list opens without scrolling.
    m_presets->setMaxVisibleItems(int(PeriodPresetNames().size()));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adds each caption followed by its widget, left to right, and makes the caption the widget's
    // buddy.
    auto label = [this, layout](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        layout->addWidget(l);
        layout->addWidget(buddy);
    };
    label(u"起止时间:"_s, m_presets);
    label(u"起始"_s, m_start);
    label(u"终止"_s, m_end);

    // `activated` is the operator's choice, also of the item already shown: choosing "昨天"
    // again after editing the pickers sets them again.
    connect(m_presets, &QComboBox::activated, this, &PeriodBar::applyPreset);
}

// Only a pointer is kept, so the clock must outlive the bar.
void PeriodBar::setClock(const Clock &clock)
{
    m_clock = &clock;
    const QDate today = clock.today();
    setPeriod(DayPeriod(today, today));
}

Period PeriodBar::period() const
{
    return {m_start->dateTime(), m_end->dateTime()};
}

void PeriodBar::setPeriod(const Period &period)
{
    m_start->setDateTime(period.start);
    m_end->setDateTime(period.end);
}

// The list changes even without a clock. Without one, the pickers stay as they are.
void PeriodBar::applyPreset(int preset)
{
    showPreset(preset);
    if (!m_clock)
        return;
    // The preset gets the period now shown as well as "now", so its result can depend on what the
    // pickers held.
    setPeriod(ApplyPeriodPreset(preset, period(), m_clock->now()));
}

void PeriodBar::showPreset(int preset)
{
    // A call from code changes the list silently; only the operator's choice goes through
    // `activated`.
    const QSignalBlocker block(m_presets);
    m_presets->setCurrentIndex(preset);
}

} // namespace mv
