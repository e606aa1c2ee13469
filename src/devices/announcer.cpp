#include "devices/announcer.h"

#include <deque>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <QtEndian>

#include "core/text/speech.h"
#include "devices/deviceerror.h"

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
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        fail();
    Pcm pcm;
    bool haveFormat = false;
    qsizetype at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        const qsizetype body = at + 8;
        if (size > static_cast<quint64>(file.size() - body))
            fail();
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
            if (!haveFormat)
                fail();
            pcm.samples = file.mid(body, size);
            return pcm;
        }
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
            pauses << parts.size();
            parts << QByteArray();
            continue;
        }
        const QString name = SyllableResource(s, male);
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            throw DeviceError(u"缺少语音录音 "_s + name);
        const Pcm pcm = ReadWave(f.readAll());
        if (out.sampleRate == 0) {
            out.sampleRate = pcm.sampleRate;
            out.channels = pcm.channels;
        } else if (pcm.sampleRate != out.sampleRate || pcm.channels != out.channels) {
            throw DeviceError(u"语音录音格式不一致 "_s + name);
        }
        parts << pcm.samples;
    }
    const qsizetype pauseBytes =
        static_cast<qsizetype>(out.sampleRate) * out.channels * 2 * kAnnouncementPauseMs / 1000;
    for (qsizetype i : pauses)
        parts[i] = QByteArray(pauseBytes, '\0');
    for (const QByteArray &p : parts)
        out.samples += p;
    return out;
}

// ---------------------------------------------------------------------------------------------

// Lives in the queue's thread: plays one sound at a time through a QAudioSink.
class AudioPcmQueue::Worker : public QObject
{
public:
    // Called on the caller's thread before the sound is handed over.
    void expect()
    {
        QMutexLocker lock(&m_mutex);
        ++m_pending;
    }

    void add(Pcm sound)
    {
        m_waiting.push_back(std::move(sound));
        if (!m_sink)
            playNext();
    }

    // Stops and drops everything.
    void stop()
    {
        const qsizetype dropped = static_cast<qsizetype>(m_waiting.size());
        m_waiting.clear();
        if (m_sink) {
            finishCurrent();
            done(1);
        }
        done(dropped);
    }

    void waitUntilIdle()
    {
        QMutexLocker lock(&m_mutex);
        while (m_pending > 0)
            m_idle.wait(&m_mutex);
    }

private:
    void playNext()
    {
        if (m_sink) {
            finishCurrent();
            done(1);
        }
        while (!m_waiting.empty()) {
            Pcm sound = std::move(m_waiting.front());
            m_waiting.pop_front();
            if (start(sound))
                return;
            done(1);
        }
    }

    bool start(const Pcm &sound)
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull() || sound.samples.isEmpty())
            return false; // no sound card: silent
        QAudioFormat format;
        format.setSampleRate(sound.sampleRate);
        format.setChannelCount(sound.channels);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) {
            qCWarning(lcDevices) << "announcement: the audio device does not take" << format;
            return false;
        }
        m_buffer = std::make_unique<QBuffer>();
        m_buffer->setData(sound.samples);
        m_buffer->open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(device, format);
        const quint64 generation = ++m_generation;
        QObject::connect(
            m_sink.get(), &QAudioSink::stateChanged, this, [this, generation](QAudio::State s) {
                // Idle: the buffer has run out, the sound is over. Stopped: the device failed.
                if (s != QAudio::IdleState && s != QAudio::StoppedState)
                    return;
                QMetaObject::invokeMethod(
                    this,
                    [this, generation] {
                        if (m_sink && generation == m_generation)
                            playNext();
                    },
                    Qt::QueuedConnection);
            });
        m_sink->start(m_buffer.get());
        if (m_sink->error() != QAudio::NoError) {
            finishCurrent();
            return false;
        }
        return true;
    }

    void finishCurrent()
    {
        if (m_sink) {
            m_sink->disconnect(this);
            m_sink->stop();
            m_sink.reset();
        }
        m_buffer.reset();
    }

    void done(qsizetype n)
    {
        if (n == 0)
            return;
        QMutexLocker lock(&m_mutex);
        m_pending -= n;
        if (m_pending <= 0) {
            m_pending = 0;
            m_idle.wakeAll();
        }
    }

    std::deque<Pcm> m_waiting;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
    quint64 m_generation = 0;
    QMutex m_mutex;
    QWaitCondition m_idle;
    qsizetype m_pending = 0;
};

AudioPcmQueue::AudioPcmQueue()
    : m_thread(std::make_unique<QThread>())
    , m_worker(new Worker)
{
    m_thread->setObjectName(u"announcements"_s);
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
}

AudioPcmQueue::~AudioPcmQueue()
{
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->stop();
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_worker; // its thread has ended: nothing else touches it
}

void AudioPcmQueue::enqueue(Pcm sound)
{
    m_worker->expect();
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker, s = std::move(sound)]() mutable {
            worker->add(std::move(s));
        },
        Qt::QueuedConnection);
}

void AudioPcmQueue::waitUntilIdle()
{
    m_worker->waitUntilIdle();
}

// ---------------------------------------------------------------------------------------------

VoiceAnnouncer::VoiceAnnouncer(SettingsSource settings, std::unique_ptr<PcmQueue> queue)
    : m_settings(std::move(settings))
    , m_queue(std::move(queue))
{}

void VoiceAnnouncer::announce(const QString &tendered, const QString &change)
{
    const Settings s = m_settings();
    if (!s.enabled)
        return;
    try {
        m_queue->enqueue(
            AssembleAnnouncement(AnnouncementSyllables(tendered, change, s.decimals), s.male));
    } catch (const Error &e) {
        // The sale is posted; a missing recording only costs the spoken amounts.
        qCWarning(lcDevices).noquote() << u"announcement:"_s << e.message();
    }
}

} // namespace mv
