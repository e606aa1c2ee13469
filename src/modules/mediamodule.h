#pragma once

// Sound and the camera, in a module of their own (libmorvique_media.so) loaded the first time a
// sound plays or a camera is prepared: the multimedia library with the sound server's client and
// its codecs (some twenty libraries) is not loaded by a start that does neither. This header is
// the whole interface; the module sees nothing of the program but Qt.

#include <functional>
#include <memory>

#include <QByteArray>
#include <QImage>
#include <QString>

class QWidget;

namespace mv {

// Plays sound files on the default audio output, one at a time. Lives on the GUI thread.
class MediaSoundFiles
{
public:
    virtual ~MediaSoundFiles() = default;
    // Stops what is playing and plays `path`.
    virtual void play(const QString &path) = 0;
    virtual bool isStopped() const = 0;
};

// Plays 16-bit PCM sounds one after the other on the default audio output, on a thread of its
// own. Without an audio device (or when it fails) sounds are dropped. The destructor stops what
// is playing, drops the rest and waits for the thread.
class MediaPcmOutput
{
public:
    virtual ~MediaPcmOutput() = default;
    // Returns at once.
    virtual void enqueue(int sampleRate, int channels, QByteArray samples) = 0;
    // Blocks until every queued sound has played or been dropped.
    virtual void waitUntilIdle() = 0;
};

// The system's cameras: preview, single frames, their own settings dialogs.
class MediaCamera
{
public:
    // Called on the GUI thread.
    struct Events
    {
        std::function<void(bool active)> activeChanged;
        std::function<void()> failed;
        std::function<void(int id, const QImage &frame)> captured;
        std::function<void(int id)> captureFailed;
    };
    virtual ~MediaCamera() = default;
    virtual bool available() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // A widget that shows a camera's picture, owned by `parent`.
    virtual QWidget *createPreview(QWidget *parent) = 0;
    // Where the picture goes: a widget createPreview() made, or null for none.
    virtual void setPreview(QWidget *preview) = 0;
    virtual int capture() = 0;
    // Whether a camera is open (its dialogs need one).
    virtual bool isOpen() const = 0;
    // "视频格式" and "视频调整" for the open camera; nothing without one.
    virtual void showFormatDialog(QWidget *parent) = 0;
    virtual void showSourceDialog(QWidget *parent) = 0;
};

class MediaModule
{
public:
    virtual ~MediaModule() = default;
    virtual std::unique_ptr<MediaSoundFiles> soundFiles() = 0;
    virtual std::unique_ptr<MediaPcmOutput> pcmOutput() = 0;
    virtual std::unique_ptr<MediaCamera> camera(MediaCamera::Events events) = 0;
};

// Raise with every change of this header: a module of another revision is not used.
inline constexpr int kMediaModuleRevision = 1;

} // namespace mv

// The module's one entry, `morvique_media_module`: its MediaModule, or null when `revision` is
// not its own.
using MorviqueMediaModuleEntry = mv::MediaModule *(*)(int revision);
