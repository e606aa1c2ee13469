/*
 * Stores bookings: a row in t_yy with one or more lines in t_yy_detail, each a service by one
 * stylist at an offset from the booking start, whose last processing minutes leave the stylist
 * free. SaveBooking is the one write path: it plans the lines, checks clashes and, unless allowed,
 * hours and blocked periods, then rewrites the booking and its lines in one transaction. The move
 * and stretch calls rebuild the stored booking as input and resave it. CheckoutBookings puts lines
 * on this till's sale, and SettleSlipBookings later releases them and marks fully rung-up bookings
 * paid. Reads go through ReadBookings.
 */
#include "core/booking/booking.h"

#include <algorithm>

#include <QHash>
#include <QSet>

#include "core/admin/session.h"
#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/data/sqltext.h"
#include "core/data/writebatch.h"
#include "core/fielderror.h"
#include "core/members/pricerule.h"
#include "core/pos/slip.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString kTimeFormat = u"HH:mm"_s;

// The statuses in which a booking holds its stylists' time.
const QString kHoldsTime = u"y.zt <> '已取消' and y.zt <> '爽约'"_s;

QString Hm(const QDateTime &dt)
{
    return dt.time().toString(kTimeFormat);
}

// Only the end's clock time is shown, so a span crossing midnight shows no second date.
QString When(const QDateTime &from, const QDateTime &to)
{
    return from.toString(u"yyyy-MM-dd HH:mm"_s) + u'-' + Hm(to);
}

// Minutes since 1970 of the wall-clock time, for arithmetic both engines do the same way.
qint64 EpochMinutes(const QDateTime &dt)
{
    // The value is rebuilt as UTC from its date and time, so the zone is ignored: a wall clock of
    // 01:00 on the first day of 1970 always gives 60.
    return QDateTime(dt.date(), dt.time(), Qt::UTC).toSecsSinceEpoch() / 60;
}

QString WeekdayName(int weekday)
{
    static const QStringList names = {
        u"周一"_s, u"周二"_s, u"周三"_s, u"周四"_s, u"周五"_s, u"周六"_s, u"周日"_s};
    // weekday is Qt's 1 for Monday to 7 for Sunday; any other value gives an empty name through
    // value().
    return names.value(weekday - 1);
}

QString UserName(Db &db, qint64 userId)
{
    Query q(db, u"select name from t_user_info where userid=:a"_s);
    q.bind(u"a"_s, userId);
    // An unknown user id gives an empty name, which PlanLines and AddBlock treat as no such
    // stylist.
    return q.first() ? q.text(u"name"_s) : QString();
}

QTime TimeOfMinutes(qint64 minutes)
{
    // Converts minutes since midnight stored by SaveWorkHours back into a time. For example, 570
    // becomes 09:30.
    return QTime(0, 0).addSecs(static_cast<int>(minutes) * 60);
}

std::optional<WorkHours> HoursOn(Db &db, qint64 stylistId, int weekday)
{
    Query q(db, u"select ksfz, jsfz from t_yy_gzsj where userid=:a and xq=:b"_s);
    q.bind(u"a"_s, stylistId).bind(u"b"_s, weekday);
    // No row for that weekday means the stylist does not work that day.
    if (!q.first())
        return std::nullopt;
    return WorkHours{
        weekday, TimeOfMinutes(q.integer(u"ksfz"_s)), TimeOfMinutes(q.integer(u"jsfz"_s))};
}

// A validated input line with its times resolved. start is the booking start plus offset, end is
// start plus duration, and busyEnd is end less processing. For example, a booking at 10:00 with
// offset 30, duration 90 and processing 40 gives 10:30, 12:00 and 11:20.
struct PlannedLine
{
    BookingLineInput input;
    QString stylist;
    QString goods;
    QDateTime start;
    QDateTime busyEnd;
    QDateTime end;
};

// The hours and blocked periods of the line's stylist; throws OutsideHours.
void CheckHours(Db &db, const PlannedLine &line)
{
    // dayOfWeek's 1–7 matches the weekday values SaveWorkHours stores.
    const int weekday = line.start.date().dayOfWeek();
    const std::optional<WorkHours> hours = HoursOn(db, line.input.stylistId, weekday);
    if (!hours)
        throw OutsideHours(line.stylist + u" "_s + line.start.date().toString(u"yyyy-MM-dd"_s)
                           + u"（"_s + WeekdayName(weekday) + u"）不上班"_s);
    const QDateTime dayFrom(line.start.date(), hours->from);
    const QDateTime dayTo(line.start.date(), hours->to);
    // The whole line, processing included, must fit that day's hours. Both bounds fall on the
    // start's date, so a line running past midnight always fails here.
    if (line.start < dayFrom || line.end > dayTo)
        throw OutsideHours(line.stylist + u" "_s + When(line.start, line.end)
                           + u" 不在工作时间内（"_s + hours->from.toString(kTimeFormat) + u'-'
                           + hours->to.toString(kTimeFormat) + u"）"_s);
    // A blocked period overlaps when it begins before the line ends and ends after it starts;
    // periods only touching an end pass. Only the earliest is reported.
    Query q(db,
            u"select ksrq, jsrq, bz from t_yy_zt where userid=:a and ksrq < :b and jsrq > :c "
            "order by ksrq limit 1"_s);
    q.bind(u"a"_s, line.input.stylistId)
        .bind(u"b"_s, DateTimeText(line.end))
        .bind(u"c"_s, DateTimeText(line.start));
    if (q.first()) {
        const QString note = q.text(u"bz"_s).trimmed();
        throw OutsideHours(
            line.stylist + u" "_s + When(line.start, line.end) + u" 在停约时段内（"_s
            + When(ParseDateTime(q.text(u"ksrq"_s)), ParseDateTime(q.text(u"jsrq"_s)))
            + (note.isEmpty() ? QString() : u" "_s + note) + u"）"_s);
    }
}

