/*
 * Writes and checks the money journal, a hash-chained table of money events. Appending gives each
 * entry the next number after the current head, a whole-second time, the till and operator, the
 * previous entry's hash (or the genesis value for the first), and a SHA-256 over the entry's fixed
 * byte form followed by that previous hash. The rows go into multi-row inserts on a WriteBatch,
 * and only inside an open transaction. VerifyJournal reads entries by number in batches of 4096
 * and checks their numbering, links and own hashes. It then compares the bills, bookings and
 * member balances the entries name with their rows, looks for retail bills no entry names, and
 * confirms the heads written down earlier.
 */
#include "core/audit/journal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <sodium.h>
#include <stdexcept>
#include <vector>

#include <QDateTime>
#include <QtEndian>

#include "core/admin/session.h"
#include "core/data/clock.h"
#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/data/valuesrows.h"
#include "core/data/writebatch.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The result of sodium_init is kept in a function-local static, so initialisation runs once.
// sodium_init returns 1 when the library is already initialised, and `>= 0` counts that as ready.
// A failure is kept too, so every later call throws.
void EnsureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// The fixed byte form: every field in a fixed order, each as a one-byte tag, a four-byte
// big-endian length and its bytes; text as UTF-8, numbers as decimal text with six decimals
// (what the data keeps of a figure), so an entry reads back to the same bytes on either engine.
class Canon
{
public:
    // Text is hashed as its UTF-8 bytes.
    void text(char tag, const QString &value)
    {
        bytes(tag, value.toUtf8());
    }
    void integer(char tag, qint64 value)
    {
        // Integers are hashed as decimal text, so 42 gives "42" and -7 gives "-7".
        bytes(tag, QByteArray::number(value));
    }
    void number(char tag, double value)
    {
        // Six fixed decimals, so 12.5 gives "12.500000".
        QByteArray t = QByteArray::number(value, 'f', 6);
        // A tiny negative figure such as -0.0000001 prints as "-0.000000". It is mapped to
        // positive zero so that the sign of a zero never changes an entry's hash.
        if (t == "-0.000000")
            t = "0.000000";
        bytes(tag, t);
    }
    QByteArray take()
    {
        // Hands over the collected bytes. It is called once, after every field has been added.
        return std::move(m_out);
    }

private:
    // Each field is written as tag, length, bytes. For example, tag 'k' with six UTF-8 bytes gives
    // 'k', 00 00 00 06, then the six bytes. The length keeps neighbouring fields apart, so "ab"
    // followed by "c" and "a" followed by "bc" give different byte forms.
    void bytes(char tag, const QByteArray &value)
    {
        m_out.append(tag);
        char length[4];
        qToBigEndian(static_cast<quint32>(value.size()), length);
        m_out.append(length, 4);
        m_out.append(value);
    }
    QByteArray m_out;
};

// Writes lower-case hex, high nibble first, two characters per byte. 0xA3 gives "a3", and a
// 32-byte SHA-256 gives 64 characters.
QString Hex(const unsigned char *data, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    QString out(static_cast<qsizetype>(size * 2), Qt::Uninitialized);
    QChar *p = out.data();
    for (std::size_t i = 0; i < size; ++i) {
        *p++ = QLatin1Char(digits[data[i] >> 4]);
        *p++ = QLatin1Char(digits[data[i] & 15]);
    }
    return out;
}

