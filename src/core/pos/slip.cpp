/*
 * Works on the open sale slip (t_sale) and return slip (t_sale_ls_th) of the connection's till.
 * Item rows from t_goods_info are read into ItemTexts and written by Insert, which serves both the
 * typed entry (AddSlipLine) and the scanner (ScanIntoSale). Deleting, voiding and turning a line
 * into a gift share one pattern. ReadGoneLines first reads the affected lines, so the journal
 * describes them as they were; the table change and the journal entry then go into one
 * transaction. The remaining functions read sums, grid statements, members and held lines, or
 * check a member before settling by points or use counts.
 */
#include "core/pos/slip.h"

#include "core/audit/journal.h"
#include "core/data/db.h"
#include "core/fielderror.h"
#include "core/members/pricerule.h"
#include "core/pos/posting.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Only these two literal table names are ever spliced into the SQL text built from a SlipKind.
QString TableOf(SlipKind kind)
{
    return kind == SlipKind::Sale ? u"t_sale"_s : u"t_sale_ls_th"_s;
}

// The item fields copied onto a slip line; price is the item's own price, kept as the sale line's
// bqj.
struct ItemTexts
{
    qint64 goodsid = 0;
    QString goods, spec, unit, company, color, bz;
    double price = 0;
};

// Reads the current row of a query over t_goods_info; the caller must have positioned it with
// first() beforehand.
ItemTexts ReadItem(const Query &q)
{
    ItemTexts it;
    it.goodsid = q.integer(u"goodsid"_s);
    it.goods = q.text(u"goods"_s);
    it.spec = q.text(u"spec"_s);
    it.unit = q.text(u"unit"_s);
    it.company = q.text(u"company"_s);
    it.color = q.text(u"color"_s);
    it.bz = q.text(u"bz"_s);
    it.price = q.real(u"price"_s);
    return it;
}

// The line is built in memory first, so the returned SlipLine carries exactly the rounded values
// written. Example: price 3.5 and quantity 2 give amount 7.0. A price is rounded before the
// product is taken. dpzk is 100 in the returned line for both kinds, though only the sale
// statement stores it.
SlipLine Insert(Db &db,
                SlipKind kind,
                const ItemTexts &item,
                double quantity,
                double price,
                const QString &guide,
                const QString &remark)
{
    SlipLine line;
    line.goodsid = item.goodsid;
    line.goods = item.goods;
    line.spec = item.spec;
    line.unit = item.unit;
    line.company = item.company;
    line.color = item.color;
    line.cxyname = guide;
    line.bz = remark;
    line.price = Round6(price);
    line.total = Round6(quantity);
    line.amount = Round6(line.price * line.total);
    line.dpzk = 100;

    // A return line has no list price and no line discount.
    Query &q = db.prepared(
        kind == SlipKind::Sale
            ? u"insert into t_sale (goodsid, goods, spec, unit, company, color, store, price, "
              "total, amount, bqj, dpzk, cxyname, bz, till) values (:goodsid, :goods, :spec, "
              ":unit, :company, :color, '', :price, :total, :amount, :bqj, 100, :cxyname, :bz, "
              ":till)"_s
            : u"insert into t_sale_ls_th (goodsid, goods, spec, unit, company, color, store, "
              "price, total, amount, cxyname, bz, till) values (:goodsid, :goods, :spec, :unit, "
              ":company, :color, '', :price, :total, :amount, :cxyname, :bz, :till)"_s);
    // bqj appears only in the sale statement, so it is bound only for a sale.
    if (kind == SlipKind::Sale)
        q.bind(u"bqj"_s, item.price);
    q.bind(u"goodsid"_s, line.goodsid)
        .bind(u"goods"_s, line.goods)
        .bind(u"spec"_s, line.spec)
        .bind(u"unit"_s, line.unit)
        .bind(u"company"_s, line.company)
        .bind(u"color"_s, line.color)
        .bind(u"price"_s, line.price)
        .bind(u"total"_s, line.total)
        .bind(u"amount"_s, line.amount)
        .bind(u"cxyname"_s, line.cxyname)
        .bind(u"bz"_s, line.bz)
        .bind(u"till"_s, db.till())
        .exec();
    // The new row's id is taken before finish() releases the prepared query.
    line.id = q.lastInsertId();
    q.finish();
    return line;
}

} // namespace

