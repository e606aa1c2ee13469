// Sound and the camera through Qt Multimedia (see modules/mediamodule.h).
#include <deque>
#include <optional>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QImageCapture>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrameFormat>
#include <QVideoWidget>
#include <QWaitCondition>

#include "modules/mediamodule.h"

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcMedia, "morvique.media")

// ---------------------------------------------------------------------------------------------
// Sound files

class SoundFiles final : public mv::MediaSoundFiles
{
public:
    ~SoundFiles() override
    {
        // The player uses the output: it goes first.
        m_player.reset();
        m_output.reset();
    }

    // Creates the output and the player on the first call only, so no audio objects exist until a
    // sound is played.
    void play(const QString &path) override
    {
        if (!m_player) {
            m_output = std::make_unique<QAudioOutput>();
            m_player = std::make_unique<QMediaPlayer>();
            m_player->setAudioOutput(m_output.get());
            // A file that cannot be played leaves the player "playing" with some backends, which
            // would hold up the queue behind it for good: count it as finished.
            QMediaPlayer *player = m_player.get();
            // Both handlers use the player as context, so they are disconnected when the player is
            // destroyed.
            QObject::connect(player, &QMediaPlayer::errorOccurred, player, [player] {
                player->stop();
            });
            QObject::connect(player,
                             &QMediaPlayer::mediaStatusChanged,
                             player,
                             [player](QMediaPlayer::MediaStatus status) {
                                 if (status == QMediaPlayer::InvalidMedia)
                                     player->stop();
                             });
        }
        // Stopping first means a new file cuts off the one playing rather than waiting for it.
        m_player->stop();
        m_player->setSource(QUrl::fromLocalFile(path));
        m_player->play();
    }

    bool isStopped() const override
    {
        // True before the first play, since no player exists yet.
        return !m_player || m_player->playbackState() == QMediaPlayer::StoppedState;
    }

private:
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
};

// ---------------------------------------------------------------------------------------------
// PCM sounds

struct Pcm
{
    int sampleRate = 0;
    int channels = 0;
    // Played as 16-bit samples at sampleRate with channels channels, as start() sets the format.
    QByteArray samples;
};

// Lives in the queue's thread: plays one sound at a time through a QAudioSink.
class PcmWorker : public QObject
{
public:
    // Called on the caller's thread before the sound is handed over.
    void expect()
    {
        // m_pending counts sounds handed over but not yet finished or dropped. Raising it here,
        // before the queued add runs, means waitUntilIdle called right after enqueue never sees
        // zero too early.
        QMutexLocker lock(&m_mutex);
        ++m_pending;
    }

    void add(Pcm sound)
    {
        // A sound already playing keeps playing; the new one waits its turn.
        m_waiting.push_back(std::move(sound));
        if (!m_sink)
            playNext();
    }

    // Stops and drops everything.
    void stop()
    {
        // The dropped sounds and the one playing are all taken off m_pending, so waitUntilIdle
        // returns.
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
        // Loops because a condition wait can wake without m_pending reaching zero. It blocks the
        // calling thread, and done runs only on the worker's thread, so it must not be called from
        // there.
        while (m_pending > 0)
            m_idle.wait(&m_mutex);
    }

private:
    // Runs when a sound ends, or when one is added to an idle worker: counts the finished sound,
    // then starts the next one that can start.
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
            // A sound that cannot start is counted done at once, so a missing or failing device
            // empties the queue instead of leaving waiters blocked.
            done(1);
        }
    }

    bool start(const Pcm &sound)
    {
        // Looked up for each sound, so a device plugged in later is used.
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull() || sound.samples.isEmpty())
            return false; // no sound card: silent
        QAudioFormat format;
        format.setSampleRate(sound.sampleRate);
        format.setChannelCount(sound.channels);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) {
            qCWarning(lcMedia) << "announcement: the audio device does not take" << format;
            return false;
        }
        // The buffer must outlive the sink that reads from it; finishCurrent drops both together.
        m_buffer = std::make_unique<QBuffer>();
        m_buffer->setData(sound.samples);
        m_buffer->open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(device, format);
        // Each started sound gets a new number; a state change queued for an earlier sink finds a
        // different m_generation and is ignored.
        const quint64 generation = ++m_generation;
        QObject::connect(
            m_sink.get(), &QAudioSink::stateChanged, this, [this, generation](QAudio::State s) {
                // Idle: the buffer has run out, the sound is over. Stopped: the device failed.
                if (s != QAudio::IdleState && s != QAudio::StoppedState)
                    return;
                // Queued, so that playNext does not destroy the sink while it is still emitting
                // stateChanged.
                QMetaObject::invokeMethod(
                    this,
                    [this, generation] {
                        if (m_sink && generation == m_generation)
                            playNext();
                    },
                    Qt::QueuedConnection);
            });
        m_sink->start(m_buffer.get());
        // A sink that reports an error straight after start is dropped, and the caller counts the
        // sound done.
        if (m_sink->error() != QAudio::NoError) {
            finishCurrent();
            return false;
        }
        return true;
    }

    void finishCurrent()
    {
        if (m_sink) {
            // Disconnected first, so the StoppedState from stop() does not queue another playNext.
            m_sink->disconnect(this);
            m_sink->stop();
            m_sink.reset();
        }
        // Released after the sink is gone, since the sink reads from it.
        m_buffer.reset();
    }

    void done(qsizetype n)
    {
        if (n == 0)
            return;
        QMutexLocker lock(&m_mutex);
        m_pending -= n;
        // Never left below zero; reaching zero wakes every waiter.
        if (m_pending <= 0) {
            m_pending = 0;
            m_idle.wakeAll();
        }
    }

    // The queue, sink, buffer and generation are touched only on the worker's thread; m_mutex
    // guards m_pending alone.
    std::deque<Pcm> m_waiting;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
    quint64 m_generation = 0;
    QMutex m_mutex;
    QWaitCondition m_idle;
    qsizetype m_pending = 0;
};

