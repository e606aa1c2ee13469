/*
 * Tests the stored date text and the way Query reads columns back. ParseDateTime and ParseDate are
 * fed every accepted form and some rejected ones, and DateTimeText and DateText have to round-trip
 * through them. The engine test, run once per engine, rebinds and reruns one Query and reads its
 * columns by names in any case.
 */
#include <gtest/gtest.h>

#include "core/data/datetime.h"
#include "core/data/db.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

TEST(StoredDateText, ReadBackInEveryStoredForm)
{
    struct Case
    {
        const char16_t *text;
        QDateTime dateTime;
        QDate date;
    };
    const QDate may1(2024, 5, 1);
    // Hour 25 voids the date-time but leaves the date part readable, while 2023-02-29 fails both,
    // as 2023 is no leap year.
    const Case cases[] = {
        {u"2024-05-01 08:30:05", QDateTime(may1, QTime(8, 30, 5)), may1},
        {u" 2024-05-01 00:00:00 ", QDateTime(may1, QTime(0, 0)), may1},
        {u"2024-05-01", QDateTime(may1, QTime(0, 0)), may1},
        {u"2024-05-01T08:30:05", QDateTime(may1, QTime(8, 30, 5)), may1},
        {u"2024-02-29 23:59:59",
         QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)),
         QDate(2024, 2, 29)},
        // Not a date of the calendar, not a stored form, nothing at all.
        {u"2023-02-29 10:00:00", {}, {}},
        {u"2024-05-01 25:00:00", {}, may1},
        {u"24-5-1", {}, {}},
        {u"", {}, {}},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(ParseDateTime(text), c.dateTime) << text.toStdString();
        EXPECT_EQ(ParseDate(text), c.date) << text.toStdString();
    }
    // What is written reads back unchanged.
    const QDateTime now(QDate(2026, 12, 31), QTime(23, 59, 58));
    // The round trip is exact because now carries whole seconds only.
    EXPECT_EQ(ParseDateTime(DateTimeText(now)), now);
    EXPECT_EQ(ParseDate(DateText(now.date())), now.date());
}

class StoredDates : public test::EngineTest
{};
INSTANTIATE_TEST_SUITE_P(Engines, StoredDates, test::AllEngines(), test::EngineName);

TEST_P(StoredDates, FieldsAreFoundByNameInAnyCaseAfterEachExecution)
{
    db.exec(u"insert into t_rc(txtime, bz) values('2024-05-01 08:00:00', '早会'), "
            "('2024-05-02 09:00:00', '晚会')"_s);
    // The column is aliased TxTime, yet is read below as txtime and TXTIME.
    Query q(db, u"select txtime as TxTime, bz from t_rc where bz=:a"_s);
    q.bind(u"a"_s, u"早会"_s).first();
    EXPECT_EQ(q.date(u"txtime"_s), QDate(2024, 5, 1));
    EXPECT_EQ(q.text(u"BZ"_s), u"早会"_s);
    // Rebinding and calling first() runs the statement again, so the second row's values replace
    // the first's.
    q.bind(u"a"_s, u"晚会"_s).first();
    EXPECT_EQ(q.dateTime(u"TXTIME"_s), QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
    // An unknown column name throws DbError instead of giving empty text.
    EXPECT_THROW(q.text(u"nosuch"_s), DbError);

    // The same query object over a different statement shape is not possible, but a NULL or
    // empty date reads as no date.
    db.exec(u"insert into t_rc(txtime, bz) values(NULL, '无时间')"_s);
    q.bind(u"a"_s, u"无时间"_s).first();
    EXPECT_FALSE(q.date(u"txtime"_s).isValid());
}

} // namespace
