/*
 * Tests birthday lookups, the start-up schedule and the reminder check. BirthdayMonthDays is
 * checked as a pure function of a day. The parameterised suites run once for each engine from
 * AllEngines: each inserts rows into the fixture's db and reads back what UpcomingBirthdays,
 * StartupSchedule or ReminderCheck::due returns. ReminderCheck is driven by a FakeClock moved
 * between calls. The expected counts therefore depend on the order of the calls, because due()
 * must announce nothing it has already announced.
 */
#include <gtest/gtest.h>

#include "core/admin/schedule.h"
#include "core/data/db.h"
#include "core/members/birthdays.h"
#include "engines.h"
#include "memberrows.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// The window is three days, as "MM-dd" strings, and it runs across month and year ends. In a year
// without a leap day, reaching 02-28 also adds 02-29, so the window holds four entries; in a leap
// year 02-29 is simply one of the three days.
TEST(BirthdayDays, ThreeDaysAcrossMonthAndYearEnds)
{
    const struct
    {
        QDate today;
        QStringList days;
    } cases[] = {
        {QDate(2026, 5, 10), {u"05-10"_s, u"05-11"_s, u"05-12"_s}},
        {QDate(2026, 4, 29), {u"04-29"_s, u"04-30"_s, u"05-01"_s}},
        {QDate(2026, 12, 31), {u"12-31"_s, u"01-01"_s, u"01-02"_s}},
        {QDate(2026, 2, 27), {u"02-27"_s, u"02-28"_s, u"02-29"_s, u"03-01"_s}},
        {QDate(2028, 2, 27), {u"02-27"_s, u"02-28"_s, u"02-29"_s}},
    };
    // The day is streamed into the failure message so the failing case is named.
    for (const auto &c : cases)
        EXPECT_EQ(BirthdayMonthDays(c.today), c.days) << c.today.toString().toStdString();
}

class Birthdays : public test::EngineTest
{};
// Each TEST_P of the suite runs once for each engine, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, Birthdays, test::AllEngines(), test::EngineName);

// From the last day of the year the window is 12-31, 01-01 and 01-02. B, A and C come in that
// calendar order across the year end, not by insertion or birth year. D (01-03) and E fall outside
// the window, and F has an empty birth date.
TEST_P(Birthdays, ListsMembersInBirthdayOrder)
{
    const std::pair<const char16_t *, const char16_t *> members[] = {
        {u"A", u"1990-01-01 00:00:00"},
        {u"B", u"1985-12-31 00:00:00"},
        {u"C", u"2000-01-02 00:00:00"},
        {u"D", u"2000-01-03 00:00:00"},
        {u"E", u"1999-06-15 00:00:00"},
        {u"F", u""},
    };
    // Pre-incremented, so the memberids run 1 to 6 and are all distinct.
    int id = 0;
    for (const auto &[card, birth] : members)
        test::InsertMember(db,
                           {.memberid = ++id,
                            .card = QString::fromUtf16(card),
                            .member = QString::fromUtf16(card),
                            .csrq = QString::fromUtf16(birth)});
    QStringList cards;
    for (const BirthdayMember &m : UpcomingBirthdays(db, QDate(2026, 12, 31)))
        cards << m.card;
    EXPECT_EQ(cards, (QStringList{u"B"_s, u"A"_s, u"C"_s}));
}

class Schedule : public test::EngineTest
{};
INSTANTIATE_TEST_SUITE_P(Engines, Schedule, test::AllEngines(), test::EngineName);

TEST_P(Schedule, TodayLeavesMidnightOut)
{
    // Both columns are bound from the same :a, so each entry's text is its own time, and that text
    // is what the expected list compares. Midnight of the day itself and midnight of the next day
    // must both be left out.
    for (const char16_t *when : {u"2026-03-09 00:00:00",
                                 u"2026-03-09 00:00:01",
                                 u"2026-03-09 15:30:00",
                                 u"2026-03-09 23:59:59",
                                 u"2026-03-10 00:00:00",
                                 u"2026-03-08 23:59:59"})
        Query(db, u"insert into t_rc(txtime, bz) values(:a, :a)"_s)
            .bind(u"a"_s, QString::fromUtf16(when))
            .exec();
    QStringList texts;
    for (const ScheduleEntry &e : StartupSchedule(db, QDate(2026, 3, 9)))
        texts << e.text;
    EXPECT_EQ(texts,
              (QStringList{
                  u"2026-03-09 00:00:01"_s, u"2026-03-09 15:30:00"_s, u"2026-03-09 23:59:59"_s}));
}

class ReminderTicks : public test::EngineTest
{};
INSTANTIATE_TEST_SUITE_P(Engines, ReminderTicks, test::AllEngines(), test::EngineName);

TEST_P(ReminderTicks, AnnouncesEachEntryExactlyOnce)
{
    for (const char16_t *when : {u"2026-03-09 09:30:00",
                                 u"2026-03-09 09:30:00",
                                 u"2026-03-09 09:31:00",
                                 u"2026-03-09 09:29:00"})
        Query(db, u"insert into t_rc(txtime, bz) values(:a, :a)"_s)
            .bind(u"a"_s, QString::fromUtf16(when))
            .exec();
    // Four entries are seeded. Two share 09:30:00, one is at 09:31:00, and the 09:29:00 one is
    // already past when the clock starts.
    test::FakeClock clock(QDateTime(QDate(2026, 3, 9), QTime(9, 29, 58, 400)));
    ReminderCheck check(clock);
    // Advances the fake clock by msecs and returns how many entries due() reports at the new
    // moment; tick(0) checks the starting moment.
    const auto tick = [&](int msecs) {
        clock.set(clock.now().addMSecs(msecs));
        return int(check.due(db).size());
    };
    EXPECT_EQ(tick(0), 0);     // 09:29:58.4: the 09:29 entry had passed before
    EXPECT_EQ(tick(1000), 0);  // 09:29:59.4
    EXPECT_EQ(tick(700), 2);   // 09:30:00.1: both entries of that second
    EXPECT_EQ(tick(800), 0);   // 09:30:00.9: a second tick within the same second
    EXPECT_EQ(tick(58000), 0); // 09:30:58.9
    EXPECT_EQ(tick(2500), 1);  // 09:31:01.4: a late tick still finds 09:31:00
    EXPECT_EQ(tick(1000), 0);
    clock.set(QDateTime(QDate(2026, 3, 9), QTime(9, 29, 30)));
    EXPECT_EQ(check.due(db).size(), 0); // the clock put back announces nothing again
    clock.set(QDateTime(QDate(2026, 3, 9), QTime(9, 30, 0)));
    EXPECT_EQ(check.due(db).size(), 2); // ...until its time comes round again
}

} // namespace
