/*
 * Drives the schedule reminder on each timer tick: it advances the sound queue, asks the reminder
 * check which entries are due, and if any are, opens the window registered as "Tt_rc" in reminder
 * mode with their ids, skipping further checks until that window closes.
 */
#include "ui/app/reminderservice.h"

#include <QDialog>

#include "devices/soundqueue.h"
#include "ui/admin/f_rc.h"
#include "ui/context/appcontext.h"
#include "ui/context/guard.h"

using namespace Qt::StringLiterals;

namespace mv {

ReminderService::ReminderService(AppContext &ctx, SoundQueue &sounds)
    : m_ctx(ctx)
    , m_sounds(sounds)
    , m_check(ctx.clock())
{}

void ReminderService::tick(QWidget *window)
{
    // This runs before the popup test, so queued sounds keep playing while the popup is open.
    m_sounds.tick();
    if (m_popupOpen)
        return;
    QList<ScheduleEntry> due;
    try {
        due = m_check.due(m_ctx.db());
    } catch (const DbError &e) {
        // The check has not moved on; the next tick looks at the same seconds again.
        LogFailure(e);
        return;
    }
    if (due.isEmpty())
        return;

    m_sounds.playReminderSound();
    std::unique_ptr<QDialog> popup =
        m_ctx.windows().create(u"Tt_rc"_s, m_ctx, Tt_rc::Reminder, window);
    if (!popup)
        return;
    if (auto *schedule = qobject_cast<Tt_rc *>(popup.get())) {
        QList<qint64> ids;
        for (const ScheduleEntry &e : std::as_const(due))
            ids << e.id;
        schedule->setAlarmEntries(ids);
    }
    m_popupOpen = true;
    // The guard clears m_popupOpen when tick returns, also when exec() is left through an
    // exception, so checks can never stay blocked.
    struct Reset
    {
        bool &flag;
        ~Reset()
        {
            flag = false;
        }
    } reset{m_popupOpen};
    popup->exec();
}

} // namespace mv
