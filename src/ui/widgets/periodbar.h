#pragma once

#include <QDateTime>
#include <QWidget>

#include "core/data/clock.h"
#include "core/reports/periods.h"

class QComboBox;
class QDateTimeEdit;

namespace mv {

// The period of a query window: start and end pickers "起始" (dtp1) and "终止" (dtp2), both with
// date and time, and the preset list "起止时间:" (cbb1). Choosing a preset only sets the pickers;
// the window searches when the operator asks it to. Time comes from the clock the window
// hands over (setClock); until then the presets have no "now" and change nothing.
class PeriodBar : public QWidget
{
    Q_OBJECT
public:
    explicit PeriodBar(QWidget *parent = nullptr);

    // Where "now" comes from (the window's clock, which outlives the bar): sets the pickers to
    // today and serves the presets. The window hands it over right after building the bar.
    void setClock(const Clock &clock);

    // The pickers as they stand.
    Period period() const;
    void setPeriod(const Period &period);
    // Sets the preset list to `preset` and applies it (0 only normalises the times).
    void applyPreset(int preset);
    // Selects a preset in the list without touching the pickers.
    void showPreset(int preset);

    QDateTimeEdit *startPicker() const
    {
        return m_start;
    }
    QDateTimeEdit *endPicker() const
    {
        return m_end;
    }
    QComboBox *presetList() const
    {
        return m_presets;
    }

private:
    QDateTimeEdit *m_start;
    QDateTimeEdit *m_end;
    QComboBox *m_presets;
    const Clock *m_clock = nullptr;
};

} // namespace mv
