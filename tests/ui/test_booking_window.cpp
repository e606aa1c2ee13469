// "预约簿" by keyboard and mouse: booking a member for two services with two stylists, a clash
// refused, the statuses with their keys, checkout into the till, a block dragged and stretched.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>

#include "builders.h"
#include "core/admin/session.h"
#include "core/booking/booking.h"
#include "core/pos/posting.h"
#include "memberrows.h"
#include "modal.h"
#include "ui/booking/dayview.h"
#include "ui/booking/f_yy_list.h"
#include "ui/booking/f_yy_sz.h"
#include "ui/booking/f_yy_wh.h"
#include "ui/booking/f_yyb.h"
#include "ui/pos/f_sale.h"
#include "ui/widgets/datagrid.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

// User ids of the two stylists inserted in SetUp; the day view shows 王芳 in column 0 and 李强 in
// column 1.
constexpr qint64 kWang = 2;
constexpr qint64 kLi = 3;
// Goods ids of the two services, saved as 60 and 30 minutes long.
constexpr qint64 kCut = 11;
constexpr qint64 kCare = 12;
// A Monday; the fixture's clock opens on it at 09:00.
const QDate kMonday(2026, 5, 4);

struct BookWindow : test::WindowFixture
{
    BookWindow()
        : test::WindowFixture(QDateTime(kMonday, QTime(9, 0)))
    {}

    void SetUp() override
    {
        // Registered by name so Enter, the list and F9 can open these windows from the booking
        // book.
        RegisterWindow<Tt_yy_wh>(ctx.windows(), u"Tt_yy_wh"_s);
        RegisterWindow<Tt_yy_list>(ctx.windows(), u"Tt_yy_list"_s);
        RegisterWindow<Tt_sale>(ctx.windows(), u"Tt_sale"_s);
        Db &db = ctx.db();
        ctx.session() = Session{1, u"系统管理员"_s, home.dataFile()};
        db.exec(u"insert into t_user_info(userid, userbh, name) values(2, '2', '王芳')"_s);
        db.exec(u"insert into t_user_info(userid, userbh, name) values(3, '3', '李强')"_s);
        test::AddItem(db, {kCut, u"剪发"_s, u"jf"_s, u"全部"_s, {}, {}, 100.00});
        test::AddItem(db, {kCare, u"护理"_s, u"hl"_s, u"全部"_s, {}, {}, 40.00});
        SaveServiceTimes(db, kCut, {60, 0});
        SaveServiceTimes(db, kCare, {30, 0});
        // The gold-card grade at 80 turns 100.00 and 40.00 into 80 and 32 on the till.
        db.exec(u"insert into t_member_dj(hydj, djzk, zkqy) values('金卡', 80, 1)"_s);
        test::InsertMember(db,
                           {.memberid = 1,
                            .card = u"A001"_s,
                            .member = u"张三"_s,
                            .hydj = u"金卡"_s,
                            .sj = u"13900001111"_s,
                            .pym = u"zs"_s});
        // Days 1 to 6, 09:00 to 18:00, for both stylists.
        QList<WorkHours> week;
        for (int d = 1; d <= 6; ++d)
            week << WorkHours{d, QTime(9, 0), QTime(18, 0)};
        SaveWorkHours(db, kWang, week);
        SaveWorkHours(db, kLi, week);
    }

    // Moves the current cell with the arrow keys to the column and the time.
    static void go(Tt_yyb &w, int column, const QTime &at)
    {
        // Moves across first, then up or down; the target must lie inside the view, or the loops
        // never end.
        DayView *v = w.view();
        while (v->currentColumn() < column)
            QTest::keyClick(v, Qt::Key_Right);
        while (v->currentColumn() > column)
            QTest::keyClick(v, Qt::Key_Left);
        while (v->currentTime().time() < at)
            QTest::keyClick(v, Qt::Key_Down);
        while (v->currentTime().time() > at)
            QTest::keyClick(v, Qt::Key_Up);
    }
    QString status(qint64 id)
    {
        return LoadBooking(ctx.db(), id)->status;
    }
    qint64 onlyBooking()
    {
        // The newest booking's id; max over an empty table reads as 0.
        return ctx.db().scalar(u"select max(id) from t_yy"_s).toLongLong();
    }
};