// Drops the milliseconds, so 10:15:30.742 becomes 10:15:30. The resulting text is the one both
// stored in czrq and covered by the hash.
QString WholeSecondsText(const QDateTime &now)
{
    return DateTimeText(
        QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
}

// One column order serves the insert, the verifier's select and the parameter names (split at
// 431). It must stay in step with ReadEntry and with the binds in AppendJournalAfter.
const QString kColumns =
    u"seq, czrq, till, userid, username, kind, object, bseqid, jsbseqid, card, lines, amount, "
    "receivable, cash, bank, wallet, changegiven, points, uses, balances, jfafter, dzqbafter, "
    "kycsafter, reason, detail, prevhash, hash"_s;

// Every field that JournalBytes covers is read back here. A field left out would make the
// recomputed hash differ, and every entry would then be reported as altered.
StoredJournalEntry ReadEntry(const Query &q)
{
    StoredJournalEntry s;
    s.seq = q.integer(u"seq"_s);
    s.time = q.text(u"czrq"_s);
    s.till = q.text(u"till"_s);
    s.userId = q.integer(u"userid"_s);
    s.userName = q.text(u"username"_s);
    JournalEntry &e = s.entry;
    e.kind = q.text(u"kind"_s);
    e.object = q.text(u"object"_s);
    e.bseqid = q.integer(u"bseqid"_s);
    e.settlement = q.integer(u"jsbseqid"_s);
    e.card = q.text(u"card"_s);
    e.lines = q.integer(u"lines"_s);
    e.total = q.real(u"amount"_s);
    e.receivable = q.real(u"receivable"_s);
    e.cash = q.real(u"cash"_s);
    e.bank = q.real(u"bank"_s);
    e.wallet = q.real(u"wallet"_s);
    e.change = q.real(u"changegiven"_s);
    e.points = q.real(u"points"_s);
    e.uses = q.integer(u"uses"_s);
    e.hasBalances = q.integer(u"balances"_s) != 0;
    e.pointsAfter = q.real(u"jfafter"_s);
    e.walletAfter = q.real(u"dzqbafter"_s);
    e.usesAfter = q.integer(u"kycsafter"_s);
    e.reason = q.text(u"reason"_s);
    e.detail = q.text(u"detail"_s);
    s.prevHash = q.text(u"prevhash"_s);
    s.hash = q.text(u"hash"_s);
    return s;
}

// Figures compared to the cent: what a bill and its entry both keep to six decimals is equal
// there, and a change anybody would make shows.
bool Same(double a, double b)
{
    // The tolerance is half a cent: 10.004 and 10.000 count as the same, while 10.006 and 10.000
    // do not.
    return std::fabs(a - b) < 0.005;
}

// Two decimals, used only in finding texts.
QString Money(double v)
{
    return QString::number(v, 'f', 2);
}

// Only these four kinds have their bill checked and counted in billsNamed for the unrecorded-bill
// search.
bool IsBillKind(const QString &kind)
{
    return kind == JournalKind::Sale || kind == JournalKind::Return
           || kind == JournalKind::PointsSettlement || kind == JournalKind::UseSettlement;
}

// `wiped`: an initialisation after the entry emptied the data, so a bill gone is its doing.
void CheckBill(Db &db, const StoredJournalEntry &s, bool wiped, QList<JournalFinding> &out)
{
    // The header is looked up by the entry's bseqid. A missing header is a BillMissing finding
    // unless a later initialisation explains it. Every differing figure is gathered into one
    // BillChanged finding.
    const JournalEntry &e = s.entry;
    const QString name =
        u"第 "_s + QString::number(s.seq) + u" 条记录的单据 "_s + QString::number(e.bseqid);
    Query &h = db.prepared(u"select amount, zkje, mlje, xjje, ylje, czje, zlje, jfamount, xfcsjs "
                           "from t_bill_header where bseqid = :b"_s);
    h.bind(u"b"_s, e.bseqid);
    if (!h.first()) {
        if (!wiped)
            out.append({JournalFinding::Kind::BillMissing, s.seq, name + u" 已不在数据中"_s});
        return;
    }
    QStringList changed;
    auto compare = [&](const QString &label, double stored, double journal) {
        if (!Same(stored, journal))
            changed << label + u" 现为 "_s + Money(stored) + u"，日志为 "_s + Money(journal);
    };
    compare(u"金额"_s, h.real(u"amount"_s), e.total);
    // Receivable is derived from the header as amount minus zkje minus mlje. For example, 100 - 5
    // - 0.3 = 94.7, which is compared with the entry's receivable.
    compare(u"应收"_s, h.real(u"amount"_s) - h.real(u"zkje"_s) - h.real(u"mlje"_s), e.receivable);
    compare(u"现金"_s, h.real(u"xjje"_s), e.cash);
    compare(u"银联卡"_s, h.real(u"ylje"_s), e.bank);
    compare(u"充值卡"_s, h.real(u"czje"_s), e.wallet);
    compare(u"找零"_s, h.real(u"zlje"_s), e.change);
    compare(u"积分"_s, h.real(u"jfamount"_s), e.points);
    // The use counts are compared through Same as doubles. Since they are whole numbers, a
    // difference of one always shows.
    compare(u"次数"_s, static_cast<double>(h.integer(u"xfcsjs"_s)), static_cast<double>(e.uses));
    // The header query is finished before the line query runs on the same connection.
    h.finish();
    Query &d = db.prepared(u"select count(*) as n, coalesce(sum(amount), 0) as a "
                           "from t_bill_detail where bseqid = :b"_s);
    d.bind(u"b"_s, e.bseqid);
    if (d.first()) {
        // When the line count differs, only that is reported. The sum of the line amounts is
        // compared with the entry's total only when the counts agree.
        if (d.integer(u"n"_s) != e.lines)
            changed << u"商品行 现为 "_s + QString::number(d.integer(u"n"_s)) + u" 行，日志为 "_s
                           + QString::number(e.lines) + u" 行"_s;
        else
            compare(u"商品行合计"_s, d.real(u"a"_s), e.total);
    }
    d.finish();
    if (!changed.isEmpty())
        out.append({JournalFinding::Kind::BillChanged,
                    s.seq,
                    name + u" 被改动："_s + changed.join(u"；"_s)});
}

// A count over t_js_detail always returns one row. A count of 0 means the booking is gone, which
// is reported as BookingChanged unless a later initialisation explains it. Otherwise the sum of
// the amounts is compared with the entry's total.
void CheckBooking(Db &db, const StoredJournalEntry &s, bool wiped, QList<JournalFinding> &out)
{
    const JournalEntry &e = s.entry;
    const QString name =
        u"第 "_s + QString::number(s.seq) + u" 条记录的结算单 "_s + QString::number(e.settlement);
    Query &q = db.prepared(u"select count(*) as n, coalesce(sum(amount), 0) as a from t_js_detail "
                           "where jsbseqid = :j"_s);
    q.bind(u"j"_s, e.settlement);
    q.first();
    const qint64 n = q.integer(u"n"_s);
    const double amount = q.real(u"a"_s);
    q.finish();
    if (n == 0) {
        if (!wiped)
            out.append({JournalFinding::Kind::BookingChanged, s.seq, name + u" 已不在数据中"_s});
    } else if (!Same(amount, e.total))
        out.append(
            {JournalFinding::Kind::BookingChanged,
             s.seq,
             name + u" 被改动：金额 现为 "_s + Money(amount) + u"，日志为 "_s + Money(e.total)});
}

// The newest entry that carried balances for a card: its number and the balances after it.
struct MemberSeen
{
    qint64 seq = 0;
    double points = 0;
    double wallet = 0;
    qint64 uses = 0;
};

// The current points and wallet are compared to the half-cent tolerance, and the use count
// exactly. Any finding is filed under the entry number that recorded the balances.
void CheckMember(Db &db, const QString &card, const MemberSeen &seen, QList<JournalFinding> &out)
{
    Query &q = db.prepared(u"select jf, dzqb, kycs from t_member where card = :c"_s);
    q.bind(u"c"_s, card);
    // A member deleted in the member window has no row to compare.
    if (!q.first())
        return;
    QStringList changed;
    if (!Same(q.real(u"jf"_s), seen.points))
        changed << u"积分 现为 "_s + Money(q.real(u"jf"_s)) + u"，日志为 "_s + Money(seen.points);
    if (!Same(q.real(u"dzqb"_s), seen.wallet))
        changed << u"电子钱包 现为 "_s + Money(q.real(u"dzqb"_s)) + u"，日志为 "_s
                       + Money(seen.wallet);
    if (q.integer(u"kycs"_s) != seen.uses)
        changed << u"可用次数 现为 "_s + QString::number(q.integer(u"kycs"_s)) + u"，日志为 "_s
                       + QString::number(seen.uses);
    q.finish();
    if (!changed.isEmpty())
        out.append({JournalFinding::Kind::MemberChanged,
                    seen.seq,
                    u"会员 "_s + card + u" 的余额不是第 "_s + QString::number(seen.seq)
                        + u" 条记录之后的余额："_s + changed.join(u"；"_s)});
}

} // namespace

