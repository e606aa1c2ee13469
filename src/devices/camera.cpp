/*
 * Connects the Camera interface to the media module's camera. media() asks for the module's camera
 * once and routes its callbacks to this object's signals. Calls that may open the camera go
 * through media(). Stop, state queries, capture and the dialogs act only on a camera that already
 * exists, so they never load the module.
 */
#include "devices/camera.h"

#include "devices/media.h"
#include "modules/mediamodule.h"

namespace mv {

MultimediaCamera::MultimediaCamera() = default;

MultimediaCamera::~MultimediaCamera() = default;

MediaCamera *MultimediaCamera::media() const
{
    // The module is asked only once. If it is absent, m_media stays null and is never retried.
    if (!m_tried) {
        m_tried = true;
        if (MediaModule *module = Media()) {
            // media() is const, but the callbacks emit signals from this object. They capture a
            // raw pointer, and the camera holding them is owned through m_media, so it is
            // destroyed with this object.
            auto *self = const_cast<MultimediaCamera *>(this);
            MediaCamera::Events events;
            events.activeChanged = [self](bool active) {
                emit self->activeChanged(active);
            };
            events.failed = [self] {
                emit self->failed();
            };
            events.captured = [self](int id, const QImage &frame) {
                emit self->captured(id, frame);
            };
            events.captureFailed = [self](int id) {
                emit self->captureFailed(id);
            };
            m_media = module->camera(std::move(events));
        }
    }
    return m_media.get();
}

bool MultimediaCamera::available() const
{
    MediaCamera *m = media();
    return m && m->available();
}

void MultimediaCamera::start()
{
    // Without a camera, failed() is emitted at once, so watchers see the same outcome an opening
    // failure would give.
    if (MediaCamera *m = media())
        m->start();
    else
        emit failed();
}

void MultimediaCamera::stop()
{
    // Nothing was opened when the module was never asked for.
    if (m_media)
        m_media->stop();
}

bool MultimediaCamera::isActive() const
{
    return m_media && m_media->isActive();
}

QWidget *MultimediaCamera::createPreview(QWidget *parent)
{
    MediaCamera *m = media();
    return m ? m->createPreview(parent) : nullptr;
}

void MultimediaCamera::setPreview(QWidget *preview)
{
    // A null preview goes only to an existing camera, so detaching the preview never loads the
    // module.
    if (MediaCamera *m = preview ? media() : m_media.get())
        m->setPreview(preview);
}

int MultimediaCamera::capture()
{
    // If no camera was ever made, no frame can be taken, and this returns -1.
    return m_media ? m_media->capture() : -1;
}

bool MultimediaCamera::isOpen() const
{
    return m_media && m_media->isOpen();
}

void MultimediaCamera::showFormatDialog(QWidget *parent)
{
    if (m_media)
        m_media->showFormatDialog(parent);
}

void MultimediaCamera::showSourceDialog(QWidget *parent)
{
    if (m_media)
        m_media->showSourceDialog(parent);
}

} // namespace mv