const QStringList &SaleLookupCaptions()
{
    // The order must match the SaleLookup values, because SaleLookupFromCaption casts the list
    // index straight to the enum.
    static const QStringList captions = {
        u"按[条码]精确查询"_s,
        u"按[拼音码]模糊查询"_s,
        u"按[商品名称]模糊查询"_s,
        u"按[自编码]精确查询"_s,
        u"按[商品代号]精确查询"_s,
    };
    return captions;
}

SaleLookup SaleLookupFromCaption(const QString &caption)
{
    const qsizetype i = SaleLookupCaptions().indexOf(caption);
    // indexOf gives -1 for an empty or unknown caption, which falls back to the barcode mode.
    return i < 0 ? SaleLookup::Barcode : static_cast<SaleLookup>(i);
}

bool ScannerModeOn(Db &db)
{
    // Any settings row with the flag set turns the mode on; with no such row the result is false.
    Query &q = db.prepared(u"select 1 from t_jbsz where TIAOMAQIANG = TRUE limit 1"_s);
    const bool on = q.first();
    q.finish();
    return on;
}

SaleEntry ReadSaleEntry(const SaleEntryTexts &texts)
{
    SaleEntry e;
    e.quantity = ReadNumberBox(
        texts.quantity, u"quantity"_s, u"数量"_s, 1.0, NumberKind::Quantity, Sign::NotNegative);
    // A typed 0 becomes 1, so this box never yields a zero quantity; an empty box reads as the 1.0
    // passed above.
    if (e.quantity == 0)
        e.quantity = 1;
    e.price = ReadNumberBox(
        texts.price, u"price"_s, u"单价"_s, 0.0, NumberKind::Price, Sign::NotNegative);
    return e;
}

SlipLine AddSaleLine(Db &db, const NewSaleLine &line)
{
    return AddSlipLine(db, SlipKind::Sale, line);
}

SlipLine AddSlipLine(Db &db, SlipKind kind, const NewSaleLine &line)
{
    // The item is read again by id, so the line copies its current texts and list price.
    Query &q = db.prepared(u"select * from t_goods_info where goodsid=:a"_s);
    q.bind(u"a"_s, line.goodsid);
    if (!q.first()) {
        q.finish();
        throw UserError(u"请检查商品信息后重新录入！"_s);
    }
    const ItemTexts item = ReadItem(q);
    q.finish();
    // With useItemRemark the item's own bz replaces whatever remark the line carries.
    return Insert(db,
                  kind,
                  item,
                  line.quantity,
                  line.price,
                  line.guide,
                  line.useItemRemark ? item.bz : line.remark);
}

std::optional<SlipLine> ScanIntoSale(Db &db, const QString &barcode, const QString &card)
{
    // Whitespace around the code is dropped before lookup; an all-blank code adds nothing.
    const QString code = barcode.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    // When several items share the barcode, the first row returned is used; there is no order by.
    Query &q = db.prepared(u"select * from t_goods_info where tm=:a limit 1"_s);
    q.bind(u"a"_s, code);
    if (!q.first()) {
        q.finish();
        return std::nullopt;
    }
    const ItemTexts item = ReadItem(q);
    q.finish();
    // The member price rule sets both the price and the remark of the line; the item's list price
    // is still stored as bqj.
    const MemberPriceResult priced = MemberPrice(db, card, item.price);
    return Insert(db, SlipKind::Sale, item, 1, priced.price, QString(), priced.remark);
}

namespace {

// The lines of the slip (all, or the one with `lineId`) as the journal names them.
struct GoneLines
{
    // A count of 0 means nothing matched, which the callers treat as the line or the slip being
    // gone already.
    qint64 count = 0;
    // A running sum, rounded to six decimals after each line.
    double amount = 0;
    // One journal text per line, in id order.
    QStringList texts;
};

// lineId 0 reads the whole slip of this till, any other value that one line; the till condition
// keeps other tills' lines out.
GoneLines ReadGoneLines(Db &db, SlipKind kind, qint64 lineId)
{
    Query q(db,
            u"select goods, total, price, amount from "_s + TableOf(kind)
                + (lineId != 0 ? u" where till=:t and id=:a"_s : u" where till=:t"_s)
                + u" order by id"_s);
    q.bind(u"t"_s, db.till());
    if (lineId != 0)
        q.bind(u"a"_s, lineId);
    q.exec();
    GoneLines out;
    while (q.next()) {
        ++out.count;
        out.amount = Round6(out.amount + q.real(u"amount"_s));
        out.texts << JournalLineText(
            q.text(u"goods"_s), q.real(u"total"_s), q.real(u"price"_s), q.real(u"amount"_s));
    }
    return out;
}

void JournalSlipChange(Db &db,
                       const Session &session,
                       const Clock &clock,
                       const QString &kind,
                       SlipKind slip,
                       const GoneLines &lines)
{
    JournalEntry e;
    e.kind = kind;
    // The journal names the slip by its kind, not by its table.
    e.object = slip == SlipKind::Sale ? u"零售单"_s : u"退回单"_s;
    e.lines = lines.count;
    e.total = lines.amount;
    e.detail = lines.texts.join(u'\n');
    AppendJournal(db, session, clock, e);
}

} // namespace