// The goods name, then quantity × price = amount, each figure written through PlainNumber.
QString JournalLineText(const QString &goods, double quantity, double price, double amount)
{
    return goods + u' ' + PlainNumber(quantity) + u" × "_s + PlainNumber(price) + u" = "_s
           + PlainNumber(amount);
}

// 64 '0' characters, the same length as a hex hash. It serves as the previous hash of entry 1. It
// is a static, so each call returns the same object.
const QString &JournalGenesis()
{
    static const QString genesis(64, u'0');
    return genesis;
}

// The field order and tags are fixed, and changing either changes every hash, so existing entries
// would then fail verification. The entry's own hash is not covered, and the previous hash is fed
// in separately by JournalHash.
QByteArray JournalBytes(const StoredJournalEntry &s)
{
    const JournalEntry &e = s.entry;
    Canon c;
    c.integer('#', s.seq);
    c.text('t', s.time);
    c.text('T', s.till);
    c.integer('u', s.userId);
    c.text('U', s.userName);
    c.text('k', e.kind);
    c.text('o', e.object);
    c.integer('b', e.bseqid);
    c.integer('j', e.settlement);
    c.text('m', e.card);
    c.integer('l', e.lines);
    c.number('A', e.total);
    c.number('R', e.receivable);
    c.number('C', e.cash);
    c.number('B', e.bank);
    c.number('W', e.wallet);
    c.number('Z', e.change);
    c.number('P', e.points);
    c.integer('N', e.uses);
    c.integer('h', e.hasBalances ? 1 : 0);
    c.number('p', e.pointsAfter);
    c.number('w', e.walletAfter);
    c.integer('n', e.usesAfter);
    c.text('r', e.reason);
    c.text('d', e.detail);
    return c.take();
}

