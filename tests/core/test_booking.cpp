// The appointment book: clashes, hours and blocked periods, statuses, checkout into the till and
// each stylist's period, on both engines.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QThread>

#include "builders.h"
#include "core/admin/session.h"
#include "core/admin/users.h"
#include "core/booking/booking.h"
#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/fielderror.h"
#include "core/pos/posting.h"
#include "core/pos/slip.h"
#include "core/reports/periods.h"
#include "core/reports/retailstats.h"
#include "engines.h"
#include "memberrows.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Stylist user ids as seeded in seed(); the item constants below are goods ids.
constexpr qint64 kWang = 2; // 王芳
constexpr qint64 kLi = 3;   // 李强
constexpr qint64 kCut = 1;  // 剪发 60 minutes
constexpr qint64 kDye = 2;  // 染发 90 minutes, the last 45 processing
constexpr qint64 kCare = 3; // 护理 30 minutes

// Monday 4 May 2026.
const QDate kMonday(2026, 5, 4);

// Fixture for the appointment book. It uses till A, two stylists working Monday to Saturday from
// 09:00 to 18:00, three services with their times, and one gold-card member. Tests book through
// book() with a fixed `now`, then read rows back.
class AppointmentBook : public test::EngineTest
{
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        if (IsSkipped())
            return;
        // Checkout writes this till's name onto each slip line, and the checkout test expects "A".
        db.setTill(u"A"_s);
        seed();
    }
    void seed()
    {
        db.exec(u"insert into t_user_info(userid, userbh, name) values(2, '2', '王芳')"_s);
        db.exec(u"insert into t_user_info(userid, userbh, name) values(3, '3', '李强')"_s);
        // Each item gets its price and its service times (length and processing minutes), and
        // line() reads those times back for every booking line.
        for (const auto &[id, name, price, duration, processing] :
             {std::tuple{kCut, u"剪发"_s, 100.0, 60, 0},
              std::tuple{kDye, u"染发"_s, 300.0, 90, 45},
              std::tuple{kCare, u"护理"_s, 40.0, 30, 0}}) {
            test::ItemRow item;
            item.goodsid = id;
            item.goods = name;
            item.price = price;
            test::AddItem(db, item);
            SaveServiceTimes(db, id, {duration, processing});
        }
        // Grade 金卡 with djzk 80 prices the member at 80%: the cut 100 becomes 80 and the care 40
        // becomes 32, as the checkout cases expect.
        db.exec(u"insert into t_member_dj(hydj, djzk, zkqy) values('金卡', 80, 1)"_s);
        test::InsertMember(db,
                           {.memberid = 1,
                            .card = u"A001"_s,
                            .member = u"张三"_s,
                            .hydj = u"金卡"_s,
                            .sj = u"13900001111"_s,
                            .pym = u"zs"_s});
        // Both work Monday to Saturday 09:00-18:00; Sunday off.
        QList<WorkHours> week;
        for (int d = 1; d <= 6; ++d)
            week << WorkHours{d, QTime(9, 0), QTime(18, 0)};
        SaveWorkHours(db, kWang, week);
        SaveWorkHours(db, kLi, week);
        session.userId = 1;
        session.userName = u"系统管理员"_s;
    }
    // offset is in minutes after the booking's start. Duration and processing come from the item's
    // saved times, so each line lasts as long as its service.
    BookingLineInput line(qint64 goods, qint64 stylist, int offset = 0)
    {
        const ServiceTimes t = LoadServiceTimes(db, goods);
        return {goods, stylist, offset, t.duration, t.processing};
    }
    // member 0 books a walk-in named 散客. allow waives working hours and blocks, but not clashes,
    // as the clash cases show.
    qint64
    book(const QString &start, QList<BookingLineInput> lines, qint64 member = 1, bool allow = false)
    {
        BookingInput in;
        in.memberId = member;
        in.name = member ? QString() : u"散客"_s;
        in.start = start;
        in.lines = std::move(lines);
        in.allowOutsideHours = allow;
        return SaveBooking(db, session, now, in);
    }
    QString status(qint64 id)
    {
        return db.scalar(u"select zt from t_yy where id="_s + QString::number(id)).toString();
    }

    Session session;
    // Sunday evening before the Monday on which most bookings fall.
    QDateTime now{kMonday.addDays(-1), QTime(20, 0)};
};
INSTANTIATE_TEST_SUITE_P(Engines, AppointmentBook, test::AllEngines(), test::EngineName);

