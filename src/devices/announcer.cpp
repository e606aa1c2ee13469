/*
 * Builds and plays the spoken announcement after a sale. ReadWave takes the samples out of each
 * syllable's WAVE recording, and AssembleAnnouncement joins them with silent pauses into one Pcm.
 * VoiceAnnouncer reads its settings on each call, builds the syllables, and hands the sound to a
 * PcmQueue. AudioPcmQueue passes the sound to the media module's output, which it opens at the
 * first sound.
 */
#include "devices/announcer.h"

#include <QDebug>
#include <QFile>
#include <QLoggingCategory>
#include <QtEndian>

#include "core/text/speech.h"
#include "devices/deviceerror.h"
#include "devices/media.h"
#include "modules/mediamodule.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

Q_LOGGING_CATEGORY(lcDevices, "morvique.devices")

} // namespace

Pcm ReadWave(const QByteArray &file)
{
    const auto fail = [] {
        throw DeviceError(u"不是可用的 WAVE 录音"_s);
    };
    // The 12-byte header is "RIFF", a size, then "WAVE", so chunks start at offset 12.
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        fail();
    Pcm pcm;
    bool haveFormat = false;
    qsizetype at = 12;
    // Each chunk needs an 8-byte id and size. A tail shorter than that ends the scan, and the file
    // is refused.
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        const qsizetype body = at + 8;
        // The size is compared in 64 bits against the bytes left, so a chunk claiming more than
        // the file holds is refused rather than read past the end.
        if (size > static_cast<quint64>(file.size() - body))
            fail();
        // Format 1 is integer PCM. Channels sit at offset 2, the rate at 4 and the bits per sample
        // at 14. A fmt chunk shorter than 16 bytes is skipped.
        if (id == "fmt " && size >= 16) {
            const char *f = file.constData() + body;
            const quint16 format = qFromLittleEndian<quint16>(f);
            pcm.channels = qFromLittleEndian<quint16>(f + 2);
            pcm.sampleRate = static_cast<int>(qFromLittleEndian<quint32>(f + 4));
            const quint16 bits = qFromLittleEndian<quint16>(f + 14);
            if (format != 1 || bits != 16 || pcm.channels < 1 || pcm.sampleRate < 1)
                fail();
            haveFormat = true;
        } else if (id == "data") {
            // Samples that come before any format cannot be interpreted, so they are refused.
            if (!haveFormat)
                fail();
            pcm.samples = file.mid(body, size);
            return pcm;
        }
        // An odd size skips one padding byte, so a 7-byte chunk advances 16 bytes in all.
        at = body + size + (size & 1); // chunks are padded to even sizes
    }
    fail();
    return pcm;
}

Pcm AssembleAnnouncement(const QStringList &syllables, bool male)
{
    Pcm out;
    QList<QByteArray> parts;
    // The pauses need the format, which the first recording gives.
    QList<qsizetype> pauses;
    for (const QString &s : syllables) {
        if (s.isEmpty()) {
            // Pause slots are remembered by index and filled after the loop, once a recording has
            // given the rate and channels.
            pauses << parts.size();
            parts << QByteArray();
            continue;
        }
        const QString name = SyllableResource(s, male);
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            throw DeviceError(u"缺少语音录音 "_s + name);
        const Pcm pcm = ReadWave(f.readAll());
        // The first recording sets the format, and every later one must match it.
        if (out.sampleRate == 0) {
            out.sampleRate = pcm.sampleRate;
            out.channels = pcm.channels;
        } else if (pcm.sampleRate != out.sampleRate || pcm.channels != out.channels) {
            throw DeviceError(u"语音录音格式不一致 "_s + name);
        }
        parts << pcm.samples;
    }
    // At 16000 Hz mono a pause is 16000 × 1 × 2 × 100 / 1000 = 3200 bytes. With only empty entries
    // the rate stays 0, and the pauses are empty.
    const qsizetype pauseBytes =
        static_cast<qsizetype>(out.sampleRate) * out.channels * 2 * kAnnouncementPauseMs / 1000;
    for (qsizetype i : pauses)
        parts[i] = QByteArray(pauseBytes, '\0');
    for (const QByteArray &p : parts)
        out.samples += p;
    return out;
}

// ---------------------------------------------------------------------------------------------

AudioPcmQueue::AudioPcmQueue() = default;

AudioPcmQueue::~AudioPcmQueue() = default;

void AudioPcmQueue::enqueue(Pcm sound)
{
    // The output is opened on the first sound. Without the module the sound is dropped, and the
    // next call asks again.
    if (!m_output) {
        MediaModule *media = Media();
        if (!media)
            return;
        m_output = media->pcmOutput();
    }
    m_output->enqueue(sound.sampleRate, sound.channels, std::move(sound.samples));
}

void AudioPcmQueue::waitUntilIdle()
{
    // When no output was ever opened, nothing was queued, and this returns at once.
    if (m_output)
        m_output->waitUntilIdle();
}

// ---------------------------------------------------------------------------------------------

VoiceAnnouncer::VoiceAnnouncer(SettingsSource settings, std::unique_ptr<PcmQueue> queue)
    : m_settings(std::move(settings))
    , m_queue(std::move(queue))
{}

void VoiceAnnouncer::announce(const QString &tendered, const QString &change)
{
    // The settings are read on each call, so a change applies to the next announcement.
    const Settings s = m_settings();
    if (!s.enabled)
        return;
    // An Error from building or queuing the sound is logged, not passed on.
    try {
        m_queue->enqueue(
            AssembleAnnouncement(AnnouncementSyllables(tendered, change, s.decimals), s.male));
    } catch (const Error &e) {
        // The sale is posted; a missing recording only costs the spoken amounts.
        qCWarning(lcDevices).noquote() << u"announcement:"_s << e.message();
    }
}

} // namespace mv
