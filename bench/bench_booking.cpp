// The appointment book on a salon's busy quarter: 10 stylists, 60 bookings each a day, 90 days
// (54,000 bookings). The day view's data (the day's stylists and bookings with their lines) and
// the clash check of a new booking, each beside its floor: the same statements straight through
// SQLite's C API, prepared once, with typed reads.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

#include <QTemporaryDir>

#include "core/admin/password.h"
#include "core/booking/booking.h"
#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/data/schema.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Stylist ids are 10 + s, so the book holds stylists 10 to 19; the clash benchmarks below ask
// about stylist 14.
constexpr int kStylists = 10;
// Slot i starts i × 600 seconds after 08:00, so the last slot (i = 59) starts at 17:50 and ends at
// 18:00, leaving each stylist's day booked back to back.
constexpr int kPerDay = 60; // bookings of one stylist a day, 10 minutes each
constexpr int kDays = 90;
const QDate kFirstDay(2026, 1, 5);
// 45 days after the first day falls inside the 90 booked days, so the shown day carries its full
// 10 × 60 = 600 bookings.
const QDate kShownDay = kFirstDay.addDays(45);

// Builds the book file on the first call only: both statics are set once, and the static
// QTemporaryDir keeps the file on disk until the process ends.
const QString &BookFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(u"book.db"_s);
        CreateDataFile(p, HashPassword(u"888"_s));
        Db db;
        db.open(p);
        // One transaction around all the inserts, committed at the end, so the 54,000 heads and
        // their lines are not each committed on their own.
        Transaction tx(db);
        db.exec(
            u"insert into t_goods_info(goodsid, goods, price, yysc) values(1, '剪发', 50, 10)"_s);
        Query user(db, u"insert into t_user_info(userid, userbh, name) values(:a, :a2, :b)"_s);
        Query hours(db,
                    u"insert into t_yy_gzsj(userid, xq, ksfz, jsfz) values(:a, :b, 480, 1200)"_s);
        for (int s = 0; s < kStylists; ++s) {
            user.bind(u"a"_s, 10 + s)
                .bind(u"a2"_s, QString::number(10 + s))
                .bind(u"b"_s, u"员工"_s + QString::number(s))
                .exec();
            // Seven rows per stylist, one for each value of b from 1 to 7, all with the same two
            // fixed numbers.
            for (int d = 1; d <= 7; ++d)
                hours.bind(u"a"_s, 10 + s).bind(u"b"_s, d).exec();
        }
        Query head(db,
                   u"insert into t_yy(member, sj, ksrq, ksfz, zt, userid, czrq) "
                   "values(:a, '13900000000', :b, 0, '已预约', 1, :b2)"_s);
        Query line(db,
                   u"insert into t_yy_detail(yyid, goodsid, cxyid, ksrq, mjs, jsrq, py, sc, clsj) "
                   "values(:a, 1, :b, :c, :d, :d2, 0, 10, 0)"_s);
        // 90 days × 10 stylists × 60 slots = 54,000 heads, each given exactly one line below.
        for (int day = 0; day < kDays; ++day)
            for (int s = 0; s < kStylists; ++s)
                for (int i = 0; i < kPerDay; ++i) {
                    const QDateTime start(kFirstDay.addDays(day), QTime(8, 0).addSecs(i * 600));
                    const QString from = DateTimeText(start);
                    const QString to = DateTimeText(start.addSecs(600));
                    // The head's ksrq and czrq both take the slot's start text, and every head is
                    // written with userid 1.
                    head.bind(u"a"_s, u"顾客"_s + QString::number(i))
                        .bind(u"b"_s, from)
                        .bind(u"b2"_s, from)
                        .exec();
                    // The line is tied to its head through the head's new row id, so this must run
                    // right after the head's insert.
                    line.bind(u"a"_s, head.lastInsertId())
                        .bind(u"b"_s, 10 + s)
                        .bind(u"c"_s, from)
                        .bind(u"d"_s, to)
                        .bind(u"d2"_s, to)
                        .exec();
                }
        tx.commit();
        // Run after the commit so SQLite's planner has statistics for the filled tables before any
        // benchmark queries them.
        db.exec(u"analyze"_s);
        return p;
    }();
    return path;
}

// The connection is opened outside the timed loop; each iteration times both calls the day view
// needs.
void BM_DayViewData(benchmark::State &state)
{
    Db db;
    db.open(BookFile());
    for (auto _ : state) {
        const QList<Stylist> stylists = DayStylists(db, kShownDay);
        const QList<Booking> bookings = DayBookings(db, kShownDay);
        // Throwing on a wrong count stops the run rather than timing a query that returns the
        // wrong day.
        if (stylists.size() != kStylists || bookings.size() != kStylists * kPerDay)
            throw std::runtime_error("wrong day");
        benchmark::DoNotOptimize(bookings);
    }
}
BENCHMARK(BM_DayViewData)->Unit(benchmark::kMillisecond);

// Owns one raw connection: opened in the constructor, closed in the destructor.
struct Handle
{
    sqlite3 *db = nullptr;
    explicit Handle(const QString &path)
    {
        sqlite3_open(path.toUtf8().constData(), &db);
    }
    ~Handle()
    {
        sqlite3_close(db);
    }
    sqlite3_stmt *prepare(const std::string &sql) const
    {
        sqlite3_stmt *st = nullptr;
        // A failed prepare throws with SQLite's own message.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        return st;
    }
};

