#pragma once

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include "core/data/sqltext.h"
#include "core/reports/columns.h"
#include "core/reports/periods.h"
#include "core/usererror.h"

namespace mv {

class Db;
class WriteBatch;
struct Session;

// The appointment book: bookings of a client (a member or a walk-in) for one or more services,
// each line done by one stylist (a user, who becomes the line's 导购 at checkout). A line keeps
// its stylist busy from its start for its duration less its processing time: during the
// processing minutes at the end of a service the client waits and the stylist may serve another
// client.

// The rights of the book.
inline const QString kBookingRight = QStringLiteral("预约簿");
inline const QString kBookingSettingsRight = QStringLiteral("预约设置");

// Statuses, in the order a booking goes through them.
inline const QString kBooked = QStringLiteral("已预约");
inline const QString kConfirmed = QStringLiteral("已确认");
inline const QString kArrived = QStringLiteral("已到店");
inline const QString kInService = QStringLiteral("服务中");
inline const QString kPaid = QStringLiteral("已结账");
inline const QString kNoShow = QStringLiteral("爽约");
inline const QString kCancelled = QStringLiteral("已取消");
const QStringList &BookingStatuses();

// Longest service and longest offset of a line within its booking, in minutes.
inline constexpr int kMaxMinutes = 24 * 60;

// Refused because a stylist is already busy then: never allowed.
class BookingClash : public UserError
{
public:
    using UserError::UserError;
};
// Refused because a line falls outside its stylist's working hours or into a blocked period:
// an operator holding kBookingSettingsRight may book it anyway (BookingInput::allowOutsideHours).
class OutsideHours : public UserError
{
public:
    using UserError::UserError;
};

struct BookingLineInput
{
    qint64 goodsId = 0;
    qint64 stylistId = 0;
    int offset = 0;     // minutes after the booking's start
    int duration = 0;   // minutes
    int processing = 0; // minutes at the end of the service when the stylist is free
};

struct BookingInput
{
    qint64 id = 0;       // 0: a new booking
    qint64 memberId = 0; // 0: a walk-in, known by name and phone
    QString name;        // walk-in's name (a member's is read from the member)
    QString phone;
    QString start; // "yyyy-MM-dd HH:mm" (seconds allowed)
    QString note;
    QList<BookingLineInput> lines;
    bool allowOutsideHours = false;
};

// Checks and writes a booking in one transaction, which on a server takes the postings' lock,
// so two tills cannot take one slot. Refusals: FieldError on "start", "name", "lines",
// "duration", "processing", "offset"; BookingClash when a stylist is busy; OutsideHours unless
// allowed; UserError for a booking that can no longer change or a stylist or item gone.
// Returns the booking's id.
qint64 SaveBooking(Db &db, const Session &session, const QDateTime &now, const BookingInput &input);

// The clash check's statement: a line of the stylist :s starting after :lo and before :e
// (the new line's busy end) and busy after :b (its start), of a booking other than :self that
// still holds its time. It searches the index on (cxyid, ksrq).
QString ClashSql();

// The start a booking's text names; FieldError("start", ...) when it is no time.
QDateTime ParseBookingStart(const QString &text);

// Moves a booking to a new start (the lines keep their offsets), under the same rules.
void MoveBooking(Db &db,
                 const Session &session,
                 const QDateTime &now,
                 qint64 bookingId,
                 const QDateTime &start,
                 bool allowOutsideHours);

// A block dragged in the book: the booking moves by as much as the line did, the line goes to
// `stylistId`; or the line's duration changes. Under the same rules as SaveBooking.
void MoveBookingLine(Db &db,
                     const Session &session,
                     const QDateTime &now,
                     qint64 lineId,
                     qint64 stylistId,
                     const QDateTime &start,
                     bool allowOutsideHours);
void StretchBookingLine(Db &db,
                        const Session &session,
                        const QDateTime &now,
                        qint64 lineId,
                        int duration,
                        bool allowOutsideHours);

// Changes a booking's status. kNoShow and kCancelled need a reason (FieldError "reason");
// kPaid comes only from a posting; a change the status does not allow is refused (UserError).
void SetBookingStatus(Db &db, qint64 bookingId, const QString &status, const QString &reason);
// Whether `to` may follow `from` by hand.
bool StatusChangeAllowed(const QString &from, const QString &to);

struct BookingLine
{
    qint64 id = 0;
    qint64 goodsId = 0;
    QString goods;
    qint64 stylistId = 0;
    QString stylist;
    QDateTime start;
    QDateTime busyEnd; // the stylist is free again
    QDateTime end;
    int offset = 0;
    int duration = 0;
    int processing = 0;
};

struct Booking
{
    qint64 id = 0;
    qint64 memberId = 0;
    QString card; // the member's current card; empty for a walk-in or a member gone
    QString name;
    QString phone;
    QDateTime start;
    QString status;
    QString note;
    QString reason;
    qint64 bill = 0; // bseqid once paid
    QList<BookingLine> lines;
    QDateTime end() const;
};

std::optional<Booking> LoadBooking(Db &db, qint64 id);
// The bookings with a line on `day`, in start order, cancelled ones left out unless asked for.
QList<Booking> DayBookings(Db &db, const QDate &day, bool withCancelled = false);
// The bookings of one stylist between two days (inclusive), for the week view.
QList<Booking> StylistBookings(Db &db, qint64 stylistId, const QDate &from, const QDate &to);

// A booking found by member card, name, pinyin initials or phone, from `from` on.
QList<Booking> FindBookings(Db &db, const QString &text, const QDate &from);

// A member's record in the book: visits kept (arrived, in service, paid) and no-shows.
struct MemberBookingRecord
{
    int kept = 0;
    int noShows = 0;
};
MemberBookingRecord MemberRecord(Db &db, qint64 memberId);

// ---- stylists' hours ---------------------------------------------------------------------------

struct WorkHours
{
    int weekday = 1; // 1 Monday ... 7 Sunday
    QTime from;
    QTime to;
};
// A stylist's hours; a weekday without a row is a day off.
QList<WorkHours> LoadWorkHours(Db &db, qint64 stylistId);
// Replaces them; FieldError("hours", ...) when a day ends before it starts or a weekday repeats.
void SaveWorkHours(Db &db, qint64 stylistId, const QList<WorkHours> &hours);

struct BlockedPeriod
{
    qint64 id = 0;
    qint64 stylistId = 0;
    QDateTime from;
    QDateTime to;
    QString note;
};
QList<BlockedPeriod> LoadBlocks(Db &db, qint64 stylistId, const QDate &from, const QDate &to);
qint64 AddBlock(Db &db, const BlockedPeriod &block);
void DeleteBlock(Db &db, qint64 blockId);

struct Stylist
{
    qint64 userId = 0;
    QString name;
    std::optional<WorkHours> hours; // on the day asked for
};
// The stylists who work on `day`, and those who have a booking then, by user id.
QList<Stylist> DayStylists(Db &db, const QDate &day);
// Every user who may be booked (all but the system's own accounts), by user id.
QList<Stylist> AllStylists(Db &db);

// ---- reasons -----------------------------------------------------------------------------------

// The short list of reasons the owner keeps for cancelling and no-shows.
QStringList BookingReasons(Db &db);
void SaveBookingReasons(Db &db, const QStringList &reasons);

// ---- services ----------------------------------------------------------------------------------

struct ServiceTimes
{
    int duration = 0; // 0: the item is not booked
    int processing = 0;
};
ServiceTimes LoadServiceTimes(Db &db, qint64 goodsId);
// FieldError("yysc"/"yycl", ...) for a duration outside 0..one day or processing not under it.
void CheckServiceTimes(const ServiceTimes &times);
// The item editor's two boxes as typed: empty is 0; FieldError("yysc"/"yycl", ...) for text that
// is no whole number, then CheckServiceTimes.
ServiceTimes ReadServiceTimes(const QString &duration, const QString &processing);
void SaveServiceTimes(Db &db, qint64 goodsId, const ServiceTimes &times);

// ---- the till ----------------------------------------------------------------------------------

struct CheckoutResult
{
    QString card; // the member card the slip takes; empty for walk-ins
    int lines = 0;
};
// Puts the lines of the bookings (arrived or in service) on this till's sale slip through the
// slip functions of the till: each line's guide its stylist, priced by the member price rule of
// the first member among them. The bookings become "服务中" on this till. UserError when one is
// in another status. One transaction.
CheckoutResult CheckoutBookings(Db &db, const QList<qint64> &bookingIds);

// Called by a sale posting inside its transaction, before the slip is emptied: the bookings on
// this till whose lines are all on the slip become "已结账" with the bill number; the others are
// let go of the till and stay "服务中" (their slip was emptied or held).
void SettleSlipBookings(Db &db, qint64 bseqid);
// The same, added to the posting's batch (before the part that empties the slip).
void SettleSlipBookings(WriteBatch &batch, qint64 bseqid);

// The refusal of deleting a stylist who still has open bookings, naming them; nothing when free.
std::optional<QString> StylistStillBooked(Db &db, qint64 stylistId);

// ---- reminders ---------------------------------------------------------------------------------

// "今日预约：N 个（09:00 张三 …）" for the start-up reminder; empty when the day has none.
QString TodayBookingsReminder(Db &db, const QDate &today);

} // namespace mv

namespace mv {

// The bookings of the period a line a row, for the day sheet printed for a power cut, its export
// and the reminder calls ("明日预约": the phone numbers of tomorrow's clients). Cancelled bookings
// are left out.
namespace BookingList {
QList<ColumnSpec> Columns();
SqlStatement Between(const Period &period);
} // namespace BookingList

// The other bookings of the same day that may go onto one slip with `bookingId`: arrived or in
// service, of the same member or the same phone number.
QList<Booking> FamilyBookings(Db &db, qint64 bookingId);

} // namespace mv
