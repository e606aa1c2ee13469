#pragma once

#include <memory>

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QCamera;
class QCameraDevice;
class QImageCapture;
class QMediaCaptureSession;

namespace mv {

// The webcam of the photo panels (member and item pictures): preview, single frames. The
// program owns one; a panel borrows it while it is shown.
class Camera : public QObject
{
    Q_OBJECT
public:
    // Whether the system offers any camera at all.
    virtual bool available() const = 0;
    // Opens the chosen camera (the first one until another is chosen). Asynchronous: watch
    // activeChanged() and failed().
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // Where the preview goes (a QVideoWidget or a QVideoSink); null for none.
    virtual void setVideoOutput(QObject *output) = 0;
    // Takes one frame: an id, answered later by captured() or captureFailed(); -1 when no frame
    // can be taken now.
    virtual int capture() = 0;
    // The camera itself, for its format and picture settings; null when there is none open
    // (or for a camera that is no QtMultimedia one).
    virtual QCamera *device() = 0;
    // Switches to another of the system's cameras and starts it.
    virtual void choose(const QCameraDevice &device) = 0;

signals:
    void activeChanged(bool active);
    // The camera could not be opened or stopped working.
    void failed();
    void captured(int id, const QImage &frame);
    void captureFailed(int id);
};

// The system's cameras through QtMultimedia (QCamera, QImageCapture).
class MultimediaCamera : public Camera
{
    Q_OBJECT
public:
    MultimediaCamera();
    ~MultimediaCamera() override;

    bool available() const override;
    void start() override;
    void stop() override;
    bool isActive() const override;
    void setVideoOutput(QObject *output) override;
    int capture() override;
    QCamera *device() override;
    void choose(const QCameraDevice &device) override;

private:
    void open(const QCameraDevice &device);
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QImageCapture> m_imageCapture;
    std::unique_ptr<QCamera> m_camera;
    QPointer<QObject> m_output;
};

} // namespace mv
