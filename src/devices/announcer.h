#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/devices/devices.h"

namespace mv {

class MediaPcmOutput;

// Sound as 16-bit signed PCM samples.
struct Pcm
{
    int sampleRate = 0;
    int channels = 0;
    QByteArray samples;
};

// The samples of a RIFF WAVE file of 16-bit PCM. Throws DeviceError for anything else.
Pcm ReadWave(const QByteArray &file);

// One announcement as one continuous sound: the recordings of `syllables` (female, or male with
// the "M" prefix) end to end, 100 ms of silence for each empty entry. Throws DeviceError when a
// recording is missing or differs in format from the first.
Pcm AssembleAnnouncement(const QStringList &syllables, bool male);

// Plays sounds one after the other, away from the caller's thread.
class PcmQueue
{
public:
    virtual ~PcmQueue() = default;
    // Returns at once; the sound plays after those queued before it.
    virtual void enqueue(Pcm sound) = 0;
};

// The default audio output through the media module, on a thread of its own (made with the
// first sound). Without an audio device, or without the module, the sounds are dropped silently.
// The destructor stops what is playing, drops the rest and waits for the thread, so nothing
// outlives the queue.
class AudioPcmQueue : public PcmQueue
{
public:
    AudioPcmQueue();
    ~AudioPcmQueue() override;
    AudioPcmQueue(const AudioPcmQueue &) = delete;
    AudioPcmQueue &operator=(const AudioPcmQueue &) = delete;

    void enqueue(Pcm sound) override;
    // Blocks until every queued sound has played or been dropped (tests, orderly shutdown).
    void waitUntilIdle();

private:
    std::unique_ptr<MediaPcmOutput> m_output;
};

// The spoken amounts after a sale: "收您", the tendered amount, "找您", the change, with short
// pauses, as one sound queued behind any announcement still playing.
class VoiceAnnouncer : public Announcer
{
public:
    struct Settings
    {
        bool enabled = true; // [SALE] YUNYIN (and config.ini present)
        bool male = false;   // the voice chosen in the cashier settings
        int decimals = 1;    // [SALE] YUNYINWEISHU
    };
    using SettingsSource = std::function<Settings()>;

    VoiceAnnouncer(SettingsSource settings, std::unique_ptr<PcmQueue> queue);
    // Reads the settings at once; with announcements off it does nothing at all.
    void announce(const QString &tendered, const QString &change) override;

private:
    SettingsSource m_settings;
    std::unique_ptr<PcmQueue> m_queue;
};

} // namespace mv
