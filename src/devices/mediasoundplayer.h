#pragma once

#include <memory>

#include "devices/soundqueue.h"

namespace mv {

class MediaSoundFiles;

// Plays sound files on the default audio output through the media module. Lives on the GUI
// thread. The module and its player are made on the first play(), so a program that never plays
// a sound does not load the audio system; without the module nothing plays.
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
    std::unique_ptr<MediaSoundFiles> m_files;
};

} // namespace mv
