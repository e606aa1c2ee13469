/*
 * Keeps the gift catalogue in t_zp_detail and redeems members' points for gifts. Add and update
 * run the editor's text through Checked, which throws FieldError before anything is written.
 * RedeemGift checks all boxes first and finds the member by card outside the transaction. Inside
 * one transaction it then re-reads the balances, updates t_member, inserts the t_member_gz row,
 * raises the gift's running totals when the name matches a catalogue entry, appends the journal
 * entry, and commits. A UserError propagates unchanged; any other std::exception is rethrown as
 * PostingFailed.
 */
#include "core/members/gifts.h"

#include <cmath>

#include "core/admin/session.h"
#include "core/audit/journal.h"
#include "core/data/clock.h"
#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/fielderror.h"
#include "core/pos/posting.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The checked values that AddGift and UpdateGift write to zpmc, xfjf and cb.
struct GiftValues
{
    QString name;
    double points = 0;
    double cost = 0;
};

// An empty or blank name is refused. Points go through ReadNumberBox with 0.0 for an empty box and
// must not be negative; they are then rounded by RoundPoints. Cost also defaults to 0.0 but is
// given no sign rule, and it is rounded by Round6.
GiftValues Checked(const GiftInput &in)
{
    GiftValues v;
    v.name = in.name.trimmed();
    if (v.name.isEmpty())
        throw FieldError(u"name"_s, u"请输入赠品名称"_s);
    v.points = RoundPoints(ReadNumberBox(
        in.points, u"points"_s, u"消耗积分"_s, 0.0, NumberKind::Points, Sign::NotNegative));
    v.cost = Round6(ReadNumberBox(in.cost, u"cost"_s, u"成本"_s, 0.0, NumberKind::Price));
    return v;
}

} // namespace

qint64 AddGift(Db &db, const GiftInput &input)
{
    const GiftValues v = Checked(input);
    // Only name, points and cost are written; ydsl and cbje keep whatever the table gives a new
    // row.
    Query q(db, u"insert into t_zp_detail(zpmc, xfjf, cb) values(:n, :p, :c)"_s);
    q.bind(u"n"_s, v.name).bind(u"p"_s, v.points).bind(u"c"_s, v.cost).exec();
    return q.lastInsertId();
}

void UpdateGift(Db &db, qint64 id, const GiftInput &input)
{
    const GiftValues v = Checked(input);
    // The number of affected rows is not checked, so an id with no row changes nothing and raises
    // nothing.
    Query(db, u"update t_zp_detail set zpmc=:n, xfjf=:p, cb=:c where id=:id"_s)
        .bind(u"n"_s, v.name)
        .bind(u"p"_s, v.points)
        .bind(u"c"_s, v.cost)
        .bind(u"id"_s, id)
        .exec();
}

void DeleteGift(Db &db, qint64 id)
{
    Query(db, u"delete from t_zp_detail where id=:id"_s).bind(u"id"_s, id).exec();
}

// Returns nullopt when no row has this id.
std::optional<Gift> LoadGift(Db &db, qint64 id)
{
    Query q(db, u"select id, zpmc, xfjf, cb, ydsl, cbje from t_zp_detail where id=:id"_s);
    q.bind(u"id"_s, id);
    if (!q.first())
        return std::nullopt;
    return Gift{q.integer(u"id"_s),
                q.text(u"zpmc"_s),
                q.real(u"xfjf"_s),
                q.real(u"cb"_s),
                q.real(u"ydsl"_s),
                q.real(u"cbje"_s)};
}

namespace GiftList {

const QList<ColumnSpec> &Columns()
{
    using F = ColumnFormat;
    static const QList<ColumnSpec> columns = {
        {u"zpmc"_s, u"赠品名称"_s, F::Text, false, 180},
        {u"xfjf"_s, u"兑换积分比例"_s, F::Number, false, 100},
        {u"cb"_s, u"成本"_s, F::Money, false, 80},
        {u"ydsl"_s, u"已兑数量"_s, F::Integer, true, 80},
        {u"cbje"_s, u"成本金额"_s, F::Money, true, 90},
    };
    return columns;
}

SqlStatement All()
{
    // Rows come in ascending id order.
    return {u"select id, zpmc, xfjf, cb, ydsl, cbje from t_zp_detail order by id"_s, {}};
}

} // namespace GiftList