// Another booking keeping the stylist busy during the line's busy time; throws BookingClash.
// The search runs on the index (cxyid, ksrq): a line starts at most one day before it ends.
void CheckClash(Db &db, const PlannedLine &line, qint64 self)
{
    if (line.busyEnd <= line.start)
        return; // all processing: the stylist is never busy
    // The statement is kept by db and run once per line, so it is finished on both the throwing
    // and the returning path.
    Query &q = db.prepared(ClashSql());
    q.bind(u"s"_s, line.input.stylistId)
        .bind(u"lo"_s, DateTimeText(line.start.addSecs(-kMaxMinutes * 60 - 60)))
        .bind(u"e"_s, DateTimeText(line.busyEnd))
        .bind(u"b"_s, DateTimeText(line.start))
        .bind(u"self"_s, self);
    if (q.first()) {
        const QString other = q.text(u"member"_s) + u" "_s + q.text(u"goods"_s);
        const QString text =
            line.stylist + u" "_s + When(line.start, line.busyEnd) + u" 不能预约：已有预约 "_s
            + When(ParseDateTime(q.text(u"ksrq"_s)), ParseDateTime(q.text(u"mjs"_s))) + u"（"_s
            + other.trimmed() + u"）"_s;
        q.finish();
        throw BookingClash(text);
    }
    q.finish();
}

void CheckLineNumbers(const BookingLineInput &l)
{
    // duration is 1 to kMaxMinutes, processing is 0 to duration−1, and offset is 0 to kMaxMinutes,
    // so every line is busy for at least one minute.
    if (l.duration <= 0 || l.duration > kMaxMinutes)
        throw FieldError(u"duration"_s, u"服务时长必须大于0分钟且不超过一天"_s);
    if (l.processing < 0 || l.processing >= l.duration)
        throw FieldError(u"processing"_s, u"等待时间不能小于0，且必须小于服务时长"_s);
    if (l.offset < 0 || l.offset > kMaxMinutes)
        throw FieldError(u"offset"_s, u"项目开始时间必须在预约开始后一天之内"_s);
}

QList<PlannedLine> PlanLines(Db &db, const QDateTime &start, const QList<BookingLineInput> &lines)
{
    if (lines.isEmpty())
        throw FieldError(u"lines"_s, u"请选择预约的服务项目"_s);
    QList<PlannedLine> planned;
    for (const BookingLineInput &l : lines) {
        CheckLineNumbers(l);
        PlannedLine p;
        p.input = l;
        // Both a non-positive id and an id with no user name are rejected as a missing stylist.
        p.stylist = UserName(db, l.stylistId);
        if (l.stylistId <= 0 || p.stylist.isEmpty())
            throw FieldError(u"stylist"_s, u"请选择服务的员工（该员工不存在）"_s);
        Query g(db, u"select goods from t_goods_info where goodsid=:a"_s);
        g.bind(u"a"_s, l.goodsId);
        if (!g.first())
            throw FieldError(u"lines"_s, u"服务项目不存在，请重新选择"_s);
        p.goods = g.text(u"goods"_s);
        // The minute counts are validated above, so the arithmetic stays within a day or two of
        // the booking start.
        p.start = start.addSecs(l.offset * 60);
        p.end = p.start.addSecs(l.duration * 60);
        p.busyEnd = p.end.addSecs(-l.processing * 60);
        planned << p;
    }
    // One stylist twice in the same booking, busy at once.
    for (int i = 0; i < planned.size(); ++i)
        for (int j = i + 1; j < planned.size(); ++j) {
            const PlannedLine &a = planned.at(i);
            const PlannedLine &b = planned.at(j);
            if (a.input.stylistId == b.input.stylistId && a.start < b.busyEnd
                && b.start < a.busyEnd)
                throw BookingClash(a.stylist + u" 在本预约中的 "_s + a.goods + u" 与 "_s + b.goods
                                   + u" 时间重叠，不能同时服务"_s);
        }
    return planned;
}

void WriteLines(Db &db, qint64 bookingId, const QList<PlannedLine> &planned)
{
    // Lines are replaced wholesale, old rows deleted and new ones inserted, so earlier line rows
    // do not survive a save.
    Query(db, u"delete from t_yy_detail where yyid=:a"_s).bind(u"a"_s, bookingId).exec();
    Query ins(db,
              u"insert into t_yy_detail(yyid, goodsid, cxyid, ksrq, mjs, jsrq, py, sc, clsj) "
              "values(:a, :b, :c, :d, :e, :f, :g, :h, :i)"_s);
    for (const PlannedLine &p : planned)
        ins.bind(u"a"_s, bookingId)
            .bind(u"b"_s, p.input.goodsId)
            .bind(u"c"_s, p.input.stylistId)
            .bind(u"d"_s, DateTimeText(p.start))
            .bind(u"e"_s, DateTimeText(p.busyEnd))
            .bind(u"f"_s, DateTimeText(p.end))
            .bind(u"g"_s, p.input.offset)
            .bind(u"h"_s, p.input.duration)
            .bind(u"i"_s, p.input.processing)
            .exec();
}