bool DeleteSlipLine(
    Db &db, const Session &session, const Clock &clock, SlipKind kind, qint64 lineId)
{
    // The read, the delete and the journal entry share one transaction; on the early return
    // nothing has been written.
    Transaction tx(db);
    const GoneLines gone = ReadGoneLines(db, kind, lineId);
    // Nothing matched for this till: the line was deleted already or belongs to another till.
    if (gone.count == 0)
        return false;
    Query q(db, u"delete from "_s + TableOf(kind) + u" where id=:a and till=:t"_s);
    q.bind(u"a"_s, lineId).bind(u"t"_s, db.till()).exec();
    JournalSlipChange(db, session, clock, JournalKind::LineDeleted, kind, gone);
    tx.commit();
    return true;
}

void VoidSlip(Db &db, const Session &session, const Clock &clock, SlipKind kind)
{
    Transaction tx(db);
    const GoneLines gone = ReadGoneLines(db, kind, 0);
    // An empty slip returns without a journal entry.
    if (gone.count == 0)
        return;
    // Deletes every line of this till's slip; other tills' lines stay.
    Query(db, u"delete from "_s + TableOf(kind) + u" where till=:t"_s)
        .bind(u"t"_s, db.till())
        .exec();
    JournalSlipChange(db, session, clock, JournalKind::SlipVoided, kind, gone);
    tx.commit();
}

bool MakeGift(Db &db, const Session &session, const Clock &clock, qint64 lineId)
{
    Transaction tx(db);
    // The line is read before the update, so the journal keeps its price and amount as they were
    // before it became a gift.
    const GoneLines before = ReadGoneLines(db, SlipKind::Sale, lineId);
    if (before.count == 0)
        return false;
    // The till condition keeps a line id of another till from being changed.
    Query q(db, u"update t_sale set price=0, amount=0, dpzk=0, bz=:bz where id=:a and till=:t"_s);
    q.bind(u"bz"_s, u"赠品"_s).bind(u"a"_s, lineId).bind(u"t"_s, db.till()).exec();
    JournalSlipChange(db, session, clock, JournalKind::Gift, SlipKind::Sale, before);
    tx.commit();
    return true;
}

SlipTotals SlipSums(Db &db, SlipKind kind)
{
    // coalesce makes an empty slip report zero sums instead of null; the count is 0 then.
    Query &q = db.prepared(u"select count(*) as n, coalesce(sum(amount), 0) as a, "
                           "coalesce(sum(total), 0) as t from "_s
                           + TableOf(kind) + u" where till=:till"_s);
    q.bind(u"till"_s, db.till());
    SlipTotals t;
    // Without a row the zero defaults are returned.
    if (q.first()) {
        t.lines = static_cast<int>(q.integer(u"n"_s));
        t.amount = Round6(q.real(u"a"_s));
        t.quantity = Round6(q.real(u"t"_s));
    }
    q.finish();
    return t;
}

SqlStatement SaleSlipLines(const Db &db)
{
    // Returned as text and binds for the caller to run; only the sale grid reads bqj and dpzk.
    return {u"select id, goodsid, goods, unit, bqj, price, total, amount, dpzk, cxyname, bz "
            "from t_sale where till = :till order by id"_s,
            {{u"till"_s, db.till()}}};
}

SqlStatement ReturnSlipLines(const Db &db)
{
    // The return grid reads company in place of the list price and line discount.
    return {u"select id, goodsid, goods, unit, company, price, total, amount, cxyname, bz "
            "from t_sale_ls_th where till = :till order by id"_s,
            {{u"till"_s, db.till()}}};
}