enum class Outcome { Booked, Clash, Outside };

struct Case
{
    const char *what;
    const char16_t *start;
    qint64 goods;
    qint64 stylist;
    bool allow;
    Outcome outcome;
};

// 王芳 has 染发 at 10:00: busy 10:00-10:45, the client processing until 11:30, and a break
// 13:00-14:00.
TEST_P(AppointmentBook, ClashesHoursAndBlocks)
{
    // The dye keeps 王芳 busy from 10:00 to 10:45, the first 45 of its 90 minutes. The remaining
    // processing leaves her free for other clients.
    book(u"2026-05-04 10:00"_s, {line(kDye, kWang)});
    // The 午休 block closes 王芳's 13:00 to 14:00; bookings into it count as outside hours.
    AddBlock(
        db,
        {0, kWang, QDateTime(kMonday, QTime(13, 0)), QDateTime(kMonday, QTime(14, 0)), u"午休"_s});

    // A cut ending at 10:00 does not clash with one starting at 10:00, so touching ends are
    // allowed. A dye at 10:50 only uses her hands from 10:50 to 11:35, after the busy part. A cut
    // at 17:00 ends exactly at 18:00 and fits; one at 17:30 runs past the day. 10 May is a Sunday.
    const Case cases[] = {
        {"same start", u"2026-05-04 10:00", kCut, kWang, false, Outcome::Clash},
        {"starts in the busy time", u"2026-05-04 10:30", kCare, kWang, false, Outcome::Clash},
        {"runs into the busy time", u"2026-05-04 09:30", kCut, kWang, false, Outcome::Clash},
        {"clash even when hours are waived",
         u"2026-05-04 10:15",
         kCare,
         kWang,
         true,
         Outcome::Clash},
        {"ends as the other starts", u"2026-05-04 09:00", kCut, kWang, false, Outcome::Booked},
        {"into the processing time", u"2026-05-04 10:45", kCut, kWang, false, Outcome::Booked},
        {"a processing service inside processing",
         u"2026-05-04 10:50",
         kDye,
         kWang,
         false,
         Outcome::Booked},
        {"another stylist at once", u"2026-05-04 10:00", kCut, kLi, false, Outcome::Booked},
        {"before the day starts", u"2026-05-04 08:30", kCut, kLi, false, Outcome::Outside},
        {"past the day's end", u"2026-05-04 17:30", kCut, kLi, false, Outcome::Outside},
        {"up to the day's end", u"2026-05-04 17:00", kCut, kLi, false, Outcome::Booked},
        {"a day off", u"2026-05-10 10:00", kCut, kLi, false, Outcome::Outside},
        {"into the break", u"2026-05-04 13:30", kCare, kWang, false, Outcome::Outside},
        {"break waived by the right", u"2026-05-04 13:30", kCare, kWang, true, Outcome::Booked},
        {"day off waived by the right", u"2026-05-10 10:00", kCut, kLi, true, Outcome::Booked},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 before = count(u"t_yy"_s);
        Outcome got = Outcome::Booked;
        QString message;
        qint64 id = 0;
        // Only the two refusals are caught, so any other exception ends the case as a test error.
        try {
            id = book(QString::fromUtf16(c.start), {line(c.goods, c.stylist)}, 1, c.allow);
        } catch (const BookingClash &e) {
            got = Outcome::Clash;
            message = e.message();
        } catch (const OutsideHours &e) {
            got = Outcome::Outside;
            message = e.message();
        }
        EXPECT_EQ(got, c.outcome) << message.toStdString();
        if (got == Outcome::Booked) {
            // Out again, so that each case meets only the 10:00 booking and the break.
            db.exec(u"delete from t_yy_detail where yyid="_s + QString::number(id));
            db.exec(u"delete from t_yy where id="_s + QString::number(id));
        } else {
            // A refused booking writes no row.
            EXPECT_EQ(count(u"t_yy"_s), before);
            const QString who = c.stylist == kWang ? u"王芳"_s : u"李强"_s;
            EXPECT_TRUE(message.contains(who)) << message.toStdString();
            // The message names the stylist, and either the clashing start as HH:mm (characters 11
            // to 15 of the text, e.g. "10:00") or the day-off wording.
            EXPECT_TRUE(message.contains(QString::fromUtf16(c.start).mid(11, 5))
                        || message.contains(u"不上班"_s))
                << message.toStdString();
        }
    }
}

