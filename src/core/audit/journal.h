#pragma once

#include <QList>
#include <QString>

namespace mv {

class Clock;
class Db;
class Query;
class WriteBatch;
struct Session;

// The money journal (t_journal): one entry for every event that moves money, a bill, a member's
// balances or the drawer, written in the same transaction as the event. Entries are only ever
// appended. Each carries the hash of the entry before it and its own SHA-256 over a fixed byte
// form of its fields and that previous hash, so an entry changed, removed or put out of order
// afterwards breaks the chain where it happened.

// The kinds of entry, as stored and shown.
namespace JournalKind {
inline const QString Sale = QStringLiteral("零售");
inline const QString Return = QStringLiteral("零售退回");
inline const QString PointsSettlement = QStringLiteral("积分结算");
inline const QString UseSettlement = QStringLiteral("次数结算");
inline const QString LineDeleted = QStringLiteral("删除商品行");
inline const QString SlipVoided = QStringLiteral("清空单据");
inline const QString LineChanged = QStringLiteral("改价改量");
inline const QString Gift = QStringLiteral("赠品");
inline const QString BillDiscount = QStringLiteral("整单折扣");
inline const QString RoundOff = QStringLiteral("抹零");
inline const QString Drawer = QStringLiteral("开钱箱");
inline const QString DrawerWithPosting = QStringLiteral("结算开钱箱");
inline const QString SlipHeld = QStringLiteral("挂单");
inline const QString SlipRetrieved = QStringLiteral("取单");
inline const QString Recharge = QStringLiteral("会员充值");
inline const QString PointsChange = QStringLiteral("会员积分调整");
inline const QString Reward = QStringLiteral("会员现金奖励");
inline const QString Conversion = QStringLiteral("会员积分转换");
inline const QString Transfer = QStringLiteral("会员过户");
inline const QString UseRecharge = QStringLiteral("销售次数充值");
inline const QString GiftRedemption = QStringLiteral("积分兑换礼品");
inline const QString Handover = QStringLiteral("钱箱交班");
inline const QString Movement = QStringLiteral("财务收支");
inline const QString Reprint = QStringLiteral("重打小票");
inline const QString LoginFailed = QStringLiteral("登录失败");
inline const QString Login = QStringLiteral("登录");
inline const QString OperatorChange = QStringLiteral("更换操作员");
inline const QString RightsChanged = QStringLiteral("权限修改");
inline const QString UserChanged = QStringLiteral("用户修改");
inline const QString Initialise = QStringLiteral("数据初始化");
inline const QString Restore = QStringLiteral("数据恢复");
inline const QString AccountChanged = QStringLiteral("财务账户修改");
} // namespace JournalKind

// What the caller knows of an event; the journal adds the number, the till, the operator, the
// time and the hashes.
struct JournalEntry
{
    QString kind;
    QString object;        // what it concerns, as the audit shows it (bill number, card, ...)
    qint64 bseqid = 0;     // the bill it posted: its header and lines are checked against it
    qint64 settlement = 0; // the finance booking it made (t_js_detail.jsbseqid)
    QString card;          // the member whose balances it moved
    qint64 lines = 0;      // the bill's lines, or the slip lines it concerns
    double total = 0;      // 合计 (a bill: its header amount, signed as stored)
    double receivable = 0; // 应收 after the whole-bill discount and round-off
    double cash = 0;       // cash kept (xjje)
    double bank = 0;       // 银联卡
    double wallet = 0;     // stored value paid, or the wallet's movement
    double change = 0;     // 找零
    double points = 0;     // points moved
    qint64 uses = 0;       // use counts moved
    // The member's balances after the event (with `card`): the newest entry of a member must
    // match the member's row.
    bool hasBalances = false;
    double pointsAfter = 0;
    double walletAfter = 0;
    qint64 usesAfter = 0;
    QString reason; // what the cashier gave as the reason
    QString detail; // the lines and amounts that went, the old and new figures, ...
};

// How an entry's detail names a slip line: "name quantity x price = amount".
QString JournalLineText(const QString &goods, double quantity, double price, double amount);

// Where the chain stands: the newest entry's number and hash (0 and empty for no entry).
struct JournalHead
{
    qint64 seq = 0;
    QString hash;
    QString time; // when it was written, for the report; not compared
    bool operator==(const JournalHead &o) const
    {
        return seq == o.seq && hash == o.hash;
    }
};

// The hash before the first entry.
const QString &JournalGenesis();

// Appends an entry inside the caller's transaction (throws DbError when none is open, so an entry
// can never be committed apart from its event). The time comes from `clock`, to the second.
// The number is the newest + 1, drawn under the transaction's write lock, so tills sharing a
// server write one chain. A failure throws DbError, and the caller's posting fails with it.
JournalHead
AppendJournal(Db &db, const Session &session, const Clock &clock, const JournalEntry &e);

// Appends `entries` in their order after `previous`, the newest entry as read inside the same
// transaction (under its write lock, with nothing appended since), in one statement. For a posting
// that reads the head together with its other figures. Returns the new head (`previous` when
// there is nothing to append). Throws DbError as AppendJournal does.
JournalHead AppendJournalAfter(Db &db,
                               const Session &session,
                               const Clock &clock,
                               const JournalHead &previous,
                               const QList<JournalEntry> &entries);
// The same, added to `batch` for the caller to run inside the transaction.
JournalHead AppendJournalAfter(WriteBatch &batch,
                               const Session &session,
                               const Clock &clock,
                               const JournalHead &previous,
                               const QList<JournalEntry> &entries);

// The newest entry. Throws DbError.
JournalHead CurrentJournalHead(Db &db);
// The statement CurrentJournalHead runs, for reading the head as a part of a larger statement
// (columns seq, hash and czrq; no row on an empty journal), and the head in a row of it read
// under a prefix of the column names ("" for the statement itself). A NULL seq is no entry.
QString JournalHeadStatement();
JournalHead JournalHeadFrom(const Query &q, const QString &prefix = {});

// The heads printed on the handover slips (t_qxjb), oldest first. Throws DbError.
QList<JournalHead> HandoverJournalHeads(Db &db);

// The bytes an entry's hash covers, and the hash itself (lower-case hex of SHA-256).
struct StoredJournalEntry
{
    qint64 seq = 0;
    QString time;
    QString till;
    qint64 userId = 0;
    QString userName;
    JournalEntry entry;
    QString prevHash;
    QString hash;
};
QByteArray JournalBytes(const StoredJournalEntry &e);
QString JournalHash(const QByteArray &bytes, const QString &prevHash);

// What the verification found.
struct JournalFinding
{
    enum class Kind {
        Altered,        // an entry's own hash no longer matches its content
        BrokenLink,     // an entry's previous hash is not the hash of the entry before it
        Gap,            // numbers missing in the sequence
        HeadMissing,    // a head printed or stored earlier is no longer in the journal
        BillChanged,    // a bill's header or lines differ from its entry
        BillMissing,    // a bill an entry names is gone
        BillUnrecorded, // a bill posted since the journal began that no entry names
        MemberChanged,  // a member's balances differ from the newest entry naming them
        BookingChanged  // a finance booking differs from its entry, or is gone
    };
    Kind kind;
    qint64 seq = 0; // the entry concerned (for a gap: the first missing number)
    QString text;   // for the owner, in plain words
};

struct JournalReport
{
    qint64 entries = 0; // entries read
    JournalHead head;   // the newest entry
    QList<JournalFinding> findings;
    bool clean() const
    {
        return findings.isEmpty();
    }
    // One line for a clean journal, else one line per finding.
    QString summary() const;
};

// Recomputes the chain from entry `fromSeq` on (0: from the first; a later start trusts the
// entry before it, as the login's quick check does from the last verified head), checks every
// head in `knownHeads` is still there with its hash, and compares the bills, bookings and
// members the entries name with their rows. A bill or booking named before the newest data
// initialisation may be gone (the initialisation emptied it); a head written down before a
// restore, past the entry the restore went on from, belonged to the data it replaced. Reads only.
// Throws DbError.
JournalReport VerifyJournal(Db &db, const QList<JournalHead> &knownHeads = {}, qint64 fromSeq = 0);

} // namespace mv
