#pragma once

#include "core/admin/schedule.h"

class QWidget;

namespace mv {

class AppContext;
class SoundQueue;

// The schedule reminders of the sale window: its one-second timer calls tick(), which plays the
// next queued sound and, when schedule entries have fallen due since the last check, plays the
// reminder chime and opens the schedule window listing them. Each entry is announced once, also
// when a tick comes late or early; entries that fall due before the service exists (while the
// sale window is closed) are not announced.
class ReminderService
{
public:
    ReminderService(AppContext &ctx, SoundQueue &sounds);

    // One tick; the schedule window opens modally over `window`.
    void tick(QWidget *window);

private:
    AppContext &m_ctx;
    SoundQueue &m_sounds;
    ReminderCheck m_check;
    // While the popup is open the timer keeps ticking; the check then waits, and the first tick
    // after the popup closes picks up whatever fell due meanwhile.
    bool m_popupOpen = false;
};

} // namespace mv