void RedeemGift(Db &db, const Session &session, const Clock &clock, const RedemptionInput &input)
{
    const QString gift = input.gift.trimmed();
    if (gift.isEmpty())
        throw FieldError(u"gift"_s, u"请输入兑换的礼品名称"_s);
    // Negative points would add points to the member through a redemption.
    const double points = RoundPoints(ReadNumberBox(
        input.points, u"points"_s, u"消耗积分"_s, 0.0, NumberKind::Points, Sign::NotNegative));
    // An empty quantity box counts as 1.0. Negative quantities are refused by the sign rule.
    const double quantity = ReadNumberBox(
        input.quantity, u"quantity"_s, u"兑换数量"_s, 1.0, NumberKind::Quantity, Sign::NotNegative);
    // The quantity must be whole and at most 1e9 in magnitude, so the cast to qint64 in the
    // journal entry is exact. For example, 2.5 is refused and 3 is accepted.
    if (quantity != std::trunc(quantity) || std::fabs(quantity) > 1e9)
        throw FieldError(u"quantity"_s, u"兑换数量只能输入整数"_s);
    const QString card = input.card.trimmed();
    if (card.isEmpty())
        throw FieldError(u"card"_s, u"请检查会员卡号输入！"_s);

    try {
        // If several members share the card, the lowest memberid wins. finish() releases the
        // lookup before the transaction opens.
        Query find(db,
                   u"select memberid, card, jf, ydjf from t_member where card=:a "
                   "order by memberid limit 1"_s);
        find.bind(u"a"_s, card);
        if (!find.first())
            throw FieldError(u"card"_s, u"请检查会员卡号输入！"_s);
        const qint64 memberId = find.integer(u"memberid"_s);
        const QString memberCard = find.text(u"card"_s);
        find.finish();

        // An exception before tx.commit() leaves the transaction uncommitted. Every write below
        // sits between this line and the commit.
        Transaction tx(db);
        // The balances are read again inside the transaction, where no other till can move them.
        Query m(db, u"select jf, ydjf, dzqb, kycs from t_member where memberid=:id"_s);
        m.bind(u"id"_s, memberId);
        // The member can vanish between the lookup and the transaction. That case throws DbError.
        if (!m.first())
            throw DbError(u"the member is gone"_s);
        // Example: jf 100, ydjf 40 and 30 points give jf 70 and ydjf 70. Nothing stops jf from
        // going below 0.
        const double jf = RoundPoints(m.real(u"jf"_s) - points);
        const double ydjf = RoundPoints(m.real(u"ydjf"_s) + points);
        // The entry's balances are the values after the redemption. Wallet and uses are unchanged
        // by this operation and are copied as read.
        JournalEntry entry;
        entry.kind = JournalKind::GiftRedemption;
        entry.object = memberCard;
        entry.card = memberCard;
        entry.points = -points;
        entry.lines = static_cast<qint64>(quantity);
        entry.hasBalances = true;
        entry.pointsAfter = jf;
        entry.walletAfter = m.real(u"dzqb"_s);
        entry.usesAfter = m.integer(u"kycs"_s);
        entry.detail = gift + u" × "_s + PlainNumber(quantity);
        // The balance query is finished before the update statement on the same table runs.
        m.finish();
        Query(db, u"update t_member set jf=:jf, ydjf=:ydjf where memberid=:id"_s)
            .bind(u"jf"_s, jf)
            .bind(u"ydjf"_s, ydjf)
            .bind(u"id"_s, memberId)
            .exec();

        // One clock reading stamps the t_member_gz row. AppendJournal receives the clock
        // separately.
        const QDateTime now = clock.now();
        // xfjf is stored negative, because points leave the member.
        Query(db,
              u"insert into t_member_gz(card, cznr, xfjf, fsrq, userid, total, dhzp) "
              "values(:card, '积分兑换礼品', :xfjf, :fsrq, :userid, :total, :dhzp)"_s)
            .bind(u"card"_s, memberCard)
            .bind(u"xfjf"_s, -points)
            .bind(u"fsrq"_s, DateTimeText(now))
            .bind(u"userid"_s, session.userId)
            .bind(u"total"_s, quantity)
            .bind(u"dhzp"_s, gift)
            .exec();

        // A name typed by hand that is no gift of the list leaves the list alone.
        Query g(db,
                u"select id, cb, ydsl, cbje from t_zp_detail where zpmc=:a order by id limit 1"_s);
        // The name must match exactly. If duplicates exist, the lowest id is updated.
        g.bind(u"a"_s, gift);
        if (g.first()) {
            const qint64 id = g.integer(u"id"_s);
            const double ydsl = g.real(u"ydsl"_s) + quantity;
            // Example: cbje 10, quantity 3 and cb 2.5 give 17.5, rounded to six places by Round6.
            // ydsl is stored without rounding.
            const double cbje = Round6(g.real(u"cbje"_s) + quantity * g.real(u"cb"_s));
            g.finish();
            Query(db, u"update t_zp_detail set ydsl=:s, cbje=:c where id=:id"_s)
                .bind(u"s"_s, ydsl)
                .bind(u"c"_s, cbje)
                .bind(u"id"_s, id)
                .exec();
        }
        // The journal is appended inside the transaction, so the commit covers it together with
        // the balance changes.
        AppendJournal(db, session, clock, entry);
        tx.commit();
    } catch (const UserError &) {
        throw;
    } catch (const std::exception &e) {
        throw PostingFailed(u"兑换失败！"_s, QString::fromUtf8(e.what()));
    }
}

} // namespace mv