class PcmOutput final : public mv::MediaPcmOutput
{
public:
    // The worker has no parent, so it can be moved to the thread, which is started before any
    // sound is posted.
    PcmOutput()
        : m_thread(std::make_unique<QThread>())
        , m_worker(new PcmWorker)
    {
        m_thread->setObjectName(u"announcements"_s);
        m_worker->moveToThread(m_thread.get());
        m_thread->start();
    }

    ~PcmOutput() override
    {
        PcmWorker *worker = m_worker;
        // Runs stop on the worker's thread and waits for it, so nothing plays and no waiter stays
        // blocked when the thread quits. A blocking queued call made from the worker's own thread
        // would deadlock, so the output must be destroyed on another thread.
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

    void enqueue(int sampleRate, int channels, QByteArray samples) override
    {
        // Counted before posting; see PcmWorker::expect.
        m_worker->expect();
        PcmWorker *worker = m_worker;
        QMetaObject::invokeMethod(
            worker,
            [worker, s = Pcm{sampleRate, channels, std::move(samples)}]() mutable {
                worker->add(std::move(s));
            },
            Qt::QueuedConnection);
    }

    void waitUntilIdle() override
    {
        // Blocks until every enqueued sound has played, failed to start or been dropped.
        m_worker->waitUntilIdle();
    }

private:
    std::unique_ptr<QThread> m_thread;
    PcmWorker *m_worker = nullptr; // lives in m_thread
};

// ---------------------------------------------------------------------------------------------
// The camera

QString FormatText(const QCameraFormat &f)
{
    const QSize r = f.resolution();
    QString rate = QString::number(f.maxFrameRate(), 'f', 0);
    // Rates are compared after rounding, so 29.97 to 30 shows as 30, and 15 to 30 as 15-30.
    if (qRound(f.minFrameRate()) != qRound(f.maxFrameRate()))
        rate = QString::number(f.minFrameRate(), 'f', 0) + u'-' + rate;
    return u"%1 × %2    %3 帧/秒    %4"_s.arg(r.width())
        .arg(r.height())
        .arg(rate, QVideoFrameFormat::pixelFormatToString(f.pixelFormat()));
}

// "视频格式": the formats the camera offers; the chosen one is applied at once.
void FormatDialog(QCamera &camera, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(u"videoFormatDialog"_s);
    dialog.setWindowTitle(u"视频格式"_s);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(camera.cameraDevice().description(), &dialog));
    auto *list = new QListWidget(&dialog);
    list->setMinimumSize(360, 220);
    const QList<QCameraFormat> formats = camera.cameraDevice().videoFormats();
    // One row per format in the same order, so a row number indexes formats directly; the camera's
    // current format is preselected.
    for (const QCameraFormat &f : formats) {
        list->addItem(FormatText(f));
        if (f == camera.cameraFormat())
            list->setCurrentRow(list->count() - 1);
    }
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(u"确定"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // Applied only on OK with a row selected; Cancel leaves the camera as it was.
    if (dialog.exec() == QDialog::Accepted && list->currentRow() >= 0)
        camera.setCameraFormat(formats.at(list->currentRow()));
}

struct WhiteBalance
{
    QCamera::WhiteBalanceMode mode;
    const char16_t *caption;
};

// Captions for the white balance modes; only the modes the camera supports are offered.
const WhiteBalance kWhiteBalances[] = {
    {QCamera::WhiteBalanceAuto, u"自动"},
    {QCamera::WhiteBalanceSunlight, u"日光"},
    {QCamera::WhiteBalanceCloudy, u"阴天"},
    {QCamera::WhiteBalanceShade, u"阴影"},
    {QCamera::WhiteBalanceTungsten, u"白炽灯"},
    {QCamera::WhiteBalanceFluorescent, u"荧光灯"},
    {QCamera::WhiteBalanceFlash, u"闪光灯"},
    {QCamera::WhiteBalanceSunset, u"日落"},
};

// "视频调整": which camera is the source, and the picture settings it supports. Returns the
// device to switch to when another one was chosen.
std::optional<QCameraDevice> SourceDialog(QCamera &camera, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(u"videoSourceDialog"_s);
    dialog.setWindowTitle(u"视频调整"_s);
    auto *form = new QFormLayout(&dialog);

    auto *devices = new QComboBox(&dialog);
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    // Rows follow inputs, so the chosen index picks its device straight from inputs.
    for (const QCameraDevice &d : inputs) {
        devices->addItem(d.description());
        if (d == camera.cameraDevice())
            devices->setCurrentIndex(devices->count() - 1);
    }
    form->addRow(u"摄像头:"_s, devices);

    QSlider *exposure = nullptr;
    if (camera.supportedFeatures().testFlag(QCamera::Feature::ExposureCompensation)) {
        // In tenths of a stop, -2 to +2.
        exposure = new QSlider(Qt::Horizontal, &dialog);
        exposure->setRange(-20, 20);
        // The camera's compensation is in stops; 1.5 becomes slider value 15, and 15 is read back
        // as 1.5.
        exposure->setValue(qRound(camera.exposureCompensation() * 10));
        form->addRow(u"曝光补偿:"_s, exposure);
    }
    auto *balance = new QComboBox(&dialog);
    for (const WhiteBalance &w : kWhiteBalances) {
        if (!camera.isWhiteBalanceModeSupported(w.mode))
            continue;
        // The mode is kept as item data and read back on OK.
        balance->addItem(QString::fromUtf16(w.caption), int(w.mode));
        if (camera.whiteBalanceMode() == w.mode)
            balance->setCurrentIndex(balance->count() - 1);
    }
    // With a single supported mode there is nothing to choose, so the row is hidden and the mode
    // is not set on OK.
    if (balance->count() > 1)
        form->addRow(u"白平衡:"_s, balance);
    else
        balance->hide();
    QSlider *zoom = nullptr;
    if (camera.maximumZoomFactor() > camera.minimumZoomFactor()) {
        zoom = new QSlider(Qt::Horizontal, &dialog);
        // Zoom factors in tenths: a camera range of 1.0 to 4.0 becomes 10 to 40.
        zoom->setRange(qRound(camera.minimumZoomFactor() * 10),
                       qRound(camera.maximumZoomFactor() * 10));
        zoom->setValue(qRound(camera.zoomFactor() * 10));
        form->addRow(u"缩放:"_s, zoom);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(u"确定"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    dialog.setMinimumWidth(340);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;

    // The settings reach the camera that was shown in the dialog, and only after OK.
    if (exposure)
        camera.setExposureCompensation(float(exposure->value()) / 10.0f);
    if (balance->count() > 1)
        camera.setWhiteBalanceMode(QCamera::WhiteBalanceMode(balance->currentData().toInt()));
    if (zoom)
        camera.setZoomFactor(float(zoom->value()) / 10.0f);
    const int chosen = devices->currentIndex();
    // Choosing the camera already in use returns nothing, so the caller does not reopen it.
    if (chosen >= 0 && inputs.at(chosen) != camera.cameraDevice())
        return inputs.at(chosen);
    return std::nullopt;
}

class Camera final : public mv::MediaCamera
{
public:
    explicit Camera(Events events)
        : m_events(std::move(events))
    {}

    // Detaches everything from the session before the members are destroyed, so it holds no
    // pointer to a freed camera, capture or widget.
    ~Camera() override
    {
        stop();
        if (m_session) {
            m_session->setCamera(nullptr);
            m_session->setImageCapture(nullptr);
            m_session->setVideoOutput(nullptr);
        }
    }

    bool available() const override
    {
        return !QMediaDevices::videoInputs().isEmpty();
    }

    void start() override
    {
        // An existing camera is restarted as it is; otherwise the first video input is opened.
        if (m_camera) {
            m_camera->start();
            return;
        }
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (inputs.isEmpty()) {
            // Having no camera at all is reported as a failure.
            m_events.failed();
            return;
        }
        open(inputs.first());
    }

    void stop() override
    {
        // The QCamera stays, so isOpen remains true and start resumes it.
        if (m_camera)
            m_camera->stop();
    }

    bool isActive() const override
    {
        return m_camera && m_camera->isActive();
    }

    QWidget *createPreview(QWidget *parent) override
    {
        // The widget shows nothing until it is passed to setPreview.
        auto *video = new QVideoWidget(parent);
        video->setAspectRatioMode(Qt::KeepAspectRatio);
        return video;
    }

    void setPreview(QWidget *preview) override
    {
        // The session is made with the first camera: until then the output is only remembered.
        m_output = qobject_cast<QVideoWidget *>(preview);
        if (m_session)
            m_session->setVideoOutput(m_output.data());
    }

    int capture() override
    {
        // Returns -1 when no photo can be taken now; otherwise returns the id that the captured or
        // captureFailed event will carry.
        if (!isActive() || !m_imageCapture || !m_imageCapture->isReadyForCapture())
            return -1;
        return m_imageCapture->capture();
    }

    bool isOpen() const override
    {
        return m_camera != nullptr;
    }

    void showFormatDialog(QWidget *parent) override
    {
        if (m_camera)
            FormatDialog(*m_camera, parent);
    }

    void showSourceDialog(QWidget *parent) override
    {
        if (!m_camera)
            return;
        if (const std::optional<QCameraDevice> other = SourceDialog(*m_camera, parent)) {
            // The old camera is stopped and destroyed before the chosen one is opened in the same
            // session.
            stop();
            m_camera.reset();
            open(*other);
        }
    }

private:
    void open(const QCameraDevice &device)
    {
        if (!m_session) {
            // Made on first use: a program that never takes a photo never touches the cameras.
            m_session = std::make_unique<QMediaCaptureSession>();
            // The capture and its two connections are made once and kept across camera switches.
            m_imageCapture = std::make_unique<QImageCapture>();
            m_session->setImageCapture(m_imageCapture.get());
            if (m_output)
                m_session->setVideoOutput(m_output.data());
            QObject::connect(m_imageCapture.get(),
                             &QImageCapture::imageCaptured,
                             m_imageCapture.get(),
                             [this](int id, const QImage &frame) {
                                 // The handlers capture this; their context is the capture object
                                 // this Camera owns, so they cannot run after the Camera is gone.
                                 m_events.captured(id, frame);
                             });
            QObject::connect(m_imageCapture.get(),
                             &QImageCapture::errorOccurred,
                             m_imageCapture.get(),
                             [this](int id, QImageCapture::Error, const QString &) {
                                 m_events.captureFailed(id);
                             });
        }
        m_camera = std::make_unique<QCamera>(device);
        // Connected per camera, with the camera as context, so the connections vanish when a
        // switch destroys it.
        QObject::connect(m_camera.get(), &QCamera::activeChanged, m_camera.get(), [this](bool a) {
            m_events.activeChanged(a);
        });
        QObject::connect(m_camera.get(),
                         &QCamera::errorOccurred,
                         m_camera.get(),
                         [this](QCamera::Error, const QString &) {
                             m_events.failed();
                         });
        m_session->setCamera(m_camera.get());
        // Started as soon as it is attached, so the preview and capture follow once the camera
        // becomes active.
        m_camera->start();
    }

    Events m_events;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QImageCapture> m_imageCapture;
    std::unique_ptr<QCamera> m_camera;
    QPointer<QVideoWidget> m_output;
};

// ---------------------------------------------------------------------------------------------

class Media final : public mv::MediaModule
{
public:
    // Each call makes a new object owned by the caller; nothing is shared between them.
    std::unique_ptr<mv::MediaSoundFiles> soundFiles() override
    {
        return std::make_unique<SoundFiles>();
    }
    std::unique_ptr<mv::MediaPcmOutput> pcmOutput() override
    {
        return std::make_unique<PcmOutput>();
    }
    std::unique_ptr<mv::MediaCamera> camera(mv::MediaCamera::Events events) override
    {
        return std::make_unique<Camera>(std::move(events));
    }
};

} // namespace

extern "C" Q_DECL_EXPORT mv::MediaModule *morvique_media_module(int revision)
{
    // One module object per process; a caller of another revision gets null.
    static Media media;
    return revision == mv::kMediaModuleRevision ? &media : nullptr;
}