// The hash covers the entry bytes first, then the previous hash's text. A hex hash is ASCII, so
// Latin-1 gives one byte per character.
QString JournalHash(const QByteArray &bytes, const QString &prevHash)
{
    EnsureSodium();
    const QByteArray prev = prevHash.toLatin1();
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    crypto_hash_sha256_update(&state,
                              reinterpret_cast<const unsigned char *>(bytes.constData()),
                              static_cast<unsigned long long>(bytes.size()));
    crypto_hash_sha256_update(&state,
                              reinterpret_cast<const unsigned char *>(prev.constData()),
                              static_cast<unsigned long long>(prev.size()));
    unsigned char out[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, out);
    return Hex(out, sizeof out);
}

// Returns the single newest row; an empty journal gives no row.
QString JournalHeadStatement()
{
    return u"select seq, hash, czrq from t_journal order by seq desc limit 1"_s;
}

// A NULL seq returns the default head: number 0, empty hash and empty time.
JournalHead JournalHeadFrom(const Query &q, const QString &prefix)
{
    JournalHead head;
    if (q.isNull(prefix + u"seq"_s))
        return head;
    head.seq = q.integer(prefix + u"seq"_s);
    head.hash = q.text(prefix + u"hash"_s);
    head.time = q.text(prefix + u"czrq"_s);
    return head;
}

// With no row, the default head with seq 0 is returned, and AppendJournalAfter then chains the
// first entry to the genesis value.
JournalHead CurrentJournalHead(Db &db)
{
    Query &q = db.prepared(JournalHeadStatement());
    JournalHead head;
    if (q.first())
        head = JournalHeadFrom(q);
    q.finish();
    return head;
}

// Handover rows without a journal number (rzxh 0 or less) are skipped. The rest come back in id
// order.
QList<JournalHead> HandoverJournalHeads(Db &db)
{
    Query q(db, u"select rzxh, rzhash, fsrq from t_qxjb where rzxh > 0 order by id"_s);
    q.exec();
    QList<JournalHead> heads;
    while (q.next())
        heads.append({q.integer(u"rzxh"_s), q.text(u"rzhash"_s), q.text(u"fsrq"_s)});
    return heads;
}

// The head is read only after the transaction check, so it comes from inside the caller's
// transaction.
JournalHead AppendJournal(Db &db, const Session &session, const Clock &clock, const JournalEntry &e)
{
    if (db.transactionDepth() == 0)
        throw DbError(u"营业日志只能在过账的事务中写入"_s);
    return AppendJournalAfter(db, session, clock, CurrentJournalHead(db), {e});
}