void CheckPlan(Db &db, const QList<PlannedLine> &planned, qint64 self, bool allowOutsideHours)
{
    // Every line is checked for clashes before any hours are checked. allowOutsideHours skips only
    // the hours and blocked-period checks, never the clash check.
    for (const PlannedLine &p : planned)
        CheckClash(db, p, self);
    if (!allowOutsideHours)
        for (const PlannedLine &p : planned)
            CheckHours(db, p);
}

bool StatusIsOpen(const QString &status)
{
    // Paid, no-show and cancelled bookings are closed; only these four statuses can still be
    // edited or moved.
    return status == kBooked || status == kConfirmed || status == kArrived || status == kInService;
}

QString StatusOf(Db &db, qint64 id)
{
    Query q(db, u"select zt from t_yy where id=:a"_s);
    q.bind(u"a"_s, id);
    if (!q.first())
        throw UserError(u"该预约已不存在"_s);
    return q.text(u"zt"_s);
}

// The bookings read by `where` (on t_yy y and t_yy_detail d), with all their lines.
QList<Booking> ReadBookings(Db &db, const QString &where, const SqlStatement &binds)
{
    // `where` filters a subquery of booking ids, so a booking with any matching line comes back
    // with all its lines. Ordering by booking start and id keeps each booking's rows adjacent,
    // which the grouping loop below needs.
    SqlStatement st{
        u"select y.id, y.memberid, m.card, y.member, y.sj, y.ksrq as yksrq, y.zt, y.bz, y.yy, "
        "y.bseqid, d.id as did, d.goodsid, g.goods, d.cxyid, u.name as stylist, d.ksrq, d.mjs, "
        "d.jsrq, d.py, d.sc, d.clsj from t_yy y join t_yy_detail d on d.yyid = y.id "
        "left join t_member m on m.memberid = y.memberid "
        "left join t_goods_info g on g.goodsid = d.goodsid "
        "left join t_user_info u on u.userid = d.cxyid where y.id in (select y.id from t_yy y "
        "join t_yy_detail d on d.yyid = y.id where "_s
            + where + u") order by y.ksrq, y.id, d.py, d.id"_s,
        binds.binds};
    // A kept statement: the book reads its day at every change, and on a data file it then runs
    // straight on SQLite.
    Query &q = db.prepared(st.sql);
    for (const auto &[name, value] : st.binds)
        q.bind(name, value);
    q.exec();
    QList<Booking> out;
    while (q.next()) {
        const qint64 id = q.integer(u"id"_s);
        // A new booking begins whenever the id changes; this relies on the ordering above.
        if (out.isEmpty() || out.last().id != id) {
            Booking b;
            b.id = id;
            b.memberId = q.integer(u"memberid"_s);
            b.card = q.text(u"card"_s);
            b.name = q.text(u"member"_s);
            b.phone = q.text(u"sj"_s);
            b.start = ParseDateTime(q.text(u"yksrq"_s));
            b.status = q.text(u"zt"_s);
            b.note = q.text(u"bz"_s);
            b.reason = q.text(u"yy"_s);
            b.bill = q.integer(u"bseqid"_s);
            out << b;
        }
        BookingLine l;
        l.id = q.integer(u"did"_s);
        l.goodsId = q.integer(u"goodsid"_s);
        l.goods = q.text(u"goods"_s);
        l.stylistId = q.integer(u"cxyid"_s);
        l.stylist = q.text(u"stylist"_s);
        l.start = ParseDateTime(q.text(u"ksrq"_s));
        l.busyEnd = ParseDateTime(q.text(u"mjs"_s));
        l.end = ParseDateTime(q.text(u"jsrq"_s));
        l.offset = static_cast<int>(q.integer(u"py"_s));
        l.duration = static_cast<int>(q.integer(u"sc"_s));
        l.processing = static_cast<int>(q.integer(u"clsj"_s));
        out.last().lines << l;
    }
    q.finish();
    return out;
}

} // namespace

// Binds are s for the stylist, lo, e and b for the bounds, and self for the booking to leave out.
// Bookings that are cancelled or no-shows hold no time.
QString ClashSql()
{
    return u"select d.ksrq, d.mjs, y.member, g.goods from t_yy_detail d "
           "join t_yy y on y.id = d.yyid left join t_goods_info g on g.goodsid = d.goodsid "
           "where d.cxyid = :s and d.ksrq > :lo and d.ksrq < :e and d.mjs > :b "
           "and d.yyid <> :self and "_s
           + kHoldsTime + u" order by d.ksrq limit 1"_s;
}

const QStringList &BookingStatuses()
{
    static const QStringList all = {
        kBooked, kConfirmed, kArrived, kInService, kPaid, kNoShow, kCancelled};
    return all;
}

QDateTime Booking::end() const
{
    // A booking without lines ends at its start; otherwise it ends at the latest line end,
    // processing included.
    QDateTime last = start;
    for (const BookingLine &l : lines)
        last = std::max(last, l.end);
    return last;
}

QDateTime ParseBookingStart(const QString &text)
{
    const QString t = text.trimmed();
    // Both minute and second precision are accepted; seconds are then dropped, so 09:30:45 becomes
    // 09:30.
    QDateTime dt = QDateTime::fromString(t, u"yyyy-MM-dd HH:mm"_s);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, u"yyyy-MM-dd HH:mm:ss"_s);
    if (!dt.isValid())
        throw FieldError(u"start"_s, u"预约时间不是有效的时间（例如 2026-05-04 09:30）"_s);
    dt.setTime(QTime(dt.time().hour(), dt.time().minute()));
    return dt;
}