TEST_F(BookWindow, BookByKeyboardRefuseAClashAndCheckOutIntoTheTill)
{
    Tt_yyb w(ctx, 0);
    w.show();
    DayView *v = w.view();
    ASSERT_EQ(v->columnCount(), 2);
    EXPECT_EQ(v->current()->title, u"王芳"_s);
    EXPECT_EQ(v->currentTime(), QDateTime(kMonday, QTime(9, 0)));

    // Enter on 王芳 10:00 books: the member, 剪发 with 王芳, then 护理 with 李强 after it.
    go(w, 0, QTime(10, 0));
    // The editor is filled from inside its modal loop; F10 in the note field ends it.
    test::AnswerNextModal<Tt_yy_wh>([](Tt_yy_wh *editor) {
        editor->setMember(1, u"张三"_s, {});
        editor->addService(kCut, u"剪发"_s);
        editor->addService(kCare, u"护理"_s);
        auto *stylist = editor->findChild<QComboBox *>(u"stylist1"_s);
        // stylist1 is the second line's picker; that line starts after the first, 10:00 + 60 min =
        // 11:00.
        stylist->setCurrentIndex(stylist->findData(kLi));
        QTest::keyClick(editor->findChild<QLineEdit *>(u"note"_s), Qt::Key_F10);
    });
    QTest::keyClick(v, Qt::Key_Return);
    const qint64 id = onlyBooking();
    ASSERT_GT(id, 0);
    const Booking b = *LoadBooking(ctx.db(), id);
    ASSERT_EQ(b.lines.size(), 2);
    EXPECT_EQ(b.lines.at(1).stylist, u"李强"_s);
    EXPECT_EQ(b.lines.at(1).start, QDateTime(kMonday, QTime(11, 0)));
    EXPECT_EQ(v->currentBooking(), id);
    EXPECT_TRUE(w.findChild<QLabel *>(u"details"_s)->text().contains(u"张三（A001）"_s));

    // 李强 at 10:30 (a free cell) for an hour runs into his 护理 at 11:00: refused with the
    // stylist and the times, nothing written.
    go(w, 1, QTime(10, 30));
    EXPECT_EQ(v->currentBooking(), 0);
    // The expectation is set inside the editor just before save(), which raises the clash message
    // and writes nothing.
    test::AnswerNextModal<Tt_yy_wh>([this](Tt_yy_wh *editor) {
        editor->setMember(1, u"张三"_s, {});
        editor->addService(kCut, u"剪发"_s);
        prompt->expect(Kind::Info,
                       u"提示"_s,
                       u"李强 2026-05-04 10:30-11:30 不能预约：已有预约 2026-05-04 11:00-11:30"
                       "（张三 护理）"_s);
        editor->save();
    });
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_EQ(onlyBooking(), id);
    EXPECT_TRUE(prompt->done());

    // The keys of the statuses; Del needs a reason.
    go(w, 0, QTime(10, 0));
    prompt->expect(Kind::Info, u"提示"_s, u"请先在“取消/爽约原因”中选择或输入原因"_s);
    // Without a reason the status stays booked.
    QTest::keyClick(v, Qt::Key_Delete);
    EXPECT_EQ(status(id), kBooked);
    // Focus goes back to the view so the function keys reach it.
    v->setFocus();
    QTest::keyClick(v, Qt::Key_F5);
    EXPECT_EQ(status(id), kConfirmed);
    QTest::keyClick(v, Qt::Key_F6);
    EXPECT_EQ(status(id), kArrived);

    // F9: both lines on the till's slip with their stylists and the member's price.
    test::AnswerNextModal<Tt_sale>([this](Tt_sale *till) {
        EXPECT_EQ(till->card(), u"A001"_s);
        Query q(ctx.db(), u"select goodsid, price, cxyname from t_sale order by id"_s);
        q.exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.text(u"cxyname"_s), u"王芳"_s);
        EXPECT_DOUBLE_EQ(q.real(u"price"_s), 80);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.text(u"cxyname"_s), u"李强"_s);
        EXPECT_DOUBLE_EQ(q.real(u"price"_s), 32);
        q.finish();
        // The cashier posts as usual.
        CheckoutInput pay;
        pay.slip.card = till->card();
        // 80 + 32, the two member prices.
        pay.tendered = 112;
        try {
            PostCheckout(ctx.db(), ctx.session(), ctx.clock(), pay);
        } catch (const PostingFailed &e) {
            ADD_FAILURE() << e.message().toStdString() << " " << e.detail().toStdString();
        } catch (const UserError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    });
    QTest::keyClick(v, Qt::Key_F9);
    // Posting the slip marks the booking paid and records its bill.
    EXPECT_EQ(status(id), kPaid);
    EXPECT_TRUE(w.findChild<QLabel *>(u"details"_s)->text().contains(u"状态：已结账"_s));
    EXPECT_GT(LoadBooking(ctx.db(), id)->bill, 0);
    EXPECT_TRUE(prompt->done());
}

