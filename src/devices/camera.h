#pragma once

#include <memory>

#include <QImage>
#include <QObject>

class QWidget;

namespace mv {

class MediaCamera;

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
    // A widget that shows the camera's picture, owned by `parent`; null when none can be made.
    virtual QWidget *createPreview(QWidget *parent) = 0;
    // Where the picture goes: a widget createPreview() made, or null for none.
    virtual void setPreview(QWidget *preview) = 0;
    // Takes one frame: an id, answered later by captured() or captureFailed(); -1 when no frame
    // can be taken now.
    virtual int capture() = 0;
    // Whether a camera is open: its own dialogs need one.
    virtual bool isOpen() const = 0;
    // "视频格式": the formats the open camera offers; the chosen one is applied at once.
    virtual void showFormatDialog(QWidget *parent) = 0;
    // "视频调整": which camera is the source, and the picture settings it supports; another
    // camera chosen there is opened at once.
    virtual void showSourceDialog(QWidget *parent) = 0;

signals:
    void activeChanged(bool active);
    // The camera could not be opened or stopped working.
    void failed();
    void captured(int id, const QImage &frame);
    void captureFailed(int id);
};

// The system's cameras through the media module, loaded when a camera is first asked for.
// Without the module there is no camera.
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
    QWidget *createPreview(QWidget *parent) override;
    void setPreview(QWidget *preview) override;
    int capture() override;
    bool isOpen() const override;
    void showFormatDialog(QWidget *parent) override;
    void showSourceDialog(QWidget *parent) override;

private:
    // The module's camera, made at the first call that needs it; null without the module.
    MediaCamera *media() const;
    mutable std::unique_ptr<MediaCamera> m_media;
    mutable bool m_tried = false;
};

} // namespace mv