TEST_P(AppointmentBook, CancelledAndNoShowBookingsFreeTheirTime)
{
    const qint64 first = book(u"2026-05-04 10:00"_s, {line(kCut, kWang)});
    EXPECT_THROW(book(u"2026-05-04 10:00"_s, {line(kCut, kWang)}), BookingClash);
    // A cancelled booking and then a no-show booking both stop holding the slot, so a third
    // booking at the same time goes through.
    SetBookingStatus(db, first, kCancelled, u"顾客临时有事"_s);
    const qint64 second = book(u"2026-05-04 10:00"_s, {line(kCut, kWang)});
    SetBookingStatus(db, second, kNoShow, u"顾客联系不上"_s);
    EXPECT_NO_THROW(book(u"2026-05-04 10:00"_s, {line(kCut, kWang)}));
}

// Two services with two stylists, the second after the first; one stylist cannot do two of
// one booking's services at once, but may take the next while the first processes.
TEST_P(AppointmentBook, LinesOfOneBooking)
{
    // The care line starts 60 minutes after 10:00, so it runs from 11:00 to 11:30 and the booking
    // ends with it.
    const qint64 id = book(u"2026-05-04 10:00"_s, {line(kCut, kWang), line(kCare, kLi, 60)});
    const std::optional<mv::Booking> b = LoadBooking(db, id);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->name, u"张三"_s);
    EXPECT_EQ(b->phone, u"13900001111"_s);
    EXPECT_EQ(b->status, kBooked);
    ASSERT_EQ(b->lines.size(), 2);
    EXPECT_EQ(b->lines.at(1).stylist, u"李强"_s);
    EXPECT_EQ(b->lines.at(1).start, QDateTime(kMonday, QTime(11, 0)));
    EXPECT_EQ(b->end(), QDateTime(kMonday, QTime(11, 30)));

    // The care at 14:30 falls inside 王芳's own cut from 14:00 to 15:00, so one booking can clash
    // with itself.
    EXPECT_THROW(book(u"2026-05-04 14:00"_s, {line(kCut, kWang), line(kCare, kWang, 30)}),
                 BookingClash);
    // The dye's busy part ends at 14:45, so the care can start then while the colour processes.
    EXPECT_NO_THROW(book(u"2026-05-04 14:00"_s, {line(kDye, kWang), line(kCare, kWang, 45)}));

    // Moving keeps the offsets and meets the same rules; the booking does not clash with itself.
    MoveBooking(db, session, now, id, QDateTime(kMonday, QTime(10, 30)), false);
    EXPECT_EQ(LoadBooking(db, id)->lines.at(1).start, QDateTime(kMonday, QTime(11, 30)));
    // 14:00 is now taken by the dye booking above. The move is refused and leaves the start at
    // 10:30.
    EXPECT_THROW(MoveBooking(db, session, now, id, QDateTime(kMonday, QTime(14, 0)), false),
                 BookingClash);
    EXPECT_EQ(LoadBooking(db, id)->start, QDateTime(kMonday, QTime(10, 30)));
}