TEST_F(BookWindow, DragMovesAndStretchesUnderTheSameRules)
{
    Session s = ctx.session();
    BookingInput in;
    in.memberId = 1;
    in.start = u"2026-05-04 10:00"_s;
    // One 60-minute cut with 王芳; the same input saved again at 14:00 gives the second booking.
    in.lines = {{kCut, kWang, 0, 60, 0}};
    const qint64 first = SaveBooking(ctx.db(), s, ctx.clock().now(), in);
    in.start = u"2026-05-04 14:00"_s;
    const qint64 second = SaveBooking(ctx.db(), s, ctx.clock().now(), in);

    Tt_yyb w(ctx, 0);
    w.show();
    DayView *v = w.view();
    const auto lineOf = [&](qint64 booking) {
        return LoadBooking(ctx.db(), booking)->lines.at(0);
    };

    // 10:00 王芳 dragged to 李强's column at 11:00.
    QRect r = v->lineRect(lineOf(first).id);
    // Pressing 5 px below a block's top grabs its body and moves it; pressing on its last pixel
    // row grabs the lower edge and stretches it.
    QPoint from(r.center().x(), r.top() + 5);
    // Rows are 15 minutes from 09:00, so row 8 is 11:00; column 1 is 李强.
    QPoint to(v->cellRect(1, 0).center().x(), v->cellRect(1, 8).top() + 5);
    QTest::mousePress(v, Qt::LeftButton, {}, from);
    QTest::mouseMove(v, to);
    QTest::mouseRelease(v, Qt::LeftButton, {}, to);
    EXPECT_EQ(lineOf(first).stylistId, kLi);
    EXPECT_EQ(lineOf(first).start, QDateTime(kMonday, QTime(11, 0)));

    // Stretching the 14:00 block to 15:30 makes the service 90 minutes.
    r = v->lineRect(lineOf(second).id);
    from = QPoint(r.center().x(), r.bottom() - 1);
    // Row 26 is 15:30, so 14:00 to 15:30 makes 90 minutes.
    to = QPoint(r.center().x(), v->cellRect(0, 26).top());
    QTest::mousePress(v, Qt::LeftButton, {}, from);
    QTest::mouseMove(v, to);
    QTest::mouseRelease(v, Qt::LeftButton, {}, to);
    EXPECT_EQ(lineOf(second).duration, 90);

    // Dropping it onto 李强's 11:00 booking is a clash: refused, the block stays.
    r = v->lineRect(lineOf(second).id);
    from = QPoint(r.center().x(), r.top() + 5);
    to = QPoint(v->cellRect(1, 0).center().x(), v->cellRect(1, 8).top() + 5);
    // Now 90 minutes long, the block at 11:00 would run 11:00-12:30 over 李强's 11:00-12:00 cut.
    prompt->expect(Kind::Info,
                   u"提示"_s,
                   u"李强 2026-05-04 11:00-12:30 不能预约：已有预约 2026-05-04 11:00-12:00"
                   "（张三 剪发）"_s);
    QTest::mousePress(v, Qt::LeftButton, {}, from);
    QTest::mouseMove(v, to);
    QTest::mouseRelease(v, Qt::LeftButton, {}, to);
    EXPECT_EQ(lineOf(second).stylistId, kWang);
    EXPECT_EQ(lineOf(second).start, QDateTime(kMonday, QTime(14, 0)));

    // Past the day's end: the administrator holds "预约设置" and is asked.
    r = v->lineRect(lineOf(second).id);
    from = QPoint(r.center().x(), r.top() + 5);
    to = QPoint(r.center().x(), v->cellRect(0, 34).top() + 5); // 17:30
    // 17:30 plus 90 minutes ends at 19:00, past the 18:00 close; answering No keeps the block at
    // 14:00.
    prompt->expect(Kind::Question,
                   u"提示"_s,
                   u"王芳 2026-05-04 17:30-19:00 不在工作时间内（09:00-18:00）\n仍然预约吗？"_s,
                   Prompt::Answer::No);
    QTest::mousePress(v, Qt::LeftButton, {}, from);
    QTest::mouseMove(v, to);
    QTest::mouseRelease(v, Qt::LeftButton, {}, to);
    EXPECT_EQ(lineOf(second).start, QDateTime(kMonday, QTime(14, 0)));
    EXPECT_TRUE(prompt->done());
}

