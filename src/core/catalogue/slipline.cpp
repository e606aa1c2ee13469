/*
 * Reads, edits and writes one line of this till's open sale or open return slip. LoadSlipLine
 * reads the row from the table TableOf picks, limited to the current till. LoadSlipLineView adds
 * the goods record, two strategy prices and the photo. ReadSlipLineNumbers parses the editor's
 * boxes into a SlipLineEdit, which SaveSlipLine rounds and writes, journalling a changed price or
 * quantity in the same transaction. PriceForDiscount and DiscountForPrice convert between a sale
 * line's discount and its unit price.
 */
#include "core/catalogue/slipline.h"

#include "core/audit/journal.h"
#include "core/data/db.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

QString TableOf(SlipKind kind)
{
    // Only Sale maps to t_sale; any other kind goes to the return table.
    return kind == SlipKind::Sale ? u"t_sale"_s : u"t_sale_ls_th"_s;
}

} // namespace

std::optional<SlipLine> LoadSlipLine(Db &db, SlipKind kind, qint64 lineId)
{
    // The till condition makes a line id from another computer's slip read as missing.
    Query q(db, u"select * from "_s + TableOf(kind) + u" where id=:a and till=:t"_s);
    q.bind(u"a"_s, lineId).bind(u"t"_s, db.till());
    if (!q.first())
        return std::nullopt;
    SlipLine l;
    l.id = q.integer(u"id"_s);
    l.goodsid = q.integer(u"goodsid"_s);
    l.goods = q.text(u"goods"_s);
    l.spec = q.text(u"spec"_s);
    l.unit = q.text(u"unit"_s);
    l.company = q.text(u"company"_s);
    l.color = q.text(u"color"_s);
    l.store = q.text(u"store"_s);
    l.cxyname = q.text(u"cxyname"_s);
    l.bz = q.text(u"bz"_s);
    l.price = q.real(u"price"_s);
    l.total = q.real(u"total"_s);
    l.amount = q.real(u"amount"_s);
    // Only the sale table has dpzk; a return line keeps the struct's default of 100.
    if (kind == SlipKind::Sale)
        l.dpzk = q.real(u"dpzk"_s);
    return l;
}

std::optional<SlipLineView> LoadSlipLineView(Db &db, SlipKind kind, qint64 lineId)
{
    std::optional<SlipLine> line = LoadSlipLine(db, kind, lineId);
    if (!line)
        return std::nullopt;
    SlipLineView view;
    view.line = std::move(*line);
    // When the goods record is gone, the prices and photo stay empty and the view shows the line's
    // own texts.
    view.item = LoadGoods(db, view.line.goodsid);
    if (view.item) {
        view.memberPrice = StrategyPrice(db, view.line.goodsid, u"会员价"_s);
        view.retailPrice = StrategyPrice(db, view.line.goodsid, u"零售价"_s);
        view.photo = ReadPhoto(db, PhotoOwner::Item, view.line.goodsid);
    }
    return view;
}

void ReadSlipLineNumbers(SlipLineEdit &edit, SlipKind kind, const SlipLineTexts &texts)
{
    // Boxes are read in order and the first bad one throws, so with a bad discount and a bad price
    // the error names the discount. On a return slip, edit.dpzk keeps whatever it held.
    if (kind == SlipKind::Sale)
        edit.dpzk = ReadNumberBox(texts.discount,
                                  u"discount"_s,
                                  u"折扣"_s,
                                  std::nullopt,
                                  NumberKind::Amount,
                                  Sign::NotNegative);
    edit.price = ReadNumberBox(
        texts.price, u"price"_s, u"单价"_s, std::nullopt, NumberKind::Price, Sign::NotNegative);
    edit.total = ReadNumberBox(texts.quantity,
                               u"quantity"_s,
                               u"数量"_s,
                               std::nullopt,
                               NumberKind::Quantity,
                               Sign::NotNegative);
}

void SaveSlipLine(Db &db,
                  const Session &session,
                  const Clock &clock,
                  SlipKind kind,
                  qint64 lineId,
                  const SlipLineEdit &edit)
{
    // Amount comes from the already rounded values, so the stored amount matches stored price
    // times quantity; e.g. price 2.5 and quantity 3 give 7.5.
    const double price = Round6(edit.price);
    const double total = Round6(edit.total);
    const double amount = Round6(price * total);
    // The table name is concatenated rather than bound, and it comes only from TableOf's two
    // names. The return table is never asked for dpzk.
    QString sql = u"update "_s + TableOf(kind)
                  + u" set goods=:goods, spec=:spec, unit=:unit, company=:company, "
                    "cxyname=:cxyname, price=:price, total=:total, amount=:amount"_s;
    if (kind == SlipKind::Sale)
        sql += u", dpzk=:dpzk"_s;
    sql += u" where id=:id and till=:till"_s;

    Transaction tx(db);
    // The before-image is read inside the transaction and ahead of the update, so the journal
    // compares against the row as it stood.
    const std::optional<SlipLine> before = LoadSlipLine(db, kind, lineId);
    Query q(db, sql);
    q.bind(u"goods"_s, edit.goods)
        .bind(u"spec"_s, edit.spec)
        .bind(u"unit"_s, edit.unit)
        .bind(u"company"_s, edit.company)
        .bind(u"cxyname"_s, edit.cxyname)
        .bind(u"price"_s, price)
        .bind(u"total"_s, total)
        .bind(u"amount"_s, amount)
        .bind(u"id"_s, lineId)
        .bind(u"till"_s, db.till());
    if (kind == SlipKind::Sale)
        q.bind(u"dpzk"_s, edit.dpzk);
    q.exec();
    // Zero rows means the id or till did not match. Throwing here skips both the journal entry and
    // the commit.
    if (q.rowsAffected() != 1 || !before)
        throw DbError(TableOf(kind) + u": no line "_s + QString::number(lineId));
    // A price or quantity changed after the line was rung up: what it was and what it became.
    if (Round6(before->price) != price || Round6(before->total) != total) {
        // Stored figures are rounded the same way before comparing. A change of texts, guide or
        // discount alone writes no entry.
        JournalEntry e;
        e.kind = JournalKind::LineChanged;
        e.object = kind == SlipKind::Sale ? u"零售单"_s : u"退回单"_s;
        e.lines = 1;
        // Before minus after: cutting the amount from 10 to 7.5 records 2.5, and a raise records a
        // negative figure.
        e.total = Round6(before->amount - amount);
        // The after side uses the edited goods text with the rounded numbers.
        e.detail = JournalLineText(before->goods, before->total, before->price, before->amount)
                   + u" → "_s + JournalLineText(edit.goods, total, price, amount);
        AppendJournal(db, session, clock, e);
    }
    // Committing last lands the line update and its journal entry together.
    tx.commit();
}

QStringList GuideNames(Db &db)
{
    // No ordering clause, so names come in the database's order, duplicates included.
    Query q(db, u"select name from t_user_info"_s);
    q.exec();
    QStringList names;
    while (q.next())
        names << q.text(u"name"_s);
    return names;
}

QString PriceForDiscount(double itemPrice, double discount)
{
    // E.g. item price 20 at discount 85 gives "17.00".
    return Fixed(itemPrice * discount / 100, 2);
}

QString DiscountForPrice(double itemPrice, double price)
{
    // Avoids dividing by zero: a free item reads as full price. Otherwise, e.g., price 15 on item
    // price 20 gives "75".
    if (itemPrice == 0)
        return u"100"_s;
    return Fixed(price / itemPrice * 100, 0);
}

} // namespace mv