JournalHead AppendJournalAfter(Db &db,
                               const Session &session,
                               const Clock &clock,
                               const JournalHead &previous,
                               const QList<JournalEntry> &entries)
{
    // The batch overload builds the inserts and its own transaction check throws when none is
    // open; run() then executes them.
    WriteBatch batch(db);
    const JournalHead head = AppendJournalAfter(batch, session, clock, previous, entries);
    batch.run();
    return head;
}

JournalHead AppendJournalAfter(WriteBatch &batch,
                               const Session &session,
                               const Clock &clock,
                               const JournalHead &previous,
                               const QList<JournalEntry> &entries)
{
    // Checked here as well, because a batch built by the caller may also be run by the caller.
    Db &db = batch.db();
    if (db.transactionDepth() == 0)
        throw DbError(u"营业日志只能在过账的事务中写入"_s);
    // The column names are split once and reused for ValuesRows in every call.
    static const QStringList names = kColumns.split(u", "_s);
    JournalHead head = previous;
    // Entries are split into statements of at most kRowsPerStatement rows each. split() separates
    // one statement from the next.
    for (qsizetype from = 0; from < entries.size(); from += kRowsPerStatement) {
        const qsizetype rows = std::min(kRowsPerStatement, entries.size() - from);
        if (from > 0)
            batch.split();
        SqlStatement &insert = batch.add(u"insert into t_journal("_s + kColumns + u") values "_s
                                         + ValuesRows(names, rows));
        for (qsizetype r = 0; r < rows; ++r) {
            const JournalEntry &e = entries[from + r];
            StoredJournalEntry s;
            // Each entry takes the number after the running head. The head advances at 480, so the
            // next row chains onto this one before anything is written.
            s.seq = head.seq + 1;
            s.time = WholeSecondsText(clock.now());
            s.till = db.till();
            s.userId = session.userId;
            s.userName = session.userName;
            s.entry = e;
            // When the previous head is number 0 there is no entry yet, so the genesis value is
            // used.
            s.prevHash = head.seq == 0 ? JournalGenesis() : head.hash;
            // The hash is computed from the same values that are bound. A null string binds as "",
            // and both give zero-length bytes in JournalBytes, so the row read back rehashes to
            // the same value.
            s.hash = JournalHash(JournalBytes(s), s.prevHash);
            // Parameter names carry the row index, so each row of a multi-row insert binds its own
            // values.
            const auto bind = [&](const char16_t *column, const QVariant &value) {
                insert.bind(RowParameter(QString::fromUtf16(column), r), value);
            };
            bind(u"seq", s.seq);
            bind(u"czrq", s.time);
            bind(u"till", s.till);
            bind(u"userid", s.userId);
            bind(u"username", s.userName.isNull() ? u""_s : s.userName);
            bind(u"kind", e.kind);
            bind(u"object", e.object.isNull() ? u""_s : e.object);
            bind(u"bseqid", e.bseqid);
            bind(u"jsbseqid", e.settlement);
            bind(u"card", e.card.isNull() ? u""_s : e.card);
            bind(u"lines", e.lines);
            bind(u"amount", e.total);
            bind(u"receivable", e.receivable);
            bind(u"cash", e.cash);
            bind(u"bank", e.bank);
            bind(u"wallet", e.wallet);
            bind(u"changegiven", e.change);
            bind(u"points", e.points);
            bind(u"uses", e.uses);
            bind(u"balances", e.hasBalances ? 1 : 0);
            bind(u"jfafter", e.pointsAfter);
            bind(u"dzqbafter", e.walletAfter);
            bind(u"kycsafter", e.usesAfter);
            bind(u"reason", e.reason.isNull() ? u""_s : e.reason);
            bind(u"detail", e.detail.isNull() ? u""_s : e.detail);
            bind(u"prevhash", s.prevHash);
            bind(u"hash", s.hash);
            head = {s.seq, s.hash, s.time};
        }
    }
    // With no entries this is `previous` unchanged.
    return head;
}

// A clean journal gives its entry count and newest number. Otherwise the finding texts are joined
// one per line.
QString JournalReport::summary() const
{
    if (clean())
        return u"营业日志完好：共 "_s + QString::number(entries) + u" 条，最新第 "_s
               + QString::number(head.seq) + u" 条"_s;
    QStringList lines;
    for (const JournalFinding &f : findings)
        lines << f.text;
    return lines.join(u'\n');
}