TEST_F(BookWindow, WeekViewSearchAndTheListOfTomorrow)
{
    Session s = ctx.session();
    BookingInput in;
    in.memberId = 1;
    in.start = u"2026-05-05 10:00"_s;
    in.lines = {{kCut, kWang, 0, 60, 0}};
    SaveBooking(ctx.db(), s, ctx.clock().now(), in);

    Tt_yyb w(ctx, 0);
    w.show();
    // Search by pinyin initials jumps to the day of the booking.
    auto *search = w.findChild<QLineEdit *>(u"search"_s);
    // zs is the member's pym; Return jumps to Tuesday, the day of his only booking.
    QTest::keyClicks(search, u"zs"_s);
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(w.day(), kMonday.addDays(1));
    EXPECT_GT(w.view()->currentBooking(), 0);

    // One stylist's week: seven columns, the booking on Tuesday's.
    auto *stylist = w.findChild<QComboBox *>(u"weekStylist"_s);
    stylist->setCurrentIndex(stylist->findData(kWang));
    // Seven day columns for the chosen stylist replace the one column per stylist.
    w.findChild<QCheckBox *>(u"weekView"_s)->setChecked(true);
    ASSERT_EQ(w.view()->columnCount(), 7);
    EXPECT_EQ(w.view()->bookings().size(), 1);

    // 明日预约: tomorrow's clients with their phones, through the query frame.
    Tt_yy_list list(ctx, Tt_yy_list::Tomorrow);
    list.show();
    ASSERT_EQ(list.grid()->rowCount(), 1);
    EXPECT_EQ(list.currentValue(u"sj"_s).toString(), u"13900001111"_s);
    EXPECT_EQ(list.title(), u"明日预约"_s);
}

TEST_F(BookWindow, SettingsKeepHoursBlocksAndReasons)
{
    Tt_yy_sz w(ctx, 0);
    w.show();
    w.selectStylist(kLi);
    // Adding day 7 and dropping day 1 leaves six days, numbered 2 to 7.
    w.findChild<QCheckBox *>(u"day7"_s)->setChecked(true);
    w.findChild<QCheckBox *>(u"day1"_s)->setChecked(false);
    prompt->expect(Kind::Info, u"提示"_s, u"李强的工作时间已保存"_s);
    w.saveHours();
    const QList<WorkHours> hours = LoadWorkHours(ctx.db(), kLi);
    ASSERT_EQ(hours.size(), 6);
    EXPECT_EQ(hours.first().weekday, 2);
    EXPECT_EQ(hours.last().weekday, 7);

    // A day that ends before it starts is refused.
    w.findChild<QTimeEdit *>(u"to2"_s)->setTime(QTime(8, 0));
    prompt->expect(Kind::Info, u"提示"_s, u"周二的下班时间必须晚于上班时间"_s);
    w.saveHours();
    EXPECT_EQ(LoadWorkHours(ctx.db(), kLi).size(), 6);
    EXPECT_TRUE(prompt->done());
}

} // namespace
