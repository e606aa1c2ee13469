/*
 * Parks the till's open sale slip in t_sale_gdqd and brings it back, each in one transaction that
 * also writes the money journal entry. A held slip is keyed by the till and the held moment cut to
 * whole seconds. That moment is how RetrieveSlip and the HeldSlipList statements find it. HoldSlip
 * copies the lines and then empties t_sale; RetrieveSlip copies them back and then deletes the
 * held lines.
 */
#include "core/pos/heldslips.h"

#include "core/audit/journal.h"
#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Drops the milliseconds so the stored fsrq and the journal's text carry the same moment; for
// example, 10:15:30.742 becomes 10:15:30.
QDateTime WholeSeconds(const QDateTime &t)
{
    QDateTime out = t;
    out.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return out;
}

} // namespace

bool HoldSlip(
    Db &db, const Session &session, const Clock &clock, const QDateTime &now, const QString &card)
{
    Transaction t(db);
    // An empty slip returns before any write, and the transaction is never committed.
    if (!Query(db, u"select 1 from t_sale where till = :t limit 1"_s)
             .bind(u"t"_s, db.till())
             .first())
        return false;
    // Lines are copied in ring-up order, stamped with the held moment, the trimmed card and the
    // business type '零售出库'.
    Query(db,
          u"insert into t_sale_gdqd (fsrq, goodsid, goods, spec, unit, company, store, color, "
          "price, total, bqj, amount, bz, dpzk, cxyname, card, ywlx, till) "
          "select :fsrq, goodsid, goods, spec, unit, company, store, color, price, total, bqj, "
          "amount, bz, dpzk, cxyname, :card, '零售出库', till from t_sale where till = :t "
          "order by id"_s)
        .bind(u"fsrq"_s, WholeSeconds(now))
        .bind(u"card"_s, card.trimmed())
        .bind(u"t"_s, db.till())
        .exec();
    // Counted while the lines are still in t_sale, so the journal records how many lines were
    // parked and their total.
    Query sums(
        db, u"select count(*) as n, coalesce(sum(amount), 0) as a from t_sale where till = :t"_s);
    sums.bind(u"t"_s, db.till()).first();
    JournalEntry e;
    e.kind = JournalKind::SlipHeld;
    e.object = DateTimeText(WholeSeconds(now));
    e.card = card.trimmed();
    e.lines = sums.integer(u"n"_s);
    e.total = Round6(sums.real(u"a"_s));
    sums.finish();
    // The delete follows the copy and the count. If the journal write then throws, the uncommitted
    // transaction leaves both tables as they were.
    Query(db, u"delete from t_sale where till = :t"_s).bind(u"t"_s, db.till()).exec();
    AppendJournal(db, session, clock, e);
    t.commit();
    return true;
}

RetrievedSlip RetrieveSlip(Db &db,
                           const Session &session,
                           const Clock &clock,
                           const QDateTime &heldAt,
                           const QString &guide)
{
    RetrievedSlip out;
    Transaction t(db);
    // The line whose guide equals `guide` sorts first, with a null guide compared as ''; otherwise
    // the lowest id wins. For example, with held guides "A" and "B" and `guide` "B", the card
    // comes from a "B" line.
    Query entry(db,
                u"select card, cxyname from t_sale_gdqd where till = :t and fsrq = :a "
                "order by (coalesce(cxyname, '') = :g) desc, id limit 1"_s);
    entry.bind(u"a"_s, heldAt).bind(u"g"_s, guide).bind(u"t"_s, db.till());
    // Nothing is held at that moment: an empty RetrievedSlip with 0 lines is returned.
    if (!entry.first())
        return out;
    out.card = entry.text(u"card"_s);
    out.guide = entry.text(u"cxyname"_s);
    // The lines are appended after whatever the open slip already holds. The card and business
    // type stay behind in t_sale_gdqd.
    Query(db,
          u"insert into t_sale (goodsid, goods, spec, unit, company, cxyname, store, color, "
          "price, total, bqj, amount, bz, dpzk, till) "
          "select goodsid, goods, spec, unit, company, cxyname, store, color, price, total, bqj, "
          "amount, bz, dpzk, till from t_sale_gdqd where till = :t and fsrq = :a order by id"_s)
        .bind(u"a"_s, heldAt)
        .bind(u"t"_s, db.till())
        .exec();
    // Summed before the held lines are deleted, so the journal shows what came back.
    Query sums(db,
               u"select count(*) as n, coalesce(sum(amount), 0) as a from t_sale_gdqd "
               "where till = :t and fsrq = :a"_s);
    sums.bind(u"t"_s, db.till()).bind(u"a"_s, heldAt).first();
    JournalEntry e;
    e.kind = JournalKind::SlipRetrieved;
    e.object = DateTimeText(WholeSeconds(heldAt));
    e.card = out.card;
    e.lines = sums.integer(u"n"_s);
    e.total = Round6(sums.real(u"a"_s));
    sums.finish();
    AppendJournal(db, session, clock, e);
    Query removed(db, u"delete from t_sale_gdqd where till = :t and fsrq = :a"_s);
    removed.bind(u"a"_s, heldAt).bind(u"t"_s, db.till()).exec();
    // The number of lines reported is the number of held lines deleted.
    out.lines = int(removed.rowsAffected());
    t.commit();
    return out;
}

namespace HeldSlipList {

SqlStatement All(const Db &db)
{
    // Grouping gives one row per distinct combination, so one held moment is listed more than once
    // when its lines differ in guide, jgcl or card.
    return {u"select fsrq as fssj, cxyname, jgcl, card from t_sale_gdqd where till = :t "
            "group by fsrq, cxyname, jgcl, card order by fsrq"_s,
            {{u"t"_s, db.till()}}};
}

SqlStatement Lines(const Db &db, const QDateTime &heldAt)
{
    return {u"select * from t_sale_gdqd where till = :t and fsrq = :a order by id"_s,
            {{u"t"_s, db.till()}, {u"a"_s, DateTimeText(heldAt)}}};
}

} // namespace HeldSlipList

} // namespace mv