qint64 SaveBooking(Db &db, const Session &session, const QDateTime &now, const BookingInput &input)
{
    const QDateTime start = ParseBookingStart(input.start);
    QString name = input.name.trimmed();
    QString phone = input.phone.trimmed();
    // The member lookup, status check, planning, checks and writes share one transaction, so the
    // checks see the data the writes change.
    Transaction tx(db);
    // For a member, the stored name always replaces the typed one, while the stored phone is used
    // only when none was typed.
    if (input.memberId > 0) {
        Query m(db, u"select member, sj from t_member where memberid=:a"_s);
        m.bind(u"a"_s, input.memberId);
        if (!m.first())
            throw FieldError(u"name"_s, u"该会员已不存在，请重新选择"_s);
        name = m.text(u"member"_s);
        if (phone.isEmpty())
            phone = m.text(u"sj"_s);
    }
    if (name.isEmpty())
        throw FieldError(u"name"_s, u"请输入顾客姓名或选择会员"_s);
    // A non-zero id that no longer exists throws from StatusOf.
    if (input.id > 0 && !StatusIsOpen(StatusOf(db, input.id)))
        throw UserError(u"该预约已结账、爽约或取消，不能再修改"_s);

    const QList<PlannedLine> planned = PlanLines(db, start, input.lines);
    // input.id is the booking left out of the clash search; a new booking passes 0.
    CheckPlan(db, planned, input.id, input.allowOutsideHours);

    qint64 id = input.id;
    // A new booking starts as kBooked. An update never touches status, reason, user or creation
    // time.
    if (id == 0) {
        Query ins(db,
                  u"insert into t_yy(memberid, member, sj, ksrq, ksfz, zt, bz, userid, czrq) "
                  "values(:a, :b, :c, :d, :e, :f, :g, :h, :i)"_s);
        // A memberId of 0 or less is stored as NULL, so the booking stays a walk-in by name and
        // phone.
        ins.bind(u"a"_s, input.memberId > 0 ? QVariant(input.memberId) : QVariant())
            .bind(u"b"_s, name)
            .bind(u"c"_s, phone)
            .bind(u"d"_s, DateTimeText(start))
            .bind(u"e"_s, EpochMinutes(start))
            .bind(u"f"_s, kBooked)
            .bind(u"g"_s, input.note.trimmed())
            .bind(u"h"_s, session.userId)
            .bind(u"i"_s, DateTimeText(now))
            .exec();
        // The new row's id is returned and keys the lines written below.
        id = ins.lastInsertId();
    } else {
        Query up(db,
                 u"update t_yy set memberid=:a, member=:b, sj=:c, ksrq=:d, ksfz=:e, bz=:g "
                 "where id=:id"_s);
        up.bind(u"a"_s, input.memberId > 0 ? QVariant(input.memberId) : QVariant())
            .bind(u"b"_s, name)
            .bind(u"c"_s, phone)
            .bind(u"d"_s, DateTimeText(start))
            .bind(u"e"_s, EpochMinutes(start))
            .bind(u"g"_s, input.note.trimmed())
            .bind(u"id"_s, id)
            .exec();
    }
    WriteLines(db, id, planned);
    tx.commit();
    return id;
}

void MoveBooking(Db &db,
                 const Session &session,
                 const QDateTime &now,
                 qint64 bookingId,
                 const QDateTime &start,
                 bool allowOutsideHours)
{
    // Every line keeps its offset, stylist and times, so moving the start shifts the whole
    // booking. Status and the other checks run in SaveBooking.
    const std::optional<Booking> b = LoadBooking(db, bookingId);
    if (!b)
        throw UserError(u"该预约已不存在"_s);
    BookingInput in;
    in.id = b->id;
    in.memberId = b->memberId;
    in.name = b->name;
    in.phone = b->phone;
    in.start = DateTimeText(start);
    in.note = b->note;
    in.allowOutsideHours = allowOutsideHours;
    for (const BookingLine &l : b->lines)
        in.lines << BookingLineInput{l.goodsId, l.stylistId, l.offset, l.duration, l.processing};
    SaveBooking(db, session, now, in);
}

namespace {

// The booking holding line `lineId` as the input that would save it unchanged.
std::pair<BookingInput, int> InputOfLine(Db &db, qint64 lineId)
{
    Query q(db, u"select yyid from t_yy_detail where id=:a"_s);
    q.bind(u"a"_s, lineId);
    if (!q.first())
        throw UserError(u"该预约已不存在"_s);
    // The booking is reloaded in full so the resave keeps every other line unchanged.
    const std::optional<Booking> b = LoadBooking(db, q.integer(u"yyid"_s));
    if (!b)
        throw UserError(u"该预约已不存在"_s);
    BookingInput in;
    in.id = b->id;
    in.memberId = b->memberId;
    in.name = b->name;
    in.phone = b->phone;
    in.start = DateTimeText(b->start);
    in.note = b->note;
    int index = 0;
    for (int i = 0; i < b->lines.size(); ++i) {
        const BookingLine &l = b->lines.at(i);
        in.lines << BookingLineInput{l.goodsId, l.stylistId, l.offset, l.duration, l.processing};
        if (l.id == lineId)
            index = i;
    }
    return {in, index};
}

} // namespace

void MoveBookingLine(Db &db,
                     const Session &session,
                     const QDateTime &now,
                     qint64 lineId,
                     qint64 stylistId,
                     const QDateTime &start,
                     bool allowOutsideHours)
{
    auto [in, index] = InputOfLine(db, lineId);
    const QDateTime bookingStart = ParseDateTime(in.start);
    const QDateTime lineStart = bookingStart.addSecs(qint64(in.lines.at(index).offset) * 60);
    in.start = DateTimeText(bookingStart.addSecs(lineStart.secsTo(start)));
    in.lines[index].stylistId = stylistId;
    in.allowOutsideHours = allowOutsideHours;
    SaveBooking(db, session, now, in);
}