void TakeOverUnownedSlips(Db &db)
{
    // A connection without a till leaves the unowned lines as they are.
    if (db.till().isEmpty())
        return;
    Transaction tx(db);
    // Working sale, working return and held lines are claimed in one transaction; lines already
    // owned by a till keep their till.
    for (const char16_t *table : {u"t_sale", u"t_sale_ls_th", u"t_sale_gdqd"})
        Query(db, u"update "_s + QString::fromUtf16(table) + u" set till=:t where till=''"_s)
            .bind(u"t"_s, db.till())
            .exec();
    tx.commit();
}

namespace {

std::optional<SlipMember> FirstMember(Db &db, const QString &column, const QString &value)
{
    // An empty value returns none before any query, so a member stored with an empty name or card
    // is never matched this way.
    if (value.isEmpty())
        return std::nullopt;
    // The column is one of the two names below, never input.
    Query q(db,
            u"select member, hydj, card, jf, djzk, dzqb, kycs from t_member where %1=:a "
            "order by memberid limit 1"_s.arg(column));
    q.bind(u"a"_s, value);
    // When several members match, the one with the lowest memberid is taken.
    if (!q.first())
        return std::nullopt;
    return SlipMember{q.text(u"member"_s),
                      q.text(u"hydj"_s),
                      q.text(u"card"_s),
                      q.real(u"jf"_s),
                      q.real(u"djzk"_s),
                      q.real(u"dzqb"_s),
                      q.integer(u"kycs"_s)};
}

} // namespace

std::optional<SlipMember> MemberByName(Db &db, const QString &name)
{
    return FirstMember(db, u"member"_s, name);
}

std::optional<SlipMember> MemberByCard(Db &db, const QString &card)
{
    // Only the card is trimmed; MemberByName looks the name up exactly as given.
    return FirstMember(db, u"card"_s, card.trimmed());
}

namespace {

// The refusal both settlement checks give when no member holds the card.
const QString kInvalidMember = u"您选择的会员无效,请重新选择一个有效会员！"_s;

// The member holding `card`: points and use counts.
std::optional<std::pair<double, qint64>> Balances(Db &db, const QString &card)
{
    // The same lookup as MemberByCard, reading only the two balances the checks need.
    Query q(db, u"select jf, kycs from t_member where card=:a order by memberid limit 1"_s);
    q.bind(u"a"_s, card.trimmed());
    if (!q.first())
        return std::nullopt;
    return std::pair{q.real(u"jf"_s), q.integer(u"kycs"_s)};
}

} // namespace

void CheckPointsSettlement(Db &db, const QString &card, double total)
{
    // A blank card is refused before any query.
    if (card.trimmed().isEmpty())
        throw UserError(u"您选择的是积分结算,请选择一个有效会员！"_s);
    const auto balances = Balances(db, card);
    if (!balances)
        throw UserError(kInvalidMember);
    // Points equal to the amount PointsForSettlement requires for the total pass. Example: a
    // requirement of 100 passes a balance of 100 and refuses one of 99.
    if (balances->first < static_cast<double>(PointsForSettlement(db, total)))
        throw UserError(u"您选择的会员积分结算不足,请重新选择一个有效会员！"_s);
}

void CheckUseCountSettlement(Db &db, const QString &card)
{
    if (card.trimmed().isEmpty())
        throw UserError(u"您选择的是销售次数结算,请选择一个有效会员！"_s);
    const auto balances = Balances(db, card);
    if (!balances)
        throw UserError(kInvalidMember);
    // At least one use must remain; zero or a negative count is refused.
    if (balances->second < 1)
        throw UserError(u"您选择的会员可以销售次数不足,请重新选择一个有效会员！"_s);
}

int HeldLineCount(Db &db)
{
    // Counts only this till's held lines.
    Query q(db, u"select count(*) as n from t_sale_gdqd where till=:t"_s);
    q.bind(u"t"_s, db.till());
    return q.first() ? static_cast<int>(q.integer(u"n"_s)) : 0;
}

QString HeldSlipNotice(int heldLines)
{
    // Zero or a negative count gives an empty notice. Example: 3 gives "您有3条挂单商品,请即时销单！".
    if (heldLines <= 0)
        return {};
    return u"您有"_s + QString::number(heldLines) + u"条挂单商品,请即时销单！"_s;
}

} // namespace mv