TEST_P(AppointmentBook, BadInputIsRefusedAndWritesNothing)
{
    // Returns the field named by the FieldError, or "accepted" when the input is saved.
    const auto field = [&](const BookingInput &in) -> QString {
        try {
            SaveBooking(db, session, now, in);
        } catch (const FieldError &e) {
            return e.field();
        }
        return u"accepted"_s;
    };
    BookingInput good;
    good.memberId = 1;
    good.start = u"2026-05-04 10:00"_s;
    good.lines = {line(kCut, kWang)};

    const struct
    {
        const char *what;
        std::function<void(BookingInput &)> change;
        QString field;
    } cases[] = {
        {"time that is no time",
         [](BookingInput &i) {
             i.start = u"2026-05-04 25:61"_s;
         },
         u"start"_s},
        {"words",
         [](BookingInput &i) {
             i.start = u"明天上午"_s;
         },
         u"start"_s},
        {"empty start",
         [](BookingInput &i) {
             i.start.clear();
         },
         u"start"_s},
        {"no lines",
         [](BookingInput &i) {
             i.lines.clear();
         },
         u"lines"_s},
        {"zero minutes",
         [](BookingInput &i) {
             i.lines[0].duration = 0;
         },
         u"duration"_s},
        {"negative minutes",
         [](BookingInput &i) {
             i.lines[0].duration = -30;
         },
         u"duration"_s},
        {"over a day",
         [](BookingInput &i) {
             i.lines[0].duration = kMaxMinutes + 1;
         },
         u"duration"_s},
        {"processing the whole service",
         [](BookingInput &i) {
             // Processing must be shorter than the duration; equal is refused.
             i.lines[0].processing = i.lines[0].duration;
         },
         u"processing"_s},
        {"offset beyond a day",
         [](BookingInput &i) {
             i.lines[0].offset = kMaxMinutes + 1;
         },
         u"offset"_s},
        {"no client",
         [](BookingInput &i) {
             // With no member and no name, the client is missing, and the error names the name
             // field.
             i.memberId = 0;
         },
         u"name"_s},
        {"member gone",
         [](BookingInput &i) {
             i.memberId = 99;
         },
         u"name"_s},
        {"stylist gone",
         [](BookingInput &i) {
             i.lines[0].stylistId = 42;
         },
         u"stylist"_s},
        {"item gone",
         [](BookingInput &i) {
             i.lines[0].goodsId = 42;
         },
         u"lines"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        BookingInput in = good;
        c.change(in);
        EXPECT_EQ(field(in), c.field);
    }
    // None of the refused inputs left a header or a line.
    EXPECT_EQ(count(u"t_yy"_s), 0);
    EXPECT_EQ(count(u"t_yy_detail"_s), 0);
    // The base input is valid on its own, so each refusal above comes from its one change.
    EXPECT_EQ(field(good), u"accepted"_s);

    // A walk-in by name and phone.
    BookingInput walkIn = good;
    walkIn.memberId = 0;
    // The name is stored trimmed, and a walk-in's booking keeps a null memberid.
    walkIn.name = u" 王女士 "_s;
    walkIn.phone = u"13800002222"_s;
    walkIn.start = u"2026-05-04 15:00"_s;
    const qint64 id = SaveBooking(db, session, now, walkIn);
    EXPECT_EQ(LoadBooking(db, id)->name, u"王女士"_s);
    EXPECT_TRUE(db.scalar(u"select memberid from t_yy where id="_s + QString::number(id)).isNull());
}

TEST_P(AppointmentBook, StatusChangesAndReasons)
{
    const struct
    {
        QString from;
        QString to;
        bool allowed;
    } table[] = {
        {kBooked, kConfirmed, true},
        {kBooked, kArrived, true},
        {kBooked, kInService, false},
        {kConfirmed, kArrived, true},
        {kArrived, kInService, true},
        {kInService, kArrived, true},
        {kInService, kCancelled, false},
        {kNoShow, kBooked, false},
        {kCancelled, kArrived, false},
        {kPaid, kArrived, false},
        {kArrived, kNoShow, false},
    };
    // The table shows, for example, that in service can go back to arrived, while paid, cancelled
    // and no-show cannot be left for arrived.
    for (const auto &t : table)
        EXPECT_EQ(StatusChangeAllowed(t.from, t.to), t.allowed)
            << t.from.toStdString() << " -> " << t.to.toStdString();

    const qint64 id = book(u"2026-05-04 10:00"_s, {line(kCut, kWang)});
    try {
        // A reason of only spaces counts as none, and a cancel needs one.
        SetBookingStatus(db, id, kCancelled, u"  "_s);
        ADD_FAILURE() << "a cancel without a reason";
    } catch (const FieldError &e) {
        EXPECT_EQ(e.field(), u"reason"_s);
    }
    // Booked cannot jump to paid or to in service, and both refusals leave the status booked.
    EXPECT_THROW(SetBookingStatus(db, id, kPaid, {}), UserError);
    EXPECT_THROW(SetBookingStatus(db, id, kInService, {}), UserError);
    EXPECT_EQ(status(id), kBooked);
    SetBookingStatus(db, id, kArrived, {});
    SetBookingStatus(db, id, kInService, {});
    EXPECT_EQ(status(id), kInService);

    const qint64 other = book(u"2026-05-04 14:00"_s, {line(kCut, kWang)});
    // The reason is stored in the yy column as given.
    SetBookingStatus(db, other, kNoShow, u"顾客联系不上 电话关机"_s);
    EXPECT_EQ(db.scalar(u"select yy from t_yy where id="_s + QString::number(other)).toString(),
              u"顾客联系不上 电话关机"_s);
    // A no-show is final: it cannot be changed or moved.
    EXPECT_THROW(SetBookingStatus(db, other, kArrived, {}), UserError);
    EXPECT_THROW(MoveBooking(db, session, now, other, QDateTime(kMonday, QTime(15, 0)), false),
                 UserError);

    // The member's record counts the kept visit and the no-show.
    const MemberBookingRecord r = MemberRecord(db, 1);
    EXPECT_EQ(r.kept, 1);
    EXPECT_EQ(r.noShows, 1);

    // The reasons list the owner keeps.
    EXPECT_TRUE(BookingReasons(db).contains(u"顾客临时有事"_s));
    // Blank entries and repeats are dropped, keeping the first-seen order.
    SaveBookingReasons(db, {u"下雨"_s, u" "_s, u"下雨"_s, u"堵车"_s});
    EXPECT_EQ(BookingReasons(db), (QStringList{u"下雨"_s, u"堵车"_s}));
}

TEST_P(AppointmentBook, DeletedMemberKeepsTheNameAndStylistsWithBookingsStay)
{
    const qint64 id = book(u"2026-05-04 10:00"_s, {line(kCut, kWang)});
    // The booking keeps the client's name after the member row is gone; only the card comes back
    // empty.
    db.exec(u"delete from t_member where memberid=1"_s);
    const QList<mv::Booking> day = DayBookings(db, kMonday);
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day.first().name, u"张三"_s);
    EXPECT_TRUE(day.first().card.isEmpty());

    try {
        // A stylist with a live booking cannot be deleted, and the message lists the booking's
        // time and client.
        DeleteUser(db, session, test::FakeClock(), kWang);
        ADD_FAILURE() << "a booked stylist was deleted";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.message().contains(u"2026-05-04 10:00 张三"_s)) << e.message().toStdString();
    }
    EXPECT_EQ(count(u"t_user_info where userid=2"_s), 1);
    // Once the only booking is cancelled, the stylist can be deleted.
    SetBookingStatus(db, id, kCancelled, u"员工请假"_s);
    EXPECT_NO_THROW(DeleteUser(db, session, test::FakeClock(), kWang));
}

