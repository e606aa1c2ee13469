#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "devices/camera.h"

namespace mv::test {

// A camera that is always there (unless told otherwise) and answers every capture, a moment
// later as a real one does, with the same picture.
class FakeCamera : public Camera
{
public:
    explicit FakeCamera(QImage frame = {})
        : m_frame(std::move(frame))
    {
        if (m_frame.isNull()) {
            m_frame = QImage(800, 600, QImage::Format_RGB32);
            m_frame.fill(QColor(40, 120, 200));
        }
    }
    bool present = true; // whether the system offers a camera
    bool opens = true;   // whether start() succeeds
    int starts = 0;
    QWidget *output = nullptr;

    bool available() const override
    {
        return present;
    }
    void start() override
    {
        ++starts;
        if (!opens) {
            emit failed();
            return;
        }
        m_active = true;
        emit activeChanged(true);
    }
    void stop() override
    {
        if (m_active) {
            m_active = false;
            emit activeChanged(false);
        }
    }
    bool isActive() const override
    {
        return m_active;
    }
    QWidget *createPreview(QWidget *parent) override
    {
        return new QWidget(parent);
    }
    void setPreview(QWidget *preview) override
    {
        output = preview;
    }
    int capture() override
    {
        if (!m_active)
            return -1;
        const int id = ++m_lastId;
        QTimer::singleShot(0, this, [this, id] {
            emit captured(id, m_frame);
        });
        return id;
    }
    bool isOpen() const override
    {
        return false;
    }
    void showFormatDialog(QWidget *) override {}
    void showSourceDialog(QWidget *) override {}

private:
    QImage m_frame;
    bool m_active = false;
    int m_lastId = 0;
};

} // namespace mv::test
