/*
 * Tests the voice announcer: that the recordings are present and share one format, that syllables
 * are joined into one PCM sound, that ReadWave refuses input it cannot play, that VoiceAnnouncer
 * follows its settings, and that the audio queue can be shut down. Recordings come from
 * SyllableResource and are decoded by ReadWave. A RecordingQueue stands in for audio output, so
 * what the announcer enqueues can be compared byte for byte with AssembleAnnouncement's result.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/text/speech.h"
#include "devices/announcer.h"
#include "devices/deviceerror.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Decoded sample bytes of one syllable in one voice; a file that fails to open is reported but the
// test goes on.
QByteArray Samples(const QString &syllable, bool male)
{
    QFile f(SyllableResource(syllable, male));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return ReadWave(f.readAll()).samples;
}

TEST(Announcer, EveryRecordingIsThereInOneFormatForBothVoices)
{
    const QStringList names = {u"BAI"_s,  u"EIGHT"_s, u"FEN"_s,  u"FIVE"_s, u"FOUR"_s, u"FU"_s,
                               u"JIAO"_s, u"LING"_s,  u"NINE"_s, u"ONE"_s,  u"QFK"_s,  u"QIAN"_s,
                               u"QSD"_s,  u"SEVEN"_s, u"SHI"_s,  u"SIX"_s,  u"SN"_s,   u"THREE"_s,
                               u"TWO"_s,  u"WAN"_s,   u"WNFW"_s, u"XX"_s,   u"YI"_s,   u"YUAN"_s,
                               u"ZHEN"_s, u"ZL"_s,    u"ZN"_s,   u"ZTFW"_s};
    // 28 names times two voices is 56 recordings; this check fails if the list loses or gains a
    // name.
    ASSERT_EQ(names.size() * 2, 56);
    for (bool male : {false, true}) {
        for (const QString &n : names) {
            QFile f(SyllableResource(n, male));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            const Pcm pcm = ReadWave(f.readAll());
            EXPECT_EQ(pcm.sampleRate, 22050) << n.toStdString();
            EXPECT_EQ(pcm.channels, 1);
            // 2000 bytes of 16-bit mono at 22050 Hz is 1000 samples, about 45 ms.
            EXPECT_GT(pcm.samples.size(), 2000) << n.toStdString(); // a real recording
        }
    }
    // The two voices are different recordings.
    EXPECT_NE(Samples(u"SN"_s, false), Samples(u"SN"_s, true));
}

TEST(Announcer, AnAnnouncementIsOneSoundWithPauses)
{
    // 22050 samples per second × 2 bytes × 0.1 s = 4410 bytes of silence.
    const int pause = 22050 * 2 / 10; // 100 ms of 16-bit mono
    for (bool male : {false, true}) {
        // The empty string between SN and ONE marks the pause; ONE and YUAN, with nothing between
        // them, are joined with no gap.
        const Pcm pcm = AssembleAnnouncement({u"SN"_s, QString(), u"ONE"_s, u"YUAN"_s}, male);
        const QByteArray sn = Samples(u"SN"_s, male);
        const QByteArray one = Samples(u"ONE"_s, male);
        const QByteArray yuan = Samples(u"YUAN"_s, male);
        EXPECT_EQ(pcm.sampleRate, 22050);
        EXPECT_EQ(pcm.samples, sn + QByteArray(pause, '\0') + one + yuan);
    }
    // A syllable with no recording throws rather than being skipped.
    EXPECT_THROW(AssembleAnnouncement({u"NOSUCH"_s}, false), DeviceError);
}

TEST(Announcer, ReadWaveRefusesWhatItCannotPlay)
{
    EXPECT_THROW(ReadWave("not a wave file"_ba), DeviceError);
    QFile f(SyllableResource(u"ONE"_s, false));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray wave = f.readAll();
    EXPECT_THROW(ReadWave(wave.left(40)), DeviceError); // cut off inside the chunks
    // In a canonical WAV header, byte 34 is the low byte of bits-per-sample.
    wave[34] = 8;                                       // 8-bit samples
    EXPECT_THROW(ReadWave(wave), DeviceError);
}

// Appends each enqueued sound to a list owned by the test.
class RecordingQueue : public PcmQueue
{
public:
    QList<Pcm> *sounds;
    explicit RecordingQueue(QList<Pcm> *s)
        : sounds(s)
    {}
    void enqueue(Pcm sound) override
    {
        sounds->append(std::move(sound));
    }
};

TEST(Announcer, SpeaksTenderedAndChangeInTheChosenVoiceOrNothingWhenOff)
{
    VoiceAnnouncer::Settings settings;
    QList<Pcm> queued;
    // The settings lambda captures by reference, so each announce sees the current value of
    // settings.
    VoiceAnnouncer announcer(
        [&] {
            return settings;
        },
        std::make_unique<RecordingQueue>(&queued));

    settings.enabled = false;
    announcer.announce(u"50"_s, u"9.50"_s);
    EXPECT_TRUE(queued.isEmpty());

    // As the expectations below show, the second field is the voice passed as
    // AssembleAnnouncement's male flag, and the third goes to AnnouncementSyllables.
    settings = {true, true, 1};
    announcer.announce(u"50"_s, u"9.50"_s);
    settings = {true, false, 2};
    announcer.announce(u"12.34"_s, u"0"_s);
    ASSERT_EQ(queued.size(), 2);
    EXPECT_EQ(queued[0].samples,
              AssembleAnnouncement(AnnouncementSyllables(u"50"_s, u"9.50"_s, 1), true).samples);
    EXPECT_EQ(queued[1].samples,
              AssembleAnnouncement(AnnouncementSyllables(u"12.34"_s, u"0"_s, 2), false).samples);
}

TEST(Announcer, TheAudioQueueNeverHoldsUpItsOwner)
{
    const Pcm sound = AssembleAnnouncement({u"SN"_s, u"ZN"_s}, false);
    {
        // Leaving this scope destroys the queue after it has gone idle.
        AudioPcmQueue queue;
        queue.enqueue(sound);
        queue.enqueue(sound);
        // Played on a sound card, or dropped without one: either way the queue empties.
        queue.waitUntilIdle();
    }
    // Destroyed with sounds still queued: stops, drops them and ends its thread.
    AudioPcmQueue queue;
    // No wait here: the destructor runs with all five sounds still queued.
    for (int i = 0; i < 5; ++i)
        queue.enqueue(sound);
}

} // namespace
