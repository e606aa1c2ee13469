/*
 * Passes play and isStopped on to a sound-files object that the media module makes on the first
 * play. Without the module, play does nothing and isStopped stays true.
 */
#include "devices/mediasoundplayer.h"

#include "devices/media.h"
#include "modules/mediamodule.h"

namespace mv {

MediaSoundPlayer::MediaSoundPlayer() = default;

MediaSoundPlayer::~MediaSoundPlayer() = default;

void MediaSoundPlayer::play(const QString &path)
{
    if (!m_files) {
        MediaModule *media = Media();
        if (!media)
            return;
        m_files = media->soundFiles();
    }
    m_files->play(path);
}

bool MediaSoundPlayer::isStopped() const
{
    return !m_files || m_files->isStopped();
}

} // namespace mv
