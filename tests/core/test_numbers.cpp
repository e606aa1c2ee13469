/*
 * Checks the number rounding and text helpers and the stored date-time forms against tables of
 * inputs and expected values.
 */
#include <gtest/gtest.h>

#include "core/data/datetime.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;
using namespace mv;

TEST(Numbers, RoundingRules)
{
    // Round6 keeps six decimal places and RoundPoints keeps two.
    EXPECT_DOUBLE_EQ(Round6(1.0 / 3.0), 0.333333);
    EXPECT_DOUBLE_EQ(Round6(2.0000004), 2.0);
    EXPECT_DOUBLE_EQ(RoundPoints(12.345678), 12.35);
    EXPECT_DOUBLE_EQ(RoundPoints(-3.004), -3.0);

    struct Case
    {
        double x;
        double expected;
    };
    const Case halfUp[] = {
        {881.45, 881},
        {881.5, 882},
        {881.49, 881},
        {0.5, 1},
        {0.0, 0},
        {-2.5, -2},
        {-2.7, -2},
    };
    for (const Case &c : halfUp)
        EXPECT_DOUBLE_EQ(HalfUp(c.x), c.expected) << c.x;

    // 85 per cent of 10.37 is 8.8145: half up to cents gives 8.81.
    EXPECT_DOUBLE_EQ(DiscountedReceivable(10.37, 85), 8.81);
    EXPECT_DOUBLE_EQ(DiscountedReceivable(10.0, 100), 10.0);
    // 50 per cent of 0.05 is 0.025, which rounds half up to 0.03.
    EXPECT_DOUBLE_EQ(DiscountedReceivable(0.05, 50), 0.03);
}

TEST(Numbers, Texts)
{
    const std::pair<double, const char16_t *> plain[] = {
        {100, u"100"},
        {8.81, u"8.81"},
        {0.1 + 0.2, u"0.3"},
        {-12.5, u"-12.5"},
        {0, u"0"},
        {-0.0, u"0"},
        {100000, u"100000"},
        {1234567.25, u"1234567.25"},
    };
    for (const auto &[x, text] : plain)
        EXPECT_EQ(PlainNumber(x), QString::fromUtf16(text)) << x;

    EXPECT_EQ(Fixed(2.005, 2), u"2.00"_s); // the binary value lies below 2.005
    // A negative value that rounds to zero is shown without a minus sign.
    EXPECT_EQ(Fixed(-0.001, 2), u"0.00"_s);
    EXPECT_EQ(Fixed(3, 6), u"3.000000"_s);
}

TEST(DateTimes, StoredFormAndDayRanges)
{
    const QDateTime dt(QDate(2024, 5, 1), QTime(8, 0, 3));
    EXPECT_EQ(DateTimeText(dt), u"2024-05-01 08:00:03"_s);
    EXPECT_EQ(DateText(QDate(2024, 2, 29)), u"2024-02-29 00:00:00"_s);
    EXPECT_EQ(ParseDateTime(u"2024-05-01 08:00:03"_s), dt);
    EXPECT_EQ(ParseDateTime(u"2024-05-01"_s), QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    EXPECT_FALSE(ParseDateTime(u"01/05/2024"_s).isValid());

    // The startup range begins one second after midnight and the query range begins at midnight;
    // both end at 23:59:59.
    const DayRange startup = StartupDayRange(QDate(2024, 12, 31));
    EXPECT_EQ(startup.from, u"2024-12-31 00:00:01"_s);
    EXPECT_EQ(startup.to, u"2024-12-31 23:59:59"_s);
    const DayRange query = QueryDayRange(QDate(2024, 1, 1), QDate(2024, 1, 31));
    EXPECT_EQ(query.from, u"2024-01-01 00:00:00"_s);
    EXPECT_EQ(query.to, u"2024-01-31 23:59:59"_s);
}
