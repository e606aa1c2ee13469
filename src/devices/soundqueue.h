#pragma once

#include <array>
#include <functional>
#include <optional>

#include <QElapsedTimer>
#include <QString>
#include <QTime>

namespace mv {

// Plays one sound file at a time; a new file replaces whatever is playing.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString &path) = 0;
    // True when nothing is playing (finished, never started, or the file could not be played).
    virtual bool isStopped() const = 0;
};

inline constexpr int kSoundQueueLength = 7;
using SoundQueueEntries = std::array<QString, kSoundQueueLength>;

// The files that speak the time of day `t` in the sound folder, e.g. 14:05 gives TIMENOW.wav,
// pm.wav, t2.wav, POINT.wav, 0.wav, 5.wav, min.wav; entries not needed are empty.
SoundQueueEntries TimeAnnouncementFiles(const QTime &t);

// The sound folder: the home folder's sound/ when the owner put one there, else the shipped one.
QString DefaultSoundFolder();

// The program's one queue of sound files: the spoken time and the reminder chime. The first
// file plays at once; the sale window's one-second timer plays the rest one by one.
class SoundQueue
{
public:
    // Milliseconds since any fixed moment; only the pause after a queued sound uses it.
    using Milliseconds = std::function<qint64()>;

    // The pause after each queued sound, so that the player is playing before the next tick
    // looks at it.
    static constexpr qint64 kPauseMs = 300;

    SoundQueue(SoundPlayer &player, QString soundFolder, Milliseconds clock = {});

    // Queues the spoken time `t`, plays its first file and moves to the second.
    void announceTime(const QTime &t);
    // Plays the file at the current position and moves on, unless the position is past the last
    // entry, the entry is empty, or the pause after the previous queued sound has not passed.
    // The pause is a "not before" time rather than a sleep, so the window stays responsive.
    void playNextQueuedSound();
    // Plays msg.wav. Clears the first three entries, so nothing of an earlier announcement
    // follows it.
    void playReminderSound();
    // One tick of the sale window's timer: the next queued sound once the player has stopped.
    void tick();

    const SoundQueueEntries &entries() const
    {
        return m_entries;
    }
    // 1-based position of the entry that plays next; 8 once all seven have been played.
    int position() const
    {
        return m_next + 1;
    }

private:
    QString path(const QString &file) const;
    qint64 now() const;

    SoundPlayer &m_player;
    QString m_folder;
    Milliseconds m_clock;
    QElapsedTimer m_elapsed;
    SoundQueueEntries m_entries;
    int m_next = 0; // index into m_entries
    std::optional<qint64> m_notBefore;
};

} // namespace mv
