/*
 * Tests the time-of-day announcement and the SoundQueue that plays it. TimeAnnouncementFiles turns
 * a time into seven slots, where an empty slot ends the announcement. SoundQueue plays the first
 * file at once and the rest on later ticks or calls. It is driven here by a fake player whose
 * stopped flag the test sets and by a clock returning ms. Another test checks that the files used
 * across a whole day match the generator script's list.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "devices/soundqueue.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Records each path and reports playing until the test sets stopped.
class RecordingPlayer : public SoundPlayer
{
public:
    void play(const QString &path) override
    {
        played.append(path);
        stopped = false;
    }
    bool isStopped() const override
    {
        return stopped;
    }
    QStringList played;
    bool stopped = true;
};

QStringList Names(const SoundQueueEntries &entries)
{
    return QStringList(entries.begin(), entries.end());
}

const QString kFolder = u"/home/shop/sound"_s;

QString Path(const QString &file)
{
    return kFolder + u'/' + file;
}

TEST(TimeAnnouncement, FilesForTheTimeOfDay)
{
    // Per these cases, hours 0–6 use t0, 7–12 am, 13–19 pm and 20–23 em; 2 and 14 are both spoken
    // as t2. Minutes are a tens file then a units file, and a units of 0 is left out. For example,
    // 14:05 gives pm, t2, POINT, 0, 5, min. On the hour, the minutes and min are left out.
    const struct
    {
        QTime time;
        QStringList files;
    } cases[] = {
        {QTime(14, 5), {u"TIMENOW"_s, u"pm"_s, u"t2"_s, u"POINT"_s, u"0"_s, u"5"_s, u"min"_s}},
        {QTime(9, 30), {u"TIMENOW"_s, u"am"_s, u"9"_s, u"POINT"_s, u"30"_s, u"min"_s, {}}},
        {QTime(20, 0), {u"TIMENOW"_s, u"em"_s, u"8"_s, u"POINT"_s, {}, {}, {}}},
        {QTime(0, 59), {u"TIMENOW"_s, u"t0"_s, u"0"_s, u"POINT"_s, u"50"_s, u"9"_s, u"min"_s}},
        {QTime(2, 10), {u"TIMENOW"_s, u"t0"_s, u"t2"_s, u"POINT"_s, u"10"_s, u"min"_s, {}}},
        {QTime(6, 1), {u"TIMENOW"_s, u"t0"_s, u"6"_s, u"POINT"_s, u"0"_s, u"1"_s, u"min"_s}},
        {QTime(7, 0), {u"TIMENOW"_s, u"am"_s, u"7"_s, u"POINT"_s, {}, {}, {}}},
        {QTime(12, 45), {u"TIMENOW"_s, u"am"_s, u"12"_s, u"POINT"_s, u"40"_s, u"5"_s, u"min"_s}},
        {QTime(13, 0), {u"TIMENOW"_s, u"pm"_s, u"1"_s, u"POINT"_s, {}, {}, {}}},
        {QTime(19, 20), {u"TIMENOW"_s, u"pm"_s, u"7"_s, u"POINT"_s, u"20"_s, u"min"_s, {}}},
        {QTime(23, 12), {u"TIMENOW"_s, u"em"_s, u"11"_s, u"POINT"_s, u"10"_s, u"2"_s, u"min"_s}},
    };
    for (const auto &c : cases) {
        QStringList expected;
        for (const QString &f : c.files)
            expected.append(f.isEmpty() ? QString() : f + u".wav"_s);
        EXPECT_EQ(Names(TimeAnnouncementFiles(c.time)), expected)
            << c.time.toString().toStdString();
    }
}

// Every file the queue can ask for is made by the sound generator, and nothing more.
TEST(TimeAnnouncement, TheGeneratorMakesEveryFileTheQueueUses)
{
    // msg.wav is the reminder chime, which no time announcement uses.
    QSet<QString> used{u"msg.wav"_s};
    // All 1440 minutes of the day.
    for (int m = 0; m < 24 * 60; ++m)
        for (const QString &f : TimeAnnouncementFiles(QTime(m / 60, m % 60)))
            if (!f.isEmpty())
                used.insert(f);

    QProcess list;
    // --list makes the script print the files it generates, one name per line.
    list.start(u"bash"_s,
               {QDir(QStringLiteral(MORVIQUE_TEST_DATA)).filePath(u"../../tools/gen_sounds.sh"_s),
                u"--list"_s});
    ASSERT_TRUE(list.waitForFinished());
    ASSERT_EQ(list.exitCode(), 0);
    const QStringList made =
        QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Set equality: no used file is missing and nothing extra is made.
    EXPECT_EQ(QSet<QString>(made.begin(), made.end()), used);
}

class SoundQueueTest : public ::testing::Test
{
protected:
    RecordingPlayer player;
    qint64 ms = 1000;
    // The queue reads the test's clock through this lambda, so changing ms moves its time.
    SoundQueue queue{player, kFolder, [this] {
                         return ms;
                     }};

    // Ticks of the sale window's timer, each a second apart, with the player finishing at once.
    void runTicks(int n)
    {
        // Each tick advances the clock by 1 s and marks the player finished.
        for (int i = 0; i < n; ++i) {
            ms += 1000;
            player.stopped = true;
            queue.tick();
        }
    }
};

TEST_F(SoundQueueTest, AnnounceTimePlaysTheFirstAndTheTimerTheRest)
{
    queue.announceTime(QTime(14, 5));
    EXPECT_EQ(player.played, QStringList{Path(u"TIMENOW.wav"_s)});
    // Position counts from one: 2 means the second entry plays next.
    EXPECT_EQ(queue.position(), 2);
    EXPECT_EQ(queue.entries()[6], Path(u"min.wav"_s));

    runTicks(10);
    EXPECT_EQ(player.played,
              (QStringList{Path(u"TIMENOW.wav"_s),
                           Path(u"pm.wav"_s),
                           Path(u"t2.wav"_s),
                           Path(u"POINT.wav"_s),
                           Path(u"0.wav"_s),
                           Path(u"5.wav"_s),
                           Path(u"min.wav"_s)}));
    // 8 is past the seventh and last slot.
    EXPECT_EQ(queue.position(), 8);
}

TEST_F(SoundQueueTest, StopsAtTheFirstEmptyEntry)
{
    queue.announceTime(QTime(20, 0));
    runTicks(10);
    EXPECT_EQ(player.played.size(), 4);
    EXPECT_EQ(player.played.last(), Path(u"POINT.wav"_s));
    // The queue stays on the empty fifth slot however many ticks follow.
    EXPECT_EQ(queue.position(), 5);

    // A new announcement replaces every entry of the last one.
    queue.announceTime(QTime(9, 30));
    runTicks(10);
    EXPECT_EQ(player.played.mid(4),
              (QStringList{Path(u"TIMENOW.wav"_s),
                           Path(u"am.wav"_s),
                           Path(u"9.wav"_s),
                           Path(u"POINT.wav"_s),
                           Path(u"30.wav"_s),
                           Path(u"min.wav"_s)}));
}

TEST_F(SoundQueueTest, NothingPlaysWhilePlayingOrDuringThePause)
{
    queue.announceTime(QTime(9, 30));
    // The player is still busy, so the tick plays nothing.
    player.stopped = false;
    ms += 1000;
    queue.tick(); // still speaking the first file
    EXPECT_EQ(player.played.size(), 1);

    // A direct call plays even though the player has not stopped, as long as the pause since the
    // last play has passed. Here 1000 ms have passed since the first file played at 1000 ms, and
    // the call plays the second file.
    queue.playNextQueuedSound();
    EXPECT_EQ(player.played.size(), 2);
    // kPauseMs − 1 ms after the last play is too soon, and exactly kPauseMs is enough.
    ms += SoundQueue::kPauseMs - 1;
    queue.playNextQueuedSound();
    EXPECT_EQ(player.played.size(), 2);
    ms += 1;
    queue.playNextQueuedSound();
    EXPECT_EQ(player.played.size(), 3);
    EXPECT_EQ(queue.position(), 4);
}

TEST_F(SoundQueueTest, ReminderPlaysTheChimeAlone)
{
    queue.announceTime(QTime(9, 30));
    // The chime plays at once and later ticks do not resume the announcement, though position
    // still reads 2.
    queue.playReminderSound();
    EXPECT_EQ(player.played.last(), Path(u"msg.wav"_s));
    EXPECT_EQ(queue.position(), 2);
    runTicks(10);
    EXPECT_EQ(player.played, (QStringList{Path(u"TIMENOW.wav"_s), Path(u"msg.wav"_s)}));

    // On an empty queue as well.
    RecordingPlayer fresh;
    // Built without a clock function.
    SoundQueue other(fresh, kFolder);
    other.playReminderSound();
    other.playNextQueuedSound();
    EXPECT_EQ(fresh.played, QStringList{Path(u"msg.wav"_s)});
}

} // namespace
