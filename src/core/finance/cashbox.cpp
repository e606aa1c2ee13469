/*
 * Reads the retail bills not yet handed over, together with the balance the last handover left,
 * and settles them into a handover record. ReadCashBox sums the open bills that OpenBills selects,
 * which on a server are only this till's, and takes the carried balance from CarriedBalance. The
 * window passes that state back in HandoverInput. SettleCashBox then writes t_qxjb, marks the
 * bills up to the state's lastBill, can book the net amount taken out as income of the cash
 * account, appends the money journal entry, stamps its head onto the handover row and carries the
 * balance into t_jbsz, all in one transaction. CashBoxHistory supplies the column list and queries
 * for past handovers.
 */
#include "core/finance/cashbox.h"

#include "core/admin/session.h"
#include "core/data/clock.h"
#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/finance/movements.h"
#include "core/pos/cashiersettings.h"
#include "core/pos/posting.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Open bills are retail issues and returns whose qxjb flag is still false. The reading sum and the
// marking update both append this same text after their where, so both see one set of bills.
const QString kOpenBills = u"qxjb = FALSE and (ywlx='零售出库' or ywlx='零售退回')"_s;

// On a server every till (the login gives each its identity) has a drawer of its own; a data file
// has the shop's one drawer.
bool PerTill(Db &db)
{
    // A server session with an empty till identity falls back to the single shared drawer, as a
    // data file does.
    return db.isServer() && !db.till().isEmpty();
}

// The open bills a handover settles: every till's on a data file, this till's on a server. Bills
// posted before bills carried their till ('') go to the first till that hands over.
QString OpenBills(Db &db, SqlStatement &st)
{
    if (!PerTill(db))
        return kOpenBills;
    // The till is bound into the caller's statement, so the returned text must be appended to that
    // same statement's sql.
    st.bind(u"t"_s, db.till());
    // The till = '' branch lets bills without a till be summed and marked by whichever till
    // settles first. Once marked, they leave the open set for every other till.
    return kOpenBills + u" and (till = :t or till = '')"_s;
}

// found stays false when no source row exists, and the balance and last bill then stay 0.
struct Carried
{
    bool found = false;
    double balance = 0;
    qint64 lastBill = 0;
};

// What the previous handover left in the drawer: the settings row on a data file; on a server
// this till's last handover, or, until any till has handed over its own, the settings row (the
// shop's drawer from before its tills had identities).
Carried CarriedBalance(Db &db)
{
    Carried c;
    if (PerTill(db)) {
        // Takes this till's newest handover by time, with id breaking ties between handovers that
        // share an fsrq.
        Query own(db,
                  u"select bcjy, jzbseqid from t_qxjb where till = :t "
                  "order by fsrq desc, id desc limit 1"_s);
        own.bind(u"t"_s, db.till());
        if (own.first()) {
            c.found = true;
            c.balance = own.real(u"bcjy"_s);
            c.lastBill = own.integer(u"jzbseqid"_s);
            return c;
        }
        own.finish();
        // Every handover rewrites t_jbsz, so once any till has handed over, the settings row holds
        // that till's balance. A till with no record of its own therefore starts from 0 instead of
        // inheriting another drawer's money.
        Query anyTill(db, u"select 1 from t_qxjb where till <> '' limit 1"_s);
        if (anyTill.first())
            return c;
    }
    // On a data file, or on a server before any till-tagged handover exists, the single settings
    // row supplies balance and cut-off.
    Query settings(db, u"select QIANXIANGYUE, JZBSEQID from t_jbsz"_s);
    if (settings.first()) {
        c.found = true;
        c.balance = settings.real(u"QIANXIANGYUE"_s);
        c.lastBill = settings.integer(u"JZBSEQID"_s);
    }
    return c;
}

// Rounds to cents by turning Fixed's two-decimal text back into a number.
double Cents(double x)
{
    return Fixed(x, 2).toDouble();
}

} // namespace