void StretchBookingLine(Db &db,
                        const Session &session,
                        const QDateTime &now,
                        qint64 lineId,
                        int duration,
                        bool allowOutsideHours)
{
    auto [in, index] = InputOfLine(db, lineId);
    // Only this line's length changes; offsets stay, so a longer line can now overlap later lines,
    // which the pair and clash checks catch for the same stylist.
    in.lines[index].duration = duration;
    in.allowOutsideHours = allowOutsideHours;
    SaveBooking(db, session, now, in);
}

bool StatusChangeAllowed(const QString &from, const QString &to)
{
    // Statuses missing from the table, paid, no-show and cancelled, get an empty list, so no
    // change out of them is allowed. kInService can only go back to kArrived.
    static const QHash<QString, QStringList> next = {
        {kBooked, {kConfirmed, kArrived, kNoShow, kCancelled}},
        {kConfirmed, {kBooked, kArrived, kNoShow, kCancelled}},
        {kArrived, {kConfirmed, kInService, kCancelled}},
        {kInService, {kArrived}},
    };
    return next.value(from).contains(to);
}

void SetBookingStatus(Db &db, qint64 bookingId, const QString &status, const QString &reason)
{
    if (!BookingStatuses().contains(status))
        throw UserError(u"无效的预约状态："_s + status);
    // kPaid is set only by SettleSlipBookings, never by hand.
    if (status == kPaid)
        throw UserError(u"预约结账请用“结账”，收银过账后自动变为已结账"_s);
    const bool needsReason = status == kNoShow || status == kCancelled;
    const QString why = reason.trimmed();
    if (needsReason && why.isEmpty())
        throw FieldError(u"reason"_s, u"请选择或输入原因"_s);
    Transaction tx(db);
    const QString from = StatusOf(db, bookingId);
    // Setting the current status again writes nothing, so a new reason for an existing no-show or
    // cancellation is not stored.
    if (from == status) {
        tx.commit();
        return;
    }
    if (!StatusChangeAllowed(from, status))
        throw UserError(u"“"_s + from + u"”的预约不能改为“"_s + status + u"”"_s);
    Query q(db, u"update t_yy set zt=:a, yy=:b where id=:c"_s);
    q.bind(u"a"_s, status)
        .bind(u"b"_s, needsReason ? QVariant(why) : QVariant())
        .bind(u"c"_s, bookingId)
        .exec();
    tx.commit();
}

