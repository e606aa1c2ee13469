/*
 * Sells an item by its name. An unknown name is first entered as a new item, with its pinyin
 * initials and a retail and member price. Only a second call with the same name puts a line on the
 * open slip, through AddSaleLine. Name, quantity and price are checked before the transaction
 * opens, so a refused box writes nothing.
 */
#include "core/pos/nocode.h"

#include "core/data/db.h"
#include "core/data/ids.h"
#include "core/fielderror.h"
#include "core/pos/slip.h"
#include "core/text/numbers.h"
#include "core/text/pinyin.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

void AddStrategyPrice(Db &db, qint64 goodsid, const QString &strategy, double price)
{
    // The strategy is looked up by name. An unknown strategy gets a null jgclid, but the price row
    // is still written under that name.
    Query known(db, u"select jgclid from t_price_cl where jgcl = :a"_s);
    known.bind(u"a"_s, strategy);
    const QVariant jgclid = known.first() ? known.value(u"jgclid"_s) : QVariant();
    Query(db, u"insert into t_goods_price (goodsid, jgclid, jgcl, price) values (:g, :j, :c, :p)"_s)
        .bind(u"g"_s, goodsid)
        .bind(u"j"_s, jgclid)
        .bind(u"c"_s, strategy)
        .bind(u"p"_s, Round6(price))
        .exec();
}

} // namespace

NoCodeResult NoCodeSale(Db &db, const NoCodeInput &input)
{
    const QString name = input.name.trimmed();
    if (name.isEmpty())
        throw FieldError(u"name"_s, u"请输入无码商品名称"_s);
    double quantity = ReadNumberBox(
        input.quantity, u"quantity"_s, u"数量"_s, 0.0, NumberKind::Quantity, Sign::NotNegative);
    // An empty or 0 quantity sells one; for example, "" reads as 0.0 and becomes 1.
    if (quantity == 0)
        quantity = 1;
    const double price = ReadNumberBox(
        input.price, u"price"_s, u"价格"_s, 0.0, NumberKind::Price, Sign::NotNegative);

    NoCodeResult out;
    // The display keeps the typed spelling of the price; an empty box shows "0".
    out.priceText = input.price.trimmed().isEmpty() ? u"0"_s : input.price.trimmed();
    Transaction t(db);
    Query found(db, u"select goodsid from t_goods_info where goods = :a limit 1"_s);
    found.bind(u"a"_s, name);
    // Matched on the exact trimmed name; when several items share it, only the first found is
    // used.
    if (!found.first()) {
        out.itemCreated = true;
        out.goodsid = NextId(db, IdKind::Item);
        Query(db, u"insert into t_goods_info (goodsid, goods, pym) values (:g, :n, :p)"_s)
            .bind(u"g"_s, out.goodsid)
            .bind(u"n"_s, name)
            .bind(u"p"_s, PinyinInitials(name))
            .exec();
        // Both strategies get the same typed price. The return comes before any line is added, so
        // lineId stays 0.
        AddStrategyPrice(db, out.goodsid, u"零售价"_s, price);
        AddStrategyPrice(db, out.goodsid, u"会员价"_s, price);
        t.commit();
        return out;
    }
    out.goodsid = found.integer(u"goodsid"_s);
    NewSaleLine line;
    line.goodsid = out.goodsid;
    line.quantity = quantity;
    line.price = price;
    const QString remark = input.remark.trimmed();
    // A remark replaces the item's own remark on the line; without one, useItemRemark keeps its
    // default.
    if (!remark.isEmpty()) {
        line.remark = remark;
        line.useItemRemark = false;
    }
    out.lineId = AddSaleLine(db, line).id;
    t.commit();
    return out;
}

} // namespace mv