CashBoxState ReadCashBox(Db &db)
{
    CashBoxState s;
    SqlStatement st;
    st.sql = u"select sum(zkje) as zkhj, sum(czje) as czhj, sum(yhje) as yhhj, "
             "sum(mlje) as mlhj, sum(xjje) as xsxj, sum(ylje) as xsyl, sum(ssje) as xsss, "
             "sum(zlje) as xszl, sum(kdsl) as kdhj, max(bseqid) as maxbseqid "
             "from t_bill_header where "_s;
    // OpenBills binds the till into st itself, so it is appended before the query is built from
    // st.
    st.sql += OpenBills(db, st);
    Query sums(db, st);
    if (sums.first()) {
        s.rebate = sums.real(u"zkhj"_s);
        s.recharge = sums.real(u"czhj"_s);
        s.discount = sums.real(u"yhhj"_s);
        s.roundOff = sums.real(u"mlhj"_s);
        s.takings = sums.real(u"xsxj"_s);
        s.bank = sums.real(u"xsyl"_s);
        s.paid = sums.real(u"xsss"_s);
        s.change = sums.real(u"xszl"_s);
        s.bills = sums.real(u"kdhj"_s);
        s.lastBill = sums.integer(u"maxbseqid"_s);
    }
    // The aggregate query is finished before CarriedBalance opens its own queries on the same db.
    sums.finish();
    const Carried carried = CarriedBalance(db);
    s.hasSettings = HasCashierSettings(db);
    s.previous = carried.balance;
    // When the sums gave no bill id (0), the cut-off stays where the previous handover stopped, so
    // the marking update reaches no new bills.
    if (s.lastBill == 0)
        s.lastBill = carried.lastBill;
    return s;
}

double CashBoxBalance(double boxAmount, double takenOut, double putIn)
{
    // Example: a box of 500 (previous 200 + takings 300) with 120 taken out and 20 put in gives
    // 500 - 120 + 20 = 400.00.
    return Cents(boxAmount - takenOut + putIn);
}

HandoverResult
SettleCashBox(Db &db, const Session &session, const Clock &clock, const HandoverInput &input)
{
    const CashBoxState &s = input.state;
    // Empty boxes count as 0. Text that is no number throws FieldError before anything is written.
    const double out = ReadNumberBox(input.takenOut, kTakenOutField, u"本次出款"_s, 0.0);
    const double in = ReadNumberBox(input.putIn, kPutInField, u"本次入款"_s, 0.0);
    HandoverResult result;
    // One clock reading serves as the handover time, the bill-mark time, the booking dates and the
    // key that finds the handover row again below.
    const QDateTime now = clock.now();
    result.time = DateTimeText(now);
    result.balance = CashBoxBalance(s.boxAmount(), out, in);
    // Example: 120 taken out and 20 put in give moved = -100.00.
    result.moved = Cents(in - out);
    const QString remark = input.remark.trimmed();
    try {
        Transaction tx(db);
        Query(db,
              u"insert into t_qxjb(fsrq, amountsy, scjy, amountck, bcjy, yhje, mlje, ylje, czje, "
              "ssje, zlje, jzbseqid, kdl, userid, bz, till) values(:f, :sy, :sc, :ck, :jy, :yh, "
              ":ml, :yl, :cz, :ss, :zl, :jz, :kd, :u, :bz, :till)"_s)
            .bind(u"f"_s, result.time)
            .bind(u"sy"_s, Cents(s.takings))
            .bind(u"sc"_s, Cents(s.previous))
            .bind(u"ck"_s, result.moved)
            .bind(u"jy"_s, result.balance)
            .bind(u"yh"_s, Cents(s.discount))
            .bind(u"ml"_s, Cents(s.roundOff))
            .bind(u"yl"_s, Cents(s.bank))
            .bind(u"cz"_s, Cents(s.recharge))
            .bind(u"ss"_s, Cents(s.paid))
            .bind(u"zl"_s, Cents(s.change))
            .bind(u"jz"_s, s.lastBill)
            .bind(u"kd"_s, qint64(HalfUp(s.bills)))
            .bind(u"u"_s, session.userId)
            .bind(u"bz"_s, remark)
            .bind(u"till"_s, db.till())
            .exec();
        // Only the bills the window counted: one posted while it was open waits for the next
        // handover instead of being marked without its takings.
        SqlStatement mark;
        // qxfsrq records which handover settled each bill, by that handover's fsrq.
        mark.sql = u"update t_bill_header set qxjb = 1, qxfsrq=:a where bseqid <= :b and "_s;
        mark.sql += OpenBills(db, mark);
        mark.bind(u"a"_s, result.time).bind(u"b"_s, s.lastBill);
        Query(db, mark).exec();
        if (input.bookIncome) {
            BookEntry e;
            e.jslx = u"营业款"_s;
            e.ywlx = u"POS营业款"_s;
            e.szxm = u"POS营业款"_s;
            e.income = true;
            e.companyId = AccountsCustomer(db);
            e.companyName = kAccountsCustomer;
            e.receivableSide = true;
            e.account = kCashAccount;
            // Book creates the 现金 account if no row of that name exists yet.
            e.createAccount = true;
            // The booked amount is out - in. With 120 out and 20 in, 现金 gains 100 as income; a net
            // put-in books a negative amount.
            e.amount = Cents(out - in);
            e.userId = session.userId;
            e.handlerId = session.userId;
            e.fsrq = result.time;
            e.czrq = result.time;
            e.kprq = DateText(now.date());
            e.remark = remark;
            result.settlement = Book(db, e);
        }
        JournalEntry j;
        j.kind = JournalKind::Handover;
        j.object = u"截止流水 "_s + QString::number(s.lastBill);
        j.settlement = result.settlement;
        // Without a finance booking the journal total is 0, so only booked handovers show moved
        // money there.
        j.total = result.settlement != 0 ? Cents(out - in) : 0.0;
        j.cash = Cents(s.takings);
        j.bank = Cents(s.bank);
        j.wallet = Cents(s.recharge);
        j.change = Cents(s.change);
        j.receivable = result.balance;
        j.detail = u"本次出款 "_s + Fixed(out, 2) + u"，本次入款 "_s + Fixed(in, 2);
        result.head = AppendJournal(db, session, clock, j);
        // The handover row is found again by the time written above, and it receives the journal
        // head that the history columns show.
        Query(db, u"update t_qxjb set rzxh=:x, rzhash=:h where fsrq=:f"_s)
            .bind(u"x"_s, result.head.seq)
            .bind(u"h"_s, result.head.hash)
            .bind(u"f"_s, result.time)
            .exec();
        // This update touches every settings row. If the table is empty, a row is inserted so the
        // next data-file read finds this balance.
        Query carry(db, u"update t_jbsz set QIANXIANGYUE=:a, JZBSEQID=:b"_s);
        carry.bind(u"a"_s, result.balance).bind(u"b"_s, s.lastBill).exec();
        if (carry.rowsAffected() == 0)
            Query(db, u"insert into t_jbsz(QIANXIANGYUE, JZBSEQID) values(:a, :b)"_s)
                .bind(u"a"_s, result.balance)
                .bind(u"b"_s, s.lastBill)
                .exec();
        tx.commit();
    } catch (const DbError &e) {
        // The database message is kept as the detail of PostingFailed, and commit is never
        // reached.
        throw PostingFailed(u"结算失败"_s, e.message());
    }
    return result;
}

