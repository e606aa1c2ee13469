#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QtEndian>

#include "devices/mediasoundplayer.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// A short mono 16-bit PCM WAV of silence.
void WriteSilence(const QString &path, int milliseconds)
{
    const quint32 rate = 22050;
    const quint32 dataSize = rate * 2 * static_cast<quint32>(milliseconds) / 1000;
    QByteArray wav;
    auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    u32(36 + dataSize);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(dataSize);
    wav.append(QByteArray(static_cast<qsizetype>(dataSize), '\0'));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(wav);
}

// Waits (bounded) until the player reports that it has stopped.
bool WaitUntilStopped(const SoundPlayer &player)
{
    QDeadlineTimer deadline(10000);
    while (!player.isStopped() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return player.isStopped();
}

TEST(MediaSoundPlayer, PlaysAFileToItsEnd)
{
    test::TestHome home;
    const QString wav = home.file(u"short.wav"_s);
    WriteSilence(wav, 200);
    MediaSoundPlayer player;
    EXPECT_TRUE(player.isStopped());
    player.play(wav);
    EXPECT_FALSE(player.isStopped());
    EXPECT_TRUE(WaitUntilStopped(player));
}

// A missing sound file must not leave the queue waiting for a player that never stops.
TEST(MediaSoundPlayer, AFileThatCannotBePlayedCountsAsStopped)
{
    test::TestHome home;
    MediaSoundPlayer player;
    player.play(home.file(u"missing.wav"_s));
    EXPECT_TRUE(WaitUntilStopped(player));
}

} // namespace
