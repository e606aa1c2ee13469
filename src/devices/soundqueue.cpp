/*
 * Builds the file lists for the spoken time and the reminder chime and plays them one by one
 * through a SoundPlayer. announceTime and playReminderSound fill m_entries and play the first
 * entry at once. After that, each tick plays the next entry, once the player has stopped and the
 * short pause has passed. An empty entry ends the sequence.
 */
#include "devices/soundqueue.h"

#include "core/data/apppaths.h"

using namespace Qt::StringLiterals;

namespace mv {

SoundQueueEntries TimeAnnouncementFiles(const QTime &t)
{
    const int h = t.hour();
    const int m = t.minute();
    SoundQueueEntries files;
    files[0] = u"TIMENOW.wav"_s;
    // Period of the day by hour: 0 to 6 t0, 7 to 12 am, 13 to 19 pm, 20 to 23 em.
    if (h <= 6)
        files[1] = u"t0.wav"_s;
    else if (h <= 12)
        files[1] = u"am.wav"_s;
    else if (h <= 19)
        files[1] = u"pm.wav"_s;
    else
        files[1] = u"em.wav"_s;
    // A twelve-hour clock after noon; "两点", not "二点".
    const int hour = h >= 13 ? h - 12 : h;
    // 9:30 gives 9.wav here, then 30.wav and min.wav, with the last entry left empty; hours 0 and
    // 12 are spoken as 0 and 12.
    files[2] = hour == 2 ? u"t2.wav"_s : QString::number(hour) + u".wav"_s;
    files[3] = u"POINT.wav"_s;
    // On the hour nothing follows POINT.wav.
    if (m != 0) {
        files[4] = QString::number(m / 10 * 10) + u".wav"_s;
        if (m % 10 == 0) {
            files[5] = u"min.wav"_s;
        } else {
            files[5] = QString::number(m % 10) + u".wav"_s;
            files[6] = u"min.wav"_s;
        }
    }
    return files;
}

QString DefaultSoundFolder()
{
    return AppPaths::resource(u"sound"_s);
}

SoundQueue::SoundQueue(SoundPlayer &player, QString soundFolder, Milliseconds clock)
    : m_player(player)
    , m_folder(std::move(soundFolder))
    , m_clock(std::move(clock))
{
    m_elapsed.start();
}

QString SoundQueue::path(const QString &file) const
{
    // An empty file name stays empty, so it still marks the end of the queue.
    return file.isEmpty() ? QString() : m_folder + u'/' + file;
}

qint64 SoundQueue::now() const
{
    // Uses the injected clock when one was given, else the time since construction.
    return m_clock ? m_clock() : m_elapsed.elapsed();
}

void SoundQueue::announceTime(const QTime &t)
{
    const SoundQueueEntries files = TimeAnnouncementFiles(t);
    for (int i = 0; i < kSoundQueueLength; ++i)
        m_entries[static_cast<size_t>(i)] = path(files[static_cast<size_t>(i)]);
    m_player.play(m_entries[0]);
    m_next = 1;
}

void SoundQueue::playNextQueuedSound()
{
    if (m_next >= kSoundQueueLength || m_entries[static_cast<size_t>(m_next)].isEmpty())
        return;
    if (m_notBefore && now() < *m_notBefore)
        return;
    m_player.play(m_entries[static_cast<size_t>(m_next)]);
    ++m_next;
    // The first file of announceTime sets no pause, so the second may play as soon as the player
    // stops.
    m_notBefore = now() + kPauseMs;
}

void SoundQueue::playReminderSound()
{
    // With entry 1 empty, playNextQueuedSound stops there, so the later entries of an earlier
    // announcement are never reached either.
    m_entries[1].clear();
    m_entries[2].clear();
    m_entries[0] = path(u"msg.wav"_s);
    m_player.play(m_entries[0]);
    m_next = 1;
}

void SoundQueue::tick()
{
    if (m_player.isStopped())
        playNextQueuedSound();
}

} // namespace mv