TEST_P(AppointmentBook, DayStylistsSearchAndReminder)
{
    book(u"2026-05-04 10:00"_s, {line(kCut, kWang)});
    const qint64 walkIn = [&] {
        BookingInput in;
        in.name = u"赵六"_s;
        in.phone = u"13512345678"_s;
        in.start = u"2026-05-04 11:00"_s;
        in.lines = {line(kCare, kLi)};
        return SaveBooking(db, session, now, in);
    }();
    // Both stylists work on Monday, listed with 王芳 first and carrying their hours.
    const QList<Stylist> monday = DayStylists(db, kMonday);
    ASSERT_EQ(monday.size(), 2);
    EXPECT_EQ(monday.at(0).name, u"王芳"_s);
    EXPECT_EQ(monday.at(0).hours->from, QTime(9, 0));
    EXPECT_TRUE(DayStylists(db, kMonday.addDays(6)).isEmpty()); // Sunday: nobody works

    const struct
    {
        QString text;
        int found;
    } searches[] = {{u"A001"_s, 1},
                    {u"zs"_s, 1},
                    {u"张"_s, 1},
                    {u"1351234"_s, 1},
                    {u"赵六"_s, 1},
                    {u"x%"_s, 0},
                    {u""_s, 0}};
    for (const auto &s : searches)
        EXPECT_EQ(FindBookings(db, s.text, kMonday).size(), s.found) << s.text.toStdString();
    // The search only looks at the given day.
    EXPECT_TRUE(FindBookings(db, u"A001"_s, kMonday.addDays(1)).isEmpty());

    const QString reminder = TodayBookingsReminder(db, kMonday);
    EXPECT_EQ(reminder, u"今日预约：2 个（10:00 张三，11:00 赵六）"_s);
    // By default the day's list leaves out cancelled bookings; passing true keeps them.
    SetBookingStatus(db, walkIn, kCancelled, u"重复预约"_s);
    EXPECT_EQ(DayBookings(db, kMonday).size(), 1);
    EXPECT_EQ(DayBookings(db, kMonday, true).size(), 2);
    EXPECT_TRUE(TodayBookingsReminder(db, kMonday.addDays(1)).isEmpty());
}

