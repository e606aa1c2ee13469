#include "devices/mediasoundplayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace mv {

MediaSoundPlayer::MediaSoundPlayer() = default;

MediaSoundPlayer::~MediaSoundPlayer() = default;

void MediaSoundPlayer::play(const QString &path)
{
    if (!m_player) {
        m_output = std::make_unique<QAudioOutput>();
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(m_output.get());
        // A file that cannot be played leaves the player "playing" with some backends, which
        // would hold up the queue behind it for good: count it as finished.
        QMediaPlayer *player = m_player.get();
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
    m_player->stop();
    m_player->setSource(QUrl::fromLocalFile(path));
    m_player->play();
}

bool MediaSoundPlayer::isStopped() const
{
    return !m_player || m_player->playbackState() == QMediaPlayer::StoppedState;
}

} // namespace mv