// Looks the parameter up by its full name, colon included; SQLITE_TRANSIENT makes SQLite copy the
// bytes, so the string need not outlive the call.
void BindText(sqlite3_stmt *st, const char *name, const std::string &value)
{
    sqlite3_bind_text(st,
                      sqlite3_bind_parameter_index(st, name),
                      value.c_str(),
                      int(value.size()),
                      SQLITE_TRANSIENT);
}

// The floor of the day view's data: the same two statements the book runs, typed reads.
void BM_DayViewDataFloor(benchmark::State &state)
{
    Handle h(BookFile());
    sqlite3_stmt *lines = h.prepare(
        "select y.id, y.memberid, m.card, y.member, y.sj, y.ksrq as yksrq, y.zt, y.bz, y.yy, "
        "y.bseqid, d.id as did, d.goodsid, g.goods, d.cxyid, u.name as stylist, d.ksrq, d.mjs, "
        "d.jsrq, d.py, d.sc, d.clsj from t_yy y join t_yy_detail d on d.yyid = y.id "
        "left join t_member m on m.memberid = y.memberid "
        "left join t_goods_info g on g.goodsid = d.goodsid "
        "left join t_user_info u on u.userid = d.cxyid where y.id in (select y.id from t_yy y "
        "join t_yy_detail d on d.yyid = y.id where d.ksrq >= :a and d.ksrq < :b) "
        "order by y.ksrq, y.id, d.py, d.id");
    // The two bounds make the half-open range [shown day, next day) on the lines' ksrq.
    const std::string from = DateText(kShownDay).toStdString();
    const std::string to = DateText(kShownDay.addDays(1)).toStdString();
    for (auto _ : state) {
        // Bound again on every pass, after the reset at the end of the previous one.
        BindText(lines, ":a", from);
        BindText(lines, ":b", to);
        int rows = 0;
        double sum = 0;
        while (sqlite3_step(lines) == SQLITE_ROW) {
            ++rows;
            // Columns 0 and 19 are y.id and d.sc, read as integers; the sum keeps the reads from
            // being optimised away.
            sum += double(sqlite3_column_int64(lines, 0)) + double(sqlite3_column_int64(lines, 19));
            // The text columns: member, sj, yksrq, zt, goods, stylist, ksrq, mjs and jsrq.
            for (int c : {3, 4, 5, 6, 12, 14, 15, 16, 17})
                benchmark::DoNotOptimize(sqlite3_column_text(lines, c));
        }
        sqlite3_reset(lines);
        // Each booking has one line, so the joined rows equal the 600 bookings of the day.
        if (rows != kStylists * kPerDay)
            throw std::runtime_error("wrong day");
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(lines);
}
BENCHMARK(BM_DayViewDataFloor)->Unit(benchmark::kMillisecond);

// The clash check of one line, as SaveBooking runs it (a kept statement).
void BM_ClashCheck(benchmark::State &state)
{
    Db db;
    db.open(BookFile());
    // 12:05 lies inside the 12:00–12:10 slot that stylist 14 has booked, so the check must find a
    // clash.
    const QDateTime at(kShownDay, QTime(12, 5));
    for (auto _ : state) {
        // The kept statement is fetched on each pass, as SaveBooking fetches it, so that lookup is
        // part of the timed cost.
        Query &q = db.prepared(ClashSql());
        q.bind(u"s"_s, 14)
            .bind(u"lo"_s, DateTimeText(at.addDays(-1)))
            .bind(u"e"_s, DateTimeText(at.addSecs(1800)))
            .bind(u"b"_s, DateTimeText(at))
            .bind(u"self"_s, 0);
        if (!q.first())
            throw std::runtime_error("no clash found");
        benchmark::DoNotOptimize(q.text(u"ksrq"_s));
        // Done before the next pass binds the same kept statement again.
        q.finish();
    }
}
BENCHMARK(BM_ClashCheck)->Unit(benchmark::kMicrosecond);

void BM_ClashCheckFloor(benchmark::State &state)
{
    Handle h(BookFile());
    // The same SQL as the kept statement, prepared once; the date texts are also built outside the
    // loop, so only binding, one step and the reset are timed.
    sqlite3_stmt *st = h.prepare(ClashSql().toStdString());
    const QDateTime at(kShownDay, QTime(12, 5));
    const std::string lo = DateTimeText(at.addDays(-1)).toStdString();
    const std::string e = DateTimeText(at.addSecs(1800)).toStdString();
    const std::string b = DateTimeText(at).toStdString();
    for (auto _ : state) {
        sqlite3_bind_int64(st, sqlite3_bind_parameter_index(st, ":s"), 14);
        BindText(st, ":lo", lo);
        BindText(st, ":e", e);
        BindText(st, ":b", b);
        sqlite3_bind_int64(st, sqlite3_bind_parameter_index(st, ":self"), 0);
        // Only the first row is read, as the clash check needs one row.
        if (sqlite3_step(st) != SQLITE_ROW)
            throw std::runtime_error("no clash found");
        benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}
BENCHMARK(BM_ClashCheckFloor)->Unit(benchmark::kMicrosecond);

} // namespace