// Checkout puts each line on this till's slip with its stylist as the guide and the member's
// price; the posting marks the booking paid with its bill; the stylists' lines reach the
// salesperson summary and each stylist's period.
TEST_P(AppointmentBook, CheckoutIntoTheTillAndEachStylistsPeriod)
{
    const qint64 id = book(u"2026-05-04 10:00"_s, {line(kCut, kWang), line(kCare, kLi, 60)});
    // A booking that has not arrived is refused and puts nothing on the slip.
    EXPECT_THROW(CheckoutBookings(db, {id}), UserError); // not arrived yet
    EXPECT_EQ(count(u"t_sale"_s), 0);
    SetBookingStatus(db, id, kArrived, {});

    // Checkout moves the booking to in service and puts one slip line per service on the slip.
    const CheckoutResult r = CheckoutBookings(db, {id});
    EXPECT_EQ(r.card, u"A001"_s);
    EXPECT_EQ(r.lines, 2);
    EXPECT_EQ(status(id), kInService);
    Query slip(db, u"select goodsid, price, amount, cxyname, bz, till from t_sale order by id"_s);
    slip.exec();
    const struct
    {
        qint64 goods;
        double price;
        QString guide;
    } expected[] = {{kCut, 80, u"王芳"_s}, {kCare, 32, u"李强"_s}};
    for (const auto &e : expected) {
        ASSERT_TRUE(slip.next());
        EXPECT_EQ(slip.integer(u"goodsid"_s), e.goods);
        EXPECT_DOUBLE_EQ(slip.real(u"price"_s), e.price);
        EXPECT_DOUBLE_EQ(slip.real(u"amount"_s), e.price);
        EXPECT_EQ(slip.text(u"cxyname"_s), e.guide);
        EXPECT_EQ(slip.text(u"bz"_s), u"会员80折扣"_s);
        EXPECT_EQ(slip.text(u"till"_s), u"A"_s);
    }
    slip.finish();

    test::FakeClock clock{QDateTime(kMonday, QTime(11, 40))};
    CheckoutInput pay;
    pay.slip.card = r.card;
    // 112 is the two member prices 80 + 32.
    pay.tendered = 112;
    const PostingResult posted = PostCheckout(db, session, clock, pay);
    EXPECT_EQ(status(id), kPaid);
    EXPECT_EQ(LoadBooking(db, id)->bill, posted.bseqid);
    // cxyid carries each stylist's user id on the posted lines.
    EXPECT_EQ(db.scalar(u"select sum(amount) from t_bill_detail where cxyid=2"_s).toDouble(), 80);
    EXPECT_EQ(db.scalar(u"select sum(amount) from t_bill_detail where cxyid=3"_s).toDouble(), 32);

    // A later visit within 30 days counts 王芳's client as one who booked again.
    book(u"2026-05-20 10:00"_s, {line(kCut, kWang)});
    const mv::Booking second = *LoadBooking(db, book(u"2026-05-04 15:00"_s, {line(kCut, kWang)}));
    SetBookingStatus(db, second.id, kNoShow, u"顾客联系不上"_s);

    // The staff report over Monday to Sunday, 4 to 10 May.
    Query stats(
        db,
        RetailStats::Statement(RetailStats::Report::Staff, DayPeriod(kMonday, kMonday.addDays(6))));
    stats.exec();
    int rows = 0;
    while (stats.next()) {
        ++rows;
        const qint64 who = stats.integer(u"userid"_s);
        SCOPED_TRACE(who);
        if (who == kWang) {
            EXPECT_EQ(stats.integer(u"yysl"_s), 1);
            EXPECT_EQ(stats.integer(u"sysl"_s), 1);
            // Two 60-minute cuts on Monday, at 10:00 and at 15:00.
            EXPECT_DOUBLE_EQ(stats.real(u"yygs"_s), 2.0);  // 剪发 twice, the no-show included
            EXPECT_DOUBLE_EQ(stats.real(u"gzgs"_s), 54.0); // nine hours, Monday to Saturday
            // Booked hours over working hours as a percentage: 2 / 54 × 100 = 200/54.
            EXPECT_NEAR(stats.real(u"zyl"_s), 200.0 / 54, 1e-9);
            EXPECT_DOUBLE_EQ(stats.real(u"xsje"_s), 80);
            EXPECT_EQ(stats.integer(u"hkrs"_s), 1);
        } else if (who == kLi) {
            EXPECT_EQ(stats.integer(u"yysl"_s), 1);
            // Half an hour for the 30-minute care.
            EXPECT_DOUBLE_EQ(stats.real(u"yygs"_s), 0.5);
            EXPECT_DOUBLE_EQ(stats.real(u"xsje"_s), 32);
            EXPECT_EQ(stats.integer(u"hkrs"_s), 1); // the client came back, to another stylist
        }
    }
    // At least the two stylists appear; other users may add rows.
    EXPECT_GE(rows, 2);
}