namespace CashBoxHistory {

QList<ColumnSpec> Columns(Db &db)
{
    // The till column is added only on a server, where each till hands over its own drawer.
    return Columns(db.isServer());
}

QList<ColumnSpec> Columns(bool tills)
{
    using F = ColumnFormat;
    QList<ColumnSpec> columns = {
        {u"fsrq"_s, u"发生日期"_s, F::DateTime, false, 150},
        {u"amountsy"_s, u"本次收益"_s, F::Money, true, 90},
        {u"scjy"_s, u"上次结余"_s, F::Money, false, 90},
        {u"amountck"_s, u"操作金额"_s, F::Money, true, 90},
        {u"bcjy"_s, u"钱箱余款"_s, F::Money, false, 90},
        {u"jzbseqid"_s, u"截止流水"_s, F::Text, false, 70},
        {u"bz"_s, u"备注"_s, F::Text, false, 160},
        {u"userid"_s, u"ID"_s, F::Text, false, 50},
        // The money journal's head at the handover: printed with the handover, so cutting off
        // later entries is found by the verification.
        {u"rzxh"_s, u"日志末条"_s, F::Text, false, 70},
        {u"rzhash"_s, u"日志校验值"_s, F::Text, false, 160},
    };
    if (tills)
        columns.append({u"till"_s, u"收银台"_s, F::Text, false, 260});
    return columns;
}

SqlStatement InPeriod(const Period &period)
{
    // Both ends are bound as date-time text, and between includes both of them.
    SqlStatement st{u"select * from t_qxjb where fsrq between :a and :b"_s, {}};
    return st.bind(u"a"_s, DateTimeText(period.start)).bind(u"b"_s, DateTimeText(period.end));
}

SqlStatement At(const QString &time)
{
    // fsrq is matched exactly against the time string of a handover result.
    SqlStatement st{u"select * from t_qxjb where fsrq=:a"_s, {}};
    return st.bind(u"a"_s, time);
}

} // namespace CashBoxHistory

} // namespace mv
