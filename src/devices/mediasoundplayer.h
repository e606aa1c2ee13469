#pragma once

#include <memory>

#include "devices/soundqueue.h"

class QAudioOutput;
class QMediaPlayer;

namespace mv {

// Plays sound files through QtMultimedia on the default audio output. Lives on the GUI thread.
// The media player is made on the first play(), so a program that never plays a sound does not
// touch the audio system.
class MediaSoundPlayer : public SoundPlayer
{
public:
    MediaSoundPlayer();
    ~MediaSoundPlayer() override;
    MediaSoundPlayer(const MediaSoundPlayer &) = delete;
    MediaSoundPlayer &operator=(const MediaSoundPlayer &) = delete;

    void play(const QString &path) override;
    bool isStopped() const override;

private:
    // Declared in this order so that the player, which uses the output, goes first.
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
};

} // namespace mv