// An emptied slip lets the booking go: the next posting of other lines leaves it in service.
TEST_P(AppointmentBook, EmptiedSlipLeavesTheBookingInService)
{
    const qint64 id = book(u"2026-05-04 10:00"_s, {line(kCut, kWang)});
    SetBookingStatus(db, id, kArrived, {});
    CheckoutBookings(db, {id});
    // Not rung up twice while it is on the slip.
    EXPECT_THROW(CheckoutBookings(db, {id}), UserError);
    EXPECT_EQ(count(u"t_sale"_s), 1);
    test::FakeClock clock{QDateTime(kMonday, QTime(11, 0))};
    // Voiding the slip releases the booking. The care line posted next is not tied to it, so the
    // booking stays in service with its till cleared.
    VoidSlip(db, session, clock, SlipKind::Sale);
    AddSaleLine(db, {kCare, 1, 40, {}, {}, true});
    CheckoutInput pay;
    pay.tendered = 40;
    PostCheckout(db, session, clock, pay);
    EXPECT_EQ(status(id), kInService);
    EXPECT_TRUE(
        db.scalar(u"select till from t_yy where id="_s + QString::number(id)).toString().isEmpty());
    // It can go onto a slip again and be paid then.
    CheckoutBookings(db, {id});
    pay.tendered = 100;
    // 100 matches the cut's list price, since this payment carries no card.
    PostCheckout(db, session, clock, pay);
    EXPECT_EQ(status(id), kPaid);
}

