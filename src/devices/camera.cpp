#include "devices/camera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>

namespace mv {

MultimediaCamera::MultimediaCamera() = default;

MultimediaCamera::~MultimediaCamera()
{
    stop();
    if (m_session) {
        m_session->setCamera(nullptr);
        m_session->setImageCapture(nullptr);
        m_session->setVideoOutput(nullptr);
    }
}

bool MultimediaCamera::available() const
{
    return !QMediaDevices::videoInputs().isEmpty();
}

void MultimediaCamera::start()
{
    if (m_camera) {
        m_camera->start();
        return;
    }
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty()) {
        emit failed();
        return;
    }
    open(inputs.first());
}

void MultimediaCamera::choose(const QCameraDevice &device)
{
    stop();
    m_camera.reset();
    open(device);
}

void MultimediaCamera::open(const QCameraDevice &device)
{
    if (!m_session) {
        // Made on first use: a program that never takes a photo never touches the cameras.
        m_session = std::make_unique<QMediaCaptureSession>();
        m_imageCapture = std::make_unique<QImageCapture>();
        m_session->setImageCapture(m_imageCapture.get());
        if (m_output)
            m_session->setVideoOutput(m_output.data());
        connect(m_imageCapture.get(), &QImageCapture::imageCaptured, this, &Camera::captured);
        connect(m_imageCapture.get(),
                &QImageCapture::errorOccurred,
                this,
                [this](int id, QImageCapture::Error, const QString &) {
                    emit captureFailed(id);
                });
    }
    m_camera = std::make_unique<QCamera>(device);
    connect(m_camera.get(), &QCamera::activeChanged, this, &Camera::activeChanged);
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &) {
        emit failed();
    });
    m_session->setCamera(m_camera.get());
    m_camera->start();
}

void MultimediaCamera::stop()
{
    if (m_camera)
        m_camera->stop();
}

bool MultimediaCamera::isActive() const
{
    return m_camera && m_camera->isActive();
}

void MultimediaCamera::setVideoOutput(QObject *output)
{
    // The session is made with the first camera: until then the output is only remembered.
    m_output = output;
    if (m_session)
        m_session->setVideoOutput(output);
}

int MultimediaCamera::capture()
{
    if (!isActive() || !m_imageCapture || !m_imageCapture->isReadyForCapture())
        return -1;
    return m_imageCapture->capture();
}

QCamera *MultimediaCamera::device()
{
    return m_camera.get();
}

} // namespace mv
