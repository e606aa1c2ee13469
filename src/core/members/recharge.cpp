/*
 * Applies one of the six recharge-dialog operations to a member's points, wallet and use counts.
 * PostBalanceOperation first parses every box the chosen operation needs. Then, inside one
 * transaction, it reads the member by card and changes that Balances copy. WriteMember checks the
 * bounds and stores it, and Record logs each change to t_member_gz and to the money journal. A
 * transfer changes two members and writes two log rows, and any refusal is thrown before the
 * commit.
 */
#include "core/members/recharge.h"

#include <cmath>

#include "core/admin/session.h"
#include "core/audit/journal.h"
#include "core/data/clock.h"
#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/fielderror.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv {

// The exception's message is the question the dialog puts to the operator.
ShortPoints::ShortPoints()
    : UserError(kShortPointsQuestion)
{}

namespace {

// An in-memory copy of one member row's balance columns; id is the memberid the update targets.
struct Balances
{
    qint64 id = 0;
    QString card;
    double points = 0; // jf
    double wallet = 0; // dzqb
    qint64 uses = 0;   // kycs
    qint64 recharges = 0;
};

// The first member holding `card` (cards are compared as the list compares them, case-blind).
std::optional<Balances> ReadMember(Db &db, const QString &card)
{
    // When several rows share a card, "order by memberid limit 1" takes the one with the lowest
    // memberid.
    Query q(db,
            u"select memberid, card, jf, dzqb, kycs, czcs from t_member where card=:a "
            "order by memberid limit 1"_s);
    q.bind(u"a"_s, card);
    if (!q.first())
        return std::nullopt;
    return Balances{q.integer(u"memberid"_s),
                    q.text(u"card"_s),
                    q.real(u"jf"_s),
                    q.real(u"dzqb"_s),
                    q.integer(u"kycs"_s),
                    q.integer(u"czcs"_s)};
}

// Writes the balances; one that would leave its bound (or stop being a number) refuses the
// operation before anything is written.
void WriteMember(Db &db, const Balances &m)
{
    CheckComputed(m.points, NumberKind::Points, u"会员积分"_s);
    CheckComputed(m.wallet, NumberKind::Amount, u"会员余额"_s);
    // Use counts are checked against the Points kind's bounds.
    CheckComputed(static_cast<double>(m.uses), NumberKind::Points, u"可用次数"_s);
    Query(db,
          u"update t_member set jf=:jf, dzqb=:dzqb, kycs=:kycs, czcs=:czcs where memberid=:id"_s)
        .bind(u"jf"_s, m.points)
        .bind(u"dzqb"_s, m.wallet)
        .bind(u"kycs"_s, m.uses)
        .bind(u"czcs"_s, m.recharges)
        .bind(u"id"_s, m.id)
        .exec();
}

struct JournalRow
{
    QString card;
    QString cznr;
    double points = 0; // xfjf
    double wallet = 0; // xfqb
    double uses = 0;   // xfcs
    QString newCard;   // xcard
};

// The member's log row (t_member_gz) and the money journal's entry with the balances after.
void Record(Db &db,
            const Session &session,
            const Clock &clock,
            const JournalRow &row,
            const Balances &after,
            const QString &when)
{
    const qint64 userId = session.userId;
    // An empty newCard is bound as null, so only the giver's row of a transfer carries xcard.
    Query(db,
          u"insert into t_member_gz(card, cznr, xfjf, xfqb, xfcs, fsrq, userid, xcard) "
          "values(:card, :cznr, :xfjf, :xfqb, :xfcs, :fsrq, :userid, :xcard)"_s)
        .bind(u"card"_s, row.card)
        .bind(u"cznr"_s, row.cznr)
        .bind(u"xfjf"_s, row.points)
        .bind(u"xfqb"_s, row.wallet)
        .bind(u"xfcs"_s, row.uses)
        .bind(u"fsrq"_s, when)
        .bind(u"userid"_s, userId)
        .bind(u"xcard"_s, row.newCard.isEmpty() ? QVariant() : QVariant(row.newCard))
        .exec();
    // The journal entry repeats the log row's changes, with total set to the wallet change, and
    // adds the balances after the operation from `after`.
    JournalEntry e;
    e.kind = row.cznr;
    e.object = row.card;
    e.card = row.card;
    e.points = row.points;
    e.wallet = row.wallet;
    e.uses = static_cast<qint64>(row.uses);
    e.total = row.wallet;
    e.hasBalances = true;
    e.pointsAfter = after.points;
    e.walletAfter = after.wallet;
    e.usesAfter = after.uses;
    // The detail "过户到 <card>" is set only for the giving side of a transfer.
    e.detail = row.newCard.isEmpty() ? QString() : u"过户到 "_s + row.newCard;
    AppendJournal(db, session, clock, e);
}

double ReadAmount(const QString &text,
                  const QString &field,
                  const QString &label,
                  NumberKind kind = NumberKind::Amount)
{
    // The parsed value is rounded to six decimals, as every balance sum below is.
    return Round6(ReadNumberBox(text, field, label, 0.0, kind));
}

qint64 ReadCount(const QString &text)
{
    const double value = ReadNumberBox(text, BalanceField::kAmount, u"次数"_s, 0.0);
    // Fractions and magnitudes above 1e9 are refused before the cast, so the qint64 conversion
    // stays in range; "2.5" is refused and "3" gives 3.
    if (value != std::trunc(value) || std::fabs(value) > 1e9)
        throw FieldError(BalanceField::kAmount, u"次数只能输入整数，请重新输入"_s);
    return static_cast<qint64>(value);
}

QString NowText(const Clock &clock)
{
    const QDateTime now = clock.now();
    // Milliseconds are dropped, so fsrq is written to the whole second.
    return DateTimeText(
        QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
}

} // namespace

BalanceResult
PostBalanceOperation(Db &db, const Session &session, const Clock &clock, const BalanceInput &in)
{
    const QString card = in.card.trimmed();
    const QString &amountField = BalanceField::kAmount;

    // Every box is read before anything is touched.
    double amount = 0;
    double money = 0;
    qint64 count = 0;
    QString toCard;
    switch (in.operation) {
    case BalanceOperation::Recharge:
        amount = ReadAmount(in.amount, amountField, u"充值金额"_s);
        break;
    case BalanceOperation::PointsAdjust:
        amount = ReadAmount(in.amount, amountField, u"积分"_s, NumberKind::Points);
        break;
    case BalanceOperation::CashReward:
        amount = ReadAmount(in.amount, amountField, u"奖励金额"_s);
        break;
    case BalanceOperation::Conversion:
        amount = ReadAmount(in.amount, amountField, u"积分"_s, NumberKind::Points);
        // Only the conversion demands positive amounts here; the points adjustment, for one, may
        // be negative.
        if (amount <= 0)
            throw FieldError(amountField, u"请输入有效积分"_s);
        money = ReadAmount(in.money, BalanceField::kMoney, u"钱包金额"_s);
        if (money <= 0)
            throw FieldError(BalanceField::kMoney, u"请输入有效钱包金额"_s);
        break;
    case BalanceOperation::Transfer:
        toCard = in.toCard.trimmed();
        // A transfer reads no number box; the receiving card is only tested for emptiness now and
        // looked up inside the transaction.
        if (toCard.isEmpty())
            throw FieldError(BalanceField::kToCard, u"过户卡号不存在,请重新输入"_s);
        break;
    case BalanceOperation::UseRecharge:
        count = ReadCount(in.amount);
        break;
    }

    // The member is read inside the transaction, so every change starts from the row as it stands
    // now.
    Transaction tx(db);
    std::optional<Balances> member = ReadMember(db, card);
    if (!member)
        return {};
    Balances &m = *member;
    const QString when = NowText(clock);
    // showCard starts as the card stored on the row, not the typed text.
    BalanceResult result{true, m.card};

    switch (in.operation) {
    case BalanceOperation::Recharge:
        m.wallet = Round6(m.wallet + amount);
        // Only a recharge counts towards czcs; a cash reward adds money without counting.
        m.recharges += 1;
        WriteMember(db, m);
        Record(db, session, clock, {m.card, u"会员充值"_s, 0, amount, 0, {}}, m, when);
        break;
    case BalanceOperation::PointsAdjust:
        m.points = Round6(m.points + amount);
        WriteMember(db, m);
        Record(db, session, clock, {m.card, u"会员积分调整"_s, amount, 0, 0, {}}, m, when);
        break;
    case BalanceOperation::CashReward:
        m.wallet = Round6(m.wallet + amount);
        WriteMember(db, m);
        Record(db, session, clock, {m.card, u"会员现金奖励"_s, 0, amount, 0, {}}, m, when);
        break;
    case BalanceOperation::Conversion:
        // Example: with 50 points, converting 80 throws ShortPoints; when posted again with
        // allowShortPoints, the points become -30.
        if (m.points - amount < 0 && !in.allowShortPoints)
            throw ShortPoints();
        m.points = Round6(m.points - amount);
        m.wallet = Round6(m.wallet + money);
        WriteMember(db, m);
        // The conversion is logged as negative points and positive money.
        Record(db, session, clock, {m.card, u"会员积分转换"_s, -amount, money, 0, {}}, m, when);
        break;
    case BalanceOperation::Transfer: {
        std::optional<Balances> receiver = ReadMember(db, toCard);
        if (!receiver)
            throw FieldError(BalanceField::kToCard, u"过户卡号不存在,请重新输入"_s);
        // Adding the balances to the member itself and then clearing them would lose them all.
        if (receiver->id == m.id || receiver->card.compare(m.card, Qt::CaseInsensitive) == 0)
            throw FieldError(BalanceField::kToCard, u"过户卡号不能是本卡"_s);
        // What moves is what the giver holds now, read inside the transaction: a sale posted
        // since the dialog opened is not lost by the clearing below.
        const double j = m.points;
        const double w = m.wallet;
        const qint64 k = m.uses;
        Balances &r = *receiver;
        r.points = Round6(r.points + j);
        r.wallet = Round6(r.wallet + w);
        r.uses += k;
        // The receiver is written and logged before the giver is cleared, and both happen in the
        // same transaction.
        WriteMember(db, r);
        Record(db, session, clock, {r.card, u"会员过户"_s, j, w, double(k), {}}, r, when);
        m.points = 0;
        m.wallet = 0;
        m.uses = 0;
        WriteMember(db, m);
        // The giver's row logs the moved amounts as negatives and names the receiving card as
        // xcard.
        Record(db, session, clock, {m.card, u"会员过户"_s, -j, -w, -double(k), r.card}, m, when);
        result.showCard = r.card;
        break;
    }
    case BalanceOperation::UseRecharge:
        m.uses += count;
        WriteMember(db, m);
        Record(db, session, clock, {m.card, u"销售次数充值"_s, 0, 0, double(count), {}}, m, when);
        break;
    }
    // The commit comes only after every row is written, so an earlier throw leaves nothing
    // committed.
    tx.commit();
    return result;
}

} // namespace mv