std::optional<Booking> LoadBooking(Db &db, qint64 id)
{
    SqlStatement st;
    st.bind(u"id"_s, id);
    const QList<Booking> found = ReadBookings(db, u"y.id = :id"_s, st);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<Booking> DayBookings(Db &db, const QDate &day, bool withCancelled)
{
    SqlStatement st;
    st.bind(u"a"_s, DateText(day)).bind(u"b"_s, DateText(day.addDays(1)));
    // A booking counts for the day when any of its lines starts in [day, next day). A booking
    // whose lines span midnight therefore shows on both days with all its lines.
    QList<Booking> all = ReadBookings(db, u"d.ksrq >= :a and d.ksrq < :b"_s, st);
    if (!withCancelled)
        all.removeIf([](const Booking &b) {
            return b.status == kCancelled;
        });
    return all;
}

QList<Booking> StylistBookings(Db &db, qint64 stylistId, const QDate &from, const QDate &to)
{
    SqlStatement st;
    st.bind(u"s"_s, stylistId).bind(u"a"_s, DateText(from)).bind(u"b"_s, DateText(to.addDays(1)));
    QList<Booking> all = ReadBookings(
        db, u"d.cxyid = :s and d.ksrq >= :a and d.ksrq < :b and y.zt <> '已取消'"_s, st);
    return all;
}

QList<Booking> FindBookings(Db &db, const QString &text, const QDate &from)
{
    const QString t = SearchText(text.trimmed());
    // Text that SearchText reduces to empty finds nothing instead of every booking.
    if (t.isEmpty())
        return {};
    SqlStatement st;
    st.bind(u"a"_s, DateText(from))
        .bind(u"c"_s, t)
        .bind(u"p"_s, u'%' + LikeEscaped(t) + u'%')
        .bind(u"q"_s, u'%' + LikeEscaped(t) + u'%')
        .bind(u"r"_s, LikeEscaped(t) + u'%');
    // Matches an exact card, a name or phone containing the text, or members whose pym starts with
    // it, among bookings starting on or after `from`.
    return ReadBookings(db,
                        u"y.ksrq >= :a and (y.memberid in (select memberid from t_member where "
                        "card = :c) or y.member like :p escape '\\' or y.sj like :q escape '\\' "
                        "or y.memberid in (select memberid from t_member where pym like :r "
                        "escape '\\'))"_s,
                        st);
}

MemberBookingRecord MemberRecord(Db &db, qint64 memberId)
{
    // Bookings arrived, in service or paid count as kept; no-shows are counted apart.
    Query q(db,
            u"select sum(case when zt = '已到店' or zt = '服务中' or zt = '已结账' then 1 else 0 "
            "end) as kept, sum(case when zt = '爽约' then 1 else 0 end) as noshow from t_yy "
            "where memberid = :a"_s);
    q.bind(u"a"_s, memberId);
    MemberBookingRecord r;
    if (q.first()) {
        r.kept = static_cast<int>(q.integer(u"kept"_s));
        r.noShows = static_cast<int>(q.integer(u"noshow"_s));
    }
    return r;
}

QList<WorkHours> LoadWorkHours(Db &db, qint64 stylistId)
{
    Query q(db, u"select xq, ksfz, jsfz from t_yy_gzsj where userid=:a order by xq"_s);
    q.bind(u"a"_s, stylistId).exec();
    QList<WorkHours> out;
    while (q.next())
        out << WorkHours{static_cast<int>(q.integer(u"xq"_s)),
                         TimeOfMinutes(q.integer(u"ksfz"_s)),
                         TimeOfMinutes(q.integer(u"jsfz"_s))};
    return out;
}

void SaveWorkHours(Db &db, qint64 stylistId, const QList<WorkHours> &hours)
{
    QSet<int> days;
    for (const WorkHours &h : hours) {
        // Each weekday 1–7 may appear once; missing days mean the stylist is off.
        if (h.weekday < 1 || h.weekday > 7 || days.contains(h.weekday))
            throw FieldError(u"hours"_s, u"每个星期几只能设一段工作时间"_s);
        days.insert(h.weekday);
        // Hours must end later the same day, so overnight hours cannot be set.
        if (!h.from.isValid() || !h.to.isValid() || h.to <= h.from)
            throw FieldError(u"hours"_s, WeekdayName(h.weekday) + u"的下班时间必须晚于上班时间"_s);
    }
    Transaction tx(db);
    // The week is replaced wholesale: an empty list leaves no hours, and every later booking for
    // the stylist then fails CheckHours unless outside hours are allowed.
    Query(db, u"delete from t_yy_gzsj where userid=:a"_s).bind(u"a"_s, stylistId).exec();
    Query ins(db, u"insert into t_yy_gzsj(userid, xq, ksfz, jsfz) values(:a, :b, :c, :d)"_s);
    for (const WorkHours &h : hours)
        ins.bind(u"a"_s, stylistId)
            .bind(u"b"_s, h.weekday)
            .bind(u"c"_s, h.from.hour() * 60 + h.from.minute())
            .bind(u"d"_s, h.to.hour() * 60 + h.to.minute())
            .exec();
    tx.commit();
}

QList<BlockedPeriod> LoadBlocks(Db &db, qint64 stylistId, const QDate &from, const QDate &to)
{
    // Returns periods overlapping [from, to + 1 day), including those that begin before `from`.
    Query q(db,
            u"select id, userid, ksrq, jsrq, bz from t_yy_zt where userid=:a and ksrq < :b and "
            "jsrq > :c order by ksrq"_s);
    q.bind(u"a"_s, stylistId)
        .bind(u"b"_s, DateText(to.addDays(1)))
        .bind(u"c"_s, DateText(from))
        .exec();
    QList<BlockedPeriod> out;
    while (q.next())
        out << BlockedPeriod{q.integer(u"id"_s),
                             q.integer(u"userid"_s),
                             ParseDateTime(q.text(u"ksrq"_s)),
                             ParseDateTime(q.text(u"jsrq"_s)),
                             q.text(u"bz"_s)};
    return out;
}

qint64 AddBlock(Db &db, const BlockedPeriod &block)
{
    // The end must be strictly after the start; zero-length periods are rejected.
    if (!block.from.isValid() || !block.to.isValid() || block.to <= block.from)
        throw FieldError(u"block"_s, u"停约时段的结束时间必须晚于开始时间"_s);
    if (UserName(db, block.stylistId).isEmpty())
        throw FieldError(u"stylist"_s, u"请选择员工"_s);
    Query q(db, u"insert into t_yy_zt(userid, ksrq, jsrq, bz) values(:a, :b, :c, :d)"_s);
    q.bind(u"a"_s, block.stylistId)
        .bind(u"b"_s, DateTimeText(block.from))
        .bind(u"c"_s, DateTimeText(block.to))
        .bind(u"d"_s, block.note.trimmed())
        .exec();
    return q.lastInsertId();
}

void DeleteBlock(Db &db, qint64 blockId)
{
    Query(db, u"delete from t_yy_zt where id=:a"_s).bind(u"a"_s, blockId).exec();
}

QList<Stylist> AllStylists(Db &db)
{
    // The user named sys is never offered as a stylist.
    Query q(db, u"select userid, name from t_user_info where name <> 'sys' order by userid"_s);
    q.exec();
    QList<Stylist> out;
    while (q.next())
        out << Stylist{q.integer(u"userid"_s), q.text(u"name"_s), std::nullopt};
    return out;
}

QList<Stylist> DayStylists(Db &db, const QDate &day)
{
    // A stylist shows for the day when working that weekday or holding a non-cancelled line
    // starting that day. In the second case hours stay empty.
    Query q(db,
            u"select u.userid, u.name, h.ksfz, h.jsfz from t_user_info u "
            "left join t_yy_gzsj h on h.userid = u.userid and h.xq = :w "
            "where u.name <> 'sys' and (h.userid is not null or exists (select 1 from "
            "t_yy_detail d join t_yy y on y.id = d.yyid where d.cxyid = u.userid and "
            "d.ksrq >= :a and d.ksrq < :b and y.zt <> '已取消')) order by u.userid"_s);
    q.bind(u"w"_s, day.dayOfWeek())
        .bind(u"a"_s, DateText(day))
        .bind(u"b"_s, DateText(day.addDays(1)))
        .exec();
    QList<Stylist> out;
    while (q.next()) {
        Stylist s{q.integer(u"userid"_s), q.text(u"name"_s), std::nullopt};
        if (!q.isNull(u"ksfz"_s))
            s.hours = WorkHours{day.dayOfWeek(),
                                TimeOfMinutes(q.integer(u"ksfz"_s)),
                                TimeOfMinutes(q.integer(u"jsfz"_s))};
        out << s;
    }
    return out;
}

QStringList BookingReasons(Db &db)
{
    Query q(db, u"select yy from t_yy_yy order by id"_s);
    q.exec();
    QStringList out;
    while (q.next())
        out << q.text(u"yy"_s);
    return out;
}

void SaveBookingReasons(Db &db, const QStringList &reasons)
{
    Transaction tx(db);
    // The list is rebuilt in the given order, trimmed, with blanks and repeats dropped and the
    // first copy kept.
    db.exec(u"delete from t_yy_yy"_s);
    Query ins(db, u"insert into t_yy_yy(yy) values(:a)"_s);
    QSet<QString> seen;
    for (const QString &r : reasons) {
        const QString t = r.trimmed();
        if (t.isEmpty() || seen.contains(t))
            continue;
        seen.insert(t);
        ins.bind(u"a"_s, t).exec();
    }
    tx.commit();
}

ServiceTimes LoadServiceTimes(Db &db, qint64 goodsId)
{
    Query q(db, u"select yysc, yycl from t_goods_info where goodsid=:a"_s);
    q.bind(u"a"_s, goodsId);
    ServiceTimes t;
    if (q.first()) {
        t.duration = static_cast<int>(q.integer(u"yysc"_s));
        t.processing = static_cast<int>(q.integer(u"yycl"_s));
    }
    return t;
}

void CheckServiceTimes(const ServiceTimes &times)
{
    // Here a duration of 0 passes, but CheckLineNumbers rejects any booking line of 0 minutes. A
    // processing time of 0 passes at any duration; a positive one must stay below the duration.
    if (times.duration < 0 || times.duration > kMaxMinutes)
        throw FieldError(u"yysc"_s, u"预约时长必须在0到1440分钟之间（0表示不接受预约）"_s);
    if (times.processing < 0 || (times.processing > 0 && times.processing >= times.duration))
        throw FieldError(u"yycl"_s, u"等待时间不能小于0，且必须小于预约时长"_s);
}

ServiceTimes ReadServiceTimes(const QString &duration, const QString &processing)
{
    // A blank field reads as 0; any other non-integer throws a FieldError naming that field.
    const auto read = [](const QString &text, const QString &field, const QString &label) {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const int v = t.toInt(&ok);
        if (!ok)
            throw FieldError(field, label + u"必须是整数分钟"_s);
        return v;
    };
    const ServiceTimes times{read(duration, u"yysc"_s, u"预约时长"_s),
                             read(processing, u"yycl"_s, u"等待时间"_s)};
    CheckServiceTimes(times);
    return times;
}

void SaveServiceTimes(Db &db, qint64 goodsId, const ServiceTimes &times)
{
    CheckServiceTimes(times);
    Query q(db, u"update t_goods_info set yysc=:a, yycl=:b where goodsid=:c"_s);
    q.bind(u"a"_s, times.duration).bind(u"b"_s, times.processing).bind(u"c"_s, goodsId).exec();
}

CheckoutResult CheckoutBookings(Db &db, const QList<qint64> &bookingIds)
{
    if (bookingIds.isEmpty())
        throw UserError(u"请选择要结账的预约"_s);
    // All bookings are checked before any sale line is added, all in one transaction, so a
    // rejected one leaves nothing on the till.
    Transaction tx(db);
    QList<Booking> bookings;
    for (qint64 id : bookingIds) {
        const std::optional<Booking> b = LoadBooking(db, id);
        if (!b)
            throw UserError(u"该预约已不存在"_s);
        if (b->status != kArrived && b->status != kInService)
            throw UserError(b->name + u" 的预约为“"_s + b->status
                            + u"”，只有已到店或服务中的预约可以结账"_s);
        // A booking already on a slip is not rung up twice.
        Query on(db, u"select till from t_yy where id=:a"_s);
        on.bind(u"a"_s, id);
        // A non-empty till means the booking is already on some till's open sale; the message
        // tells this till from another.
        if (on.first() && !on.text(u"till"_s).isEmpty())
            throw UserError(b->name
                            + (on.text(u"till"_s) == db.till()
                                   ? u" 的预约已在本机的销售单上"_s
                                   : u" 的预约已在另一台收银机的单上"_s));
        bookings << *b;
    }
    CheckoutResult result;
    // The first booking with a card supplies the card used to price every line of every booking;
    // with none, the card stays empty.
    for (const Booking &b : std::as_const(bookings))
        if (!b.card.isEmpty()) {
            result.card = b.card;
            break;
        }
    Query price(db, u"select price from t_goods_info where goodsid=:a"_s);
    for (const Booking &b : std::as_const(bookings)) {
        for (const BookingLine &l : b.lines) {
            price.bind(u"a"_s, l.goodsId);
            if (!price.first())
                throw UserError(u"预约的服务项目“"_s + l.goods + u"”已不存在，请检查收费项目"_s);
            const MemberPriceResult priced = MemberPrice(db, result.card, price.real(u"price"_s));
            price.finish();
            // The stylist goes onto the sale line by name, which is what SettleSlipBookings later
            // matches on.
            AddSaleLine(db, {l.goodsId, 1, priced.price, l.stylist, priced.remark, false});
            ++result.lines;
        }
        Query q(db, u"update t_yy set zt=:a, till=:t where id=:b"_s);
        // The booking becomes kInService and is tied to this till until SettleSlipBookings
        // releases it.
        q.bind(u"a"_s, kInService).bind(u"t"_s, db.till()).bind(u"b"_s, b.id).exec();
    }
    tx.commit();
    return result;
}

void SettleSlipBookings(Db &db, qint64 bseqid)
{
    // Runs the settling statement alone, for callers with no batch of their own.
    WriteBatch batch(db);
    SettleSlipBookings(batch, bseqid);
    batch.run();
}

void SettleSlipBookings(WriteBatch &batch, qint64 bseqid)
{
    // One statement for both: the settled bookings and the ones only let go of the till.
    const QString allOnSlip =
        u"not exists (select 1 from t_yy_detail d left join t_user_info u on u.userid = d.cxyid "
        "where d.yyid = t_yy.id and not exists (select 1 from t_sale s where s.till = :t2 and "
        "s.goodsid = d.goodsid and s.cxyname = u.name))"_s;
    const QString till = batch.db().till();
    // Every in-service booking held by this till is released by clearing till. Only those fully on
    // the slip become paid and get bseqid; the rest keep their status and bill. The second copy of
    // the condition gets its own placeholder, so each name appears once.
    batch
        .add(u"update t_yy set zt = case when "_s + allOnSlip
             + u" then '已结账' else zt end, bseqid = case when "_s
             + QString(allOnSlip).replace(u":t2"_s, u":t3"_s)
             + u" then :b else bseqid end, till = '' where till = :t and zt = '服务中'"_s)
        .bind(u"b"_s, bseqid)
        .bind(u"t"_s, till)
        .bind(u"t2"_s, till)
        .bind(u"t3"_s, till);
}

std::optional<QString> StylistStillBooked(Db &db, qint64 stylistId)
{
    // Lists at most five open bookings of the stylist, earliest first, each as its start cut to
    // minutes and the customer name.
    Query q(db,
            u"select distinct y.id, y.ksrq, y.member from t_yy_detail d join t_yy y on y.id = "
            "d.yyid where d.cxyid = :a and (y.zt = '已预约' or y.zt = '已确认' or y.zt = "
            "'已到店' or y.zt = '服务中') order by y.ksrq limit 5"_s);
    q.bind(u"a"_s, stylistId).exec();
    QStringList named;
    while (q.next())
        named << q.text(u"ksrq"_s).left(16) + u" "_s + q.text(u"member"_s);
    if (named.isEmpty())
        return std::nullopt;
    return u"该员工还有未完成的预约，不能删除：\n"_s + named.join(u'\n')
           + u"\n请先改约或取消这些预约"_s;
}

QString TodayBookingsReminder(Db &db, const QDate &today)
{
    QStringList parts;
    int count = 0;
    // Every open booking of the day is counted, but only the first five are named; for example 7
    // gives five names and an ellipsis.
    for (const Booking &b : DayBookings(db, today)) {
        if (!StatusIsOpen(b.status))
            continue;
        ++count;
        if (parts.size() < 5)
            parts << Hm(b.start) + u" "_s + b.name;
    }
    if (count == 0)
        return {};
    return u"今日预约："_s + QString::number(count) + u" 个（"_s + parts.join(u"，"_s)
           + (count > parts.size() ? u"…"_s : QString()) + u"）"_s;
}

} // namespace mv