// Several bookings of one family on one slip: the member's card prices every line.
TEST_P(AppointmentBook, AFamilyOnOneSlip)
{
    const qint64 parent = book(u"2026-05-04 10:00"_s, {line(kCut, kWang)});
    // The child is a walk-in with a different stylist at the same time, and checkout takes the
    // bookings in either order.
    const qint64 child = book(u"2026-05-04 10:00"_s, {line(kCare, kLi)}, 0);
    for (qint64 id : {parent, child})
        SetBookingStatus(db, id, kArrived, {});
    const CheckoutResult r = CheckoutBookings(db, {child, parent});
    EXPECT_EQ(r.card, u"A001"_s);
    // The member's 80% prices both lines, the walk-in's care included: 80 + 32.
    EXPECT_EQ(db.scalar(u"select sum(amount) from t_sale"_s).toDouble(), 80 + 32);
    test::FakeClock clock{QDateTime(kMonday, QTime(11, 0))};
    CheckoutInput pay;
    pay.slip.card = r.card;
    pay.tendered = 112;
    const PostingResult posted = PostCheckout(db, session, clock, pay);
    // One posting pays both bookings with the same bill.
    EXPECT_EQ(LoadBooking(db, parent)->bill, posted.bseqid);
    EXPECT_EQ(LoadBooking(db, child)->bill, posted.bseqid);
}

// The clash check searches the stylist's lines by the index, not the whole table.
TEST(BookingPlan, ClashCheckSearchesTheIndex)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    // The named binds are the stylist (s), the window bounds (lo, e, b) and self, the booking left
    // out of its own check; 0 leaves none out.
    Query plan(db, u"explain query plan "_s + ClashSql());
    plan.bind(u"s"_s, 2)
        .bind(u"lo"_s, u"2026-05-03 09:59:00"_s)
        .bind(u"e"_s, u"2026-05-04 11:00:00"_s)
        .bind(u"b"_s, u"2026-05-04 10:00:00"_s)
        .bind(u"self"_s, 0)
        .exec();
    QString text;
    while (plan.next())
        text += plan.text(u"detail"_s) + u'\n';
    // The lines are reached by an index range on stylist and start, not by reading all of them.
    EXPECT_TRUE(
        text.contains(u"USING INDEX ix_yy_detail_cxyid_ksrq (cxyid=? AND ksrq>? AND ksrq<?)"_s))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"SCAN d"_s)) << text.toStdString();
}

} // namespace

namespace {

// Two tills (two processes) book the same half hours of one stylist at the same moment: every
// slot is taken exactly once, and each till hears "taken" for the ones the other got.
TEST_P(AppointmentBook, TwoTillsBookingTheSameSlotsTakeEachOnce)
{
    // Each till is a separate process running the booker with the data source, its till name, the
    // go file's path and the slot count.
    constexpr int kSlots = 16;
    const QString source = home.dataSource(GetParam());
    const QString go = home.file(u"go"_s);
    QProcess a;
    QProcess b;
    a.start(QStringLiteral(MORVIQUE_BOOKER), {source, u"till-a"_s, go, QString::number(kSlots)});
    b.start(QStringLiteral(MORVIQUE_BOOKER), {source, u"till-b"_s, go, QString::number(kSlots)});
    ASSERT_TRUE(a.waitForStarted());
    ASSERT_TRUE(b.waitForStarted());
    QThread::msleep(300); // both connected and waiting
    // Creating the go file, whose path both processes were given, releases them together.
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    ASSERT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    // Each process prints two numbers: the slots it booked and the slots it was told were taken.
    // The trailing newline is trimmed off the second.
    const QStringList ra = QString::fromUtf8(a.readAllStandardOutput()).split(u' ');
    const QStringList rb = QString::fromUtf8(b.readAllStandardOutput()).split(u' ');
    // Booked counts adding to 16, and taken counts adding to 16, mean each slot went to one till
    // and the other heard it was taken.
    EXPECT_EQ(ra.value(0).toInt() + rb.value(0).toInt(), kSlots);
    EXPECT_EQ(ra.value(1).trimmed().toInt() + rb.value(1).trimmed().toInt(), kSlots);
    EXPECT_EQ(count(u"t_yy"_s), kSlots);
    // No two lines of the stylist overlap.
    EXPECT_EQ(count(u"t_yy_detail x join t_yy_detail y on x.cxyid = y.cxyid and x.id < y.id "
                    "and x.ksrq < y.jsrq and y.ksrq < x.jsrq"_s),
              0);
}

} // namespace