JournalReport VerifyJournal(Db &db, const QList<JournalHead> &knownHeads, qint64 fromSeq)
{
    JournalReport report;
    QList<JournalFinding> &out = report.findings;

    // The entry before the start is trusted: its hash is where the chain goes on.
    qint64 expectSeq = 1;
    QString expectPrev = JournalGenesis();
    // When no entry comes before `fromSeq`, checking starts as from the beginning: number 1
    // chained to the genesis value.
    if (fromSeq > 1) {
        Query before(db,
                     u"select seq, hash from t_journal where seq < :s order by seq desc limit 1"_s);
        before.bind(u"s"_s, fromSeq);
        if (before.first()) {
            expectSeq = before.integer(u"seq"_s) + 1;
            expectPrev = before.text(u"hash"_s);
        }
    }

    // Bills and bookings named before the newest initialisation may be gone with it.
    qint64 lastWipe = 0;
    {
        // Holds the newest initialisation's number, or 0 when there is none.
        Query w(db, u"select coalesce(max(seq), 0) as s from t_journal where kind = :k"_s);
        w.bind(u"k"_s, JournalKind::Initialise);
        if (w.first())
            lastWipe = w.integer(u"s"_s);
    }
    // Restores met on the way: each entry's number and time.
    std::vector<std::pair<qint64, QString>> restores;
    std::map<QString, MemberSeen> members;
    std::vector<qint64> billsNamed;
    // Read a batch at a time and checked after: the server's driver drops the rest of a result
    // read row by row as soon as another statement runs on the connection.
    constexpr int kBatch = 4096;
    std::vector<StoredJournalEntry> batch;
    batch.reserve(kBatch);
    // Starting from the first entry uses the smallest qint32, so every number passes `seq > :s`.
    // With fromSeq 500 the bound is 499, so the first batch begins at 500.
    qint64 after = fromSeq > 1 ? fromSeq - 1 : std::numeric_limits<qint32>::min();
    for (;;) {
        batch.clear();
        {
            // The reader lives in its own scope and is gone before the checks below run further
            // statements.
            std::unique_ptr<Query> q =
                Query::Reader(db,
                              u"select "_s + kColumns
                                  + u" from t_journal where seq > :s order by seq limit 4096"_s);
            q->bind(u"s"_s, after);
            q->exec();
            while (q->next())
                batch.push_back(ReadEntry(*q));
        }
        for (const StoredJournalEntry &s : batch) {
            ++report.entries;
            // Expecting 5, the number 8 reports "缺少第 5 至第 7 条" and the number 6 reports "缺少第 5 条".
            // A number at or below the one before reports disorder. The link is checked only when
            // the number is right, so a gap is not also a broken link.
            if (s.seq != expectSeq) {
                out.append({JournalFinding::Kind::Gap,
                            expectSeq,
                            s.seq > expectSeq
                                ? u"营业日志缺少第 "_s + QString::number(expectSeq)
                                      + (s.seq - 1 > expectSeq
                                             ? u" 至第 "_s + QString::number(s.seq - 1) + u" 条"_s
                                             : u" 条"_s)
                                : u"营业日志的编号不连续：第 "_s + QString::number(s.seq)
                                      + u" 条出现在第 "_s + QString::number(expectSeq - 1)
                                      + u" 条之后"_s});
            } else if (s.prevHash != expectPrev) {
                out.append({JournalFinding::Kind::BrokenLink,
                            s.seq,
                            u"营业日志第 "_s + QString::number(s.seq)
                                + u" 条与前一条接不上（前一条被改动、删除或调换）"_s});
            }
            // Every entry's own hash is recomputed, whatever the numbering or link checks found.
            if (JournalHash(JournalBytes(s), s.prevHash) != s.hash)
                out.append({JournalFinding::Kind::Altered,
                            s.seq,
                            u"营业日志第 "_s + QString::number(s.seq) + u" 条（"_s + s.entry.kind
                                + u"，"_s + s.time + u"）的内容被改动"_s});
            // The chain continues from this entry even after a finding, so one fault gives one
            // finding rather than one for every later entry.
            expectSeq = s.seq + 1;
            expectPrev = s.hash;
            report.head = {s.seq, s.hash, s.time};

            // Only entries numbered before the newest initialisation count as wiped; the
            // initialisation entry itself does not.
            const bool wiped = s.seq < lastWipe;
            if (s.entry.bseqid != 0 && IsBillKind(s.entry.kind)) {
                CheckBill(db, s, wiped, out);
                billsNamed.push_back(s.entry.bseqid);
            }
            if (s.entry.settlement != 0)
                CheckBooking(db, s, wiped, out);
            // An initialisation may have removed members, and a new one may take a card again.
            if (s.entry.kind == JournalKind::Initialise)
                members.clear();
            if (s.entry.kind == JournalKind::Restore)
                restores.emplace_back(s.seq, s.time);
            // Later entries overwrite earlier ones for the same card, so each card ends holding
            // its newest balances.
            if (s.entry.hasBalances && !s.entry.card.isEmpty())
                members[s.entry.card] = {
                    s.seq, s.entry.pointsAfter, s.entry.walletAfter, s.entry.usesAfter};
        }
        // A batch shorter than 4096 is the last one. A full final batch is followed by one empty
        // read, which then ends the loop.
        if (batch.size() < static_cast<std::size_t>(kBatch))
            break;
        after = batch.back().seq;
    }

    // Members are checked once each, after every entry has been read.
    for (const auto &[card, seen] : members)
        CheckMember(db, card, seen, out);

    // A bill written behind the program's back has no entry: every retail bill after the first
    // one the journal recorded must be named by one (bills from before the journal are left
    // alone). Compared against the numbers the pass collected, not a search per bill.
    if (fromSeq <= 1 && !billsNamed.empty()) {
        // billsNamed is sorted for the binary search below. Its smallest number is the first bill
        // the journal recorded, and only retail bills numbered above it are required to be named.
        std::sort(billsNamed.begin(), billsNamed.end());
        const qint64 firstBill = billsNamed.front();
        std::unique_ptr<Query> q = Query::Reader(
            db,
            u"select bseqid from t_bill_header where bseqid > :b and ywlx in (:s, :r) "
            "order by bseqid"_s);
        q->bind(u"b"_s, firstBill).bind(u"s"_s, u"零售出库"_s).bind(u"r"_s, u"零售退回"_s);
        q->exec();
        QList<qint64> unrecorded;
        while (q->next()) {
            const qint64 bill = q->integer(u"bseqid"_s);
            if (!std::binary_search(billsNamed.begin(), billsNamed.end(), bill))
                unrecorded.append(bill);
        }
        // The reader is released before any further work on the connection.
        q.reset();
        for (qint64 bill : unrecorded)
            out.append({JournalFinding::Kind::BillUnrecorded,
                        0,
                        u"单据 "_s + QString::number(bill)
                            + u" 没有营业日志记录：不是由收银过账写入的"_s});
    }

    // A restore goes on from the restored data's newest entry: a head written down before it
    // with a number past that entry belonged to the data the restore replaced.
    const auto replacedByRestore = [&restores](const JournalHead &known) {
        // A head is skipped when its number is at or past a restore entry's number and it was
        // written before that restore. For example, head 120 at 10:00 with a restore as entry 100
        // at 11:00 is skipped. A head without a time is never skipped.
        return std::any_of(restores.begin(), restores.end(), [&known](const auto &r) {
            return known.seq >= r.first && !known.time.isEmpty() && known.time < r.second;
        });
    };
    for (const JournalHead &known : knownHeads) {
        // Heads with number 0 or less are skipped.
        if (known.seq <= 0 || replacedByRestore(known))
            continue;
        Query h(db, u"select hash from t_journal where seq = :s"_s);
        h.bind(u"s"_s, known.seq);
        const QString when = known.time.isEmpty() ? QString() : u"（"_s + known.time + u"）"_s;
        // A missing row and a different hash are both HeadMissing; only their texts differ.
        if (!h.first())
            out.append({JournalFinding::Kind::HeadMissing,
                        known.seq,
                        u"记下的日志末条"_s + when + u"第 "_s + QString::number(known.seq)
                            + u" 条已不在营业日志中：最新的记录被截去"_s});
        else if (h.text(u"hash"_s) != known.hash)
            out.append({JournalFinding::Kind::HeadMissing,
                        known.seq,
                        u"记下的日志末条"_s + when + u"第 "_s + QString::number(known.seq)
                            + u" 条的校验值与日志中的不同：此后的记录被替换"_s});
    }
    return report;
}

} // namespace mv