namespace mv {

namespace BookingList {

QList<ColumnSpec> Columns()
{
    using F = ColumnFormat;
    // Keys match the column names selected in Between.
    return {
        {u"ksrq"_s, u"开始时间"_s, F::DateTime, false, 140},
        {u"member"_s, u"顾客"_s, F::Text, false, 90},
        {u"sj"_s, u"电话"_s, F::Text, false, 110},
        {u"goods"_s, u"服务项目"_s, F::Text, false, 110},
        {u"stylist"_s, u"员工"_s, F::Text, false, 80},
        {u"sc"_s, u"时长(分)"_s, F::Integer, true, 70},
        {u"zt"_s, u"状态"_s, F::Text, false, 70},
        {u"bz"_s, u"备注"_s, F::Text, false, 150},
    };
}

SqlStatement Between(const Period &period)
{
    // One row per line. between includes both ends, unlike the half-open day range of DayBookings.
    SqlStatement st{u"select d.ksrq, y.member, y.sj, g.goods, u.name as stylist, d.sc, y.zt, y.bz, "
                    "y.id from t_yy_detail d join t_yy y on y.id = d.yyid "
                    "left join t_goods_info g on g.goodsid = d.goodsid "
                    "left join t_user_info u on u.userid = d.cxyid "
                    "where d.ksrq between :a and :b and y.zt <> '已取消' "
                    "order by d.ksrq, y.id, d.py, d.id"_s,
                    {}};
    st.bind(u"a"_s, DateTimeText(period.start)).bind(u"b"_s, DateTimeText(period.end));
    return st;
}

} // namespace BookingList

QList<Booking> FamilyBookings(Db &db, qint64 bookingId)
{
    const std::optional<Booking> b = LoadBooking(db, bookingId);
    if (!b)
        return {};
    QList<Booking> out;
    // Takes the other bookings on the start date that are arrived or in service and share the
    // member, when there is one, or the phone, when it is not blank.
    for (const Booking &other : DayBookings(db, b->start.date())) {
        if (other.id == b->id || (other.status != kArrived && other.status != kInService))
            continue;
        const bool sameMember = b->memberId > 0 && other.memberId == b->memberId;
        const bool samePhone = !b->phone.isEmpty() && other.phone == b->phone;
        if (sameMember || samePhone)
            out << other;
    }
    return out;
}

} // namespace mv
