/*
 * Loads, validates and saves charge items in t_goods_info, keeps their strategy price rows, and
 * builds the SQL for the item list, its search strip and the pickers' opening lists. The editor
 * fills a GoodsSave, reading the number boxes with ReadGoodsNumbers. SaveGoods then trims the
 * texts, checks the name and category, and writes the row, the optional photo and, for Copy, the
 * two strategy prices in one transaction. BindRecord's placeholder names are shared by the insert
 * and by kColumns, the SET list of the update. PickedItemPrice and StockLabelText read prices and
 * stock for the pickers and the grid.
 */
#include "core/catalogue/goods.h"

#include "core/data/db.h"
#include "core/data/ids.h"
#include "core/members/photo.h"
#include "core/members/pricerule.h"
#include "core/text/numbers.h"
#include "core/text/pinyin.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString kRetailStrategy = u"零售价"_s;
const QString kMemberStrategy = u"会员价"_s;

// Trims the ten text fields of a copy; numbers, flags and id pass through unchanged.
GoodsRecord Trimmed(GoodsRecord r)
{
    for (QString *s : {&r.name,
                       &r.itemClass,
                       &r.spec,
                       &r.unit,
                       &r.company,
                       &r.color,
                       &r.barcode,
                       &r.ownCode,
                       &r.shelf,
                       &r.remark})
        *s = s->trimmed();
    return r;
}

void BindRecord(Query &q, const GoodsRecord &r)
{
    // Binds the 22 placeholders named in kColumns and in SaveGoods' insert. pym is recomputed from
    // the trimmed name on every save.
    q.bind(u"goods"_s, r.name)
        .bind(u"pym"_s, PinyinInitials(r.name))
        .bind(u"class"_s, r.itemClass)
        .bind(u"spec"_s, r.spec)
        .bind(u"unit"_s, r.unit)
        .bind(u"company"_s, r.company)
        .bind(u"color"_s, r.color)
        .bind(u"price"_s, r.price)
        .bind(u"tm"_s, r.barcode)
        .bind(u"zbtm"_s, r.ownCode)
        .bind(u"jjtc"_s, r.commission)
        .bind(u"ckjj"_s, r.referenceCost)
        .bind(u"cksj"_s, r.referencePrice)
        .bind(u"kcsx"_s, r.stockCeiling)
        .bind(u"kcxx"_s, r.stockFloor)
        .bind(u"spjr"_s, r.noPurchase)
        .bind(u"spjx"_s, r.noSale)
        .bind(u"fkc"_s, r.negativeStock)
        .bind(u"gtbh"_s, r.shelf)
        .bind(u"dpjfqy"_s, r.pointsEnabled)
        .bind(u"dpjf"_s, r.points)
        .bind(u"bz"_s, r.remark);
}

// This list, BindRecord and the insert in SaveGoods must name the same columns, so adding a column
// means changing all three together.
const QString kColumns = u"goods=:goods, pym=:pym, class=:class, spec=:spec, unit=:unit, "
                         "company=:company, color=:color, price=:price, tm=:tm, zbtm=:zbtm, "
                         "jjtc=:jjtc, ckjj=:ckjj, cksj=:cksj, kcsx=:kcsx, kcxx=:kcxx, spjr=:spjr, "
                         "spjx=:spjx, fkc=:fkc, gtbh=:gtbh, dpjfqy=:dpjfqy, dpjf=:dpjf, bz=:bz"_s;

// Sets the item's price under a strategy: its existing row, or a new one carrying the strategy's
// number when the strategy is known.
void SetStrategyPrice(Db &db, qint64 goodsid, const QString &strategy, double price)
{
    // The price goes through Round6 on both the update path and the insert path.
    const double stored = Round6(price);
    // The existing row is found through t_goods_price_detail and then updated in t_goods_price by
    // its id.
    Query existing(db, u"select id from t_goods_price_detail where goodsid=:a and jgcl=:b"_s);
    existing.bind(u"a"_s, goodsid).bind(u"b"_s, strategy);
    if (existing.first()) {
        Query(db, u"update t_goods_price set price=:p where id=:id"_s)
            .bind(u"p"_s, stored)
            .bind(u"id"_s, existing.integer(u"id"_s))
            .exec();
        return;
    }
    Query known(db, u"select jgclid from t_price_cl where jgcl=:a"_s);
    known.bind(u"a"_s, strategy);
    // A strategy missing from t_price_cl still gets a price row, with jgclid bound as an empty
    // QVariant.
    const QVariant jgclid = known.first() ? known.value(u"jgclid"_s) : QVariant();
    Query(db, u"insert into t_goods_price(goodsid, jgclid, jgcl, price) values(:g, :j, :c, :p)"_s)
        .bind(u"g"_s, goodsid)
        .bind(u"j"_s, jgclid)
        .bind(u"c"_s, strategy)
        .bind(u"p"_s, stored)
        .exec();
}

} // namespace

std::optional<GoodsRecord> LoadGoods(Db &db, qint64 goodsid)
{
    // Columns are read by name from select *, so their order does not matter. ty is loaded into
    // stopped, but BindRecord never writes it.
    Query q(db, u"select * from t_goods_info where goodsid=:a"_s);
    q.bind(u"a"_s, goodsid);
    if (!q.first())
        return std::nullopt;
    GoodsRecord r;
    r.id = q.integer(u"goodsid"_s);
    r.name = q.text(u"goods"_s);
    r.itemClass = q.text(u"class"_s);
    r.spec = q.text(u"spec"_s);
    r.unit = q.text(u"unit"_s);
    r.company = q.text(u"company"_s);
    r.color = q.text(u"color"_s);
    r.price = q.real(u"price"_s);
    r.barcode = q.text(u"tm"_s);
    r.ownCode = q.text(u"zbtm"_s);
    r.commission = q.real(u"jjtc"_s);
    r.referenceCost = q.real(u"ckjj"_s);
    r.referencePrice = q.real(u"cksj"_s);
    r.stockCeiling = q.real(u"kcsx"_s);
    r.stockFloor = q.real(u"kcxx"_s);
    r.noPurchase = q.boolean(u"spjr"_s);
    r.noSale = q.boolean(u"spjx"_s);
    r.negativeStock = q.boolean(u"fkc"_s);
    r.shelf = q.text(u"gtbh"_s);
    r.pointsEnabled = q.boolean(u"dpjfqy"_s);
    r.points = q.integer(u"dpjf"_s);
    r.remark = q.text(u"bz"_s);
    r.stopped = q.boolean(u"ty"_s);
    return r;
}

void ReadGoodsNumbers(GoodsSave &save, const GoodsNumberTexts &texts)
{
    GoodsRecord &r = save.record;
    // Boxes are read in editor order and the first bad one throws. Fields read before it have
    // already been changed in save.
    r.price = ReadNumberBox(texts.price, u"price"_s, u"销售价"_s, 0);
    r.commission = ReadNumberBox(texts.jjtc, u"jjtc"_s, u"提成奖金"_s, 0);
    save.memberPrice = ReadNumberBox(texts.memberPrice, u"memberPrice"_s, u"会员价格"_s, 0);
    r.referenceCost = ReadNumberBox(texts.ckjj, u"ckjj"_s, u"参考进价"_s, 0);
    r.referencePrice = ReadNumberBox(texts.cksj, u"cksj"_s, u"参考售价"_s, 0);
    r.stockCeiling = ReadNumberBox(texts.kcsx, u"kcsx"_s, u"库存上限"_s, 0);
    r.stockFloor = ReadNumberBox(texts.kcxx, u"kcxx"_s, u"库存下限"_s, 0);
}

qint64 SaveGoods(Db &db, const GoodsSave &save)
{
    const GoodsRecord r = Trimmed(save.record);
    const bool copy = save.kind == GoodsSave::Kind::Copy;
    // Copy refusals use the 商品 wording, while Add and Change use 收费项目. The name is tested before
    // the category.
    if (r.name.isEmpty())
        throw FieldError(u"goods"_s, copy ? u"请输入商品名称"_s : u"请输入收费项目名称"_s);
    if (r.itemClass.isEmpty())
        throw FieldError(u"class"_s, copy ? u"请输入商品分类"_s : u"请输入收费项目分类"_s);

    Transaction tx(db);
    qint64 id = r.id;
    // Change keeps record.id. If the update changes any number of rows other than one, DbError is
    // thrown and commit is never reached.
    if (save.kind == GoodsSave::Kind::Change) {
        Query q(db, u"update t_goods_info set "_s + kColumns + u" where goodsid=:id"_s);
        BindRecord(q, r);
        q.bind(u"id"_s, id).exec();
        if (q.rowsAffected() != 1)
            throw DbError(u"t_goods_info: no item "_s + QString::number(id));
    } else {
        // Add and Copy draw a new id inside the transaction, ignoring the record's own id.
        id = NextId(db, IdKind::Item);
        Query q(db,
                u"insert into t_goods_info(goodsid, goods, pym, class, spec, unit, company, "
                "color, price, tm, zbtm, jjtc, ckjj, cksj, kcsx, kcxx, spjr, spjx, fkc, gtbh, "
                "dpjfqy, dpjf, bz) values(:id, :goods, :pym, :class, :spec, :unit, :company, "
                ":color, :price, :tm, :zbtm, :jjtc, :ckjj, :cksj, :kcsx, :kcxx, :spjr, :spjx, "
                ":fkc, :gtbh, :dpjfqy, :dpjf, :bz)"_s);
        BindRecord(q, r);
        q.bind(u"id"_s, id).exec();
    }
    // An absent photo leaves the stored picture as it is.
    if (save.photo)
        WritePhoto(db, PhotoOwner::Item, id, *save.photo);
    // Only Copy writes strategy prices: the retail row from the sale price and the member row from
    // memberPrice.
    if (copy) {
        SetStrategyPrice(db, id, kRetailStrategy, r.price);
        SetStrategyPrice(db, id, kMemberStrategy, save.memberPrice);
    }
    tx.commit();
    return id;
}

void DeleteGoods(Db &db, qint64 goodsid)
{
    Transaction tx(db);
    // Only the item row is deleted; its price rows and photo are not touched here.
    Query(db, u"delete from t_goods_info where goodsid=:a"_s).bind(u"a"_s, goodsid).exec();
    tx.commit();
}

std::optional<double> StrategyPrice(Db &db, qint64 goodsid, const QString &strategy)
{
    Query q(db, u"select price from t_goods_price_detail where goodsid=:a and jgcl=:b"_s);
    q.bind(u"a"_s, goodsid).bind(u"b"_s, strategy);
    if (!q.first())
        return std::nullopt;
    return q.real(u"price"_s);
}

namespace GoodsList {

namespace {
const QString kSelect = u"select * from t_goods_info"_s;
const QStringList kColumnsOfModes = {u"pym"_s, u"goodsid"_s, u"goods"_s, u"tm"_s, u"zbtm"_s};
} // namespace

const QStringList &ModeCaptions()
{
    static const QStringList captions = {
        u"按[拼音码]"_s, u"按[代号]"_s, u"按[商品名称]"_s, u"按[条码]"_s, u"按[自编码]"_s};
    return captions;
}

SqlStatement All()
{
    return {kSelect, {}};
}

SqlStatement Search(int mode, const QString &rawText, bool exact)
{
    const QString text = rawText.trimmed();
    // Out-of-range modes fall back to pinyin; for example, mode 7 searches pym.
    const int m = (mode >= 0 && mode < kColumnsOfModes.size()) ? mode : 0;
    SqlStatement st;
    if (m == kIdMode) {
        // Unlike the other modes, an empty id text lists every item even when exact is set.
        if (text.isEmpty())
            return All();
        bool ok = false;
        // toLongLong accepts a sign, so "-5" searches goodsid -5, while "12a" throws.
        const qlonglong id = text.toLongLong(&ok);
        if (!ok)
            throw UserError(u"按[代号]查询时请输入数字代号"_s);
        st.sql = kSelect + u" where goodsid=:a"_s;
        return st.bind(u"a"_s, id);
    }
    const QString &column = kColumnsOfModes.at(m);
    if (!exact && text.isEmpty())
        return All(); // an empty fuzzy text adds no condition
    if (exact) {
        st.sql = kSelect + u" where "_s + column + u"=:a"_s;
        return st.bind(u"a"_s, text);
    }
    st.sql = kSelect + u" where "_s + column + u" like :a escape '\\'"_s;
    return st.bind(u"a"_s, u'%' + LikeEscaped(text) + u'%');
}

SqlStatement InCategories(const QStringList &names)
{
    SqlStatement st;
    if (names.isEmpty()) {
        // An empty category list gives a statement that returns no rows.
        st.sql = kSelect + u" where 0=1"_s;
        return st;
    }
    st.sql = kSelect + u" where "_s + CategoryCondition(u"class"_s, names, st);
    return st;
}

SqlStatement PickerOpening(Picker picker, int position, const QString &rawText)
{
    const QString text = rawText.trimmed();
    SqlStatement st;
    // Positions 0 to 3 ignore the picker. Barcode and own code match exactly, while pinyin and
    // name match anywhere, so an empty text in 1 or 2 becomes '%%'.
    switch (position) {
    case 0:
        st.sql = kSelect + u" where tm=:a"_s;
        return st.bind(u"a"_s, text);
    case 1:
    case 2:
        st.sql = kSelect + (position == 1 ? u" where pym"_s : u" where goods"_s)
                 + u" like :a escape '\\'"_s;
        return st.bind(u"a"_s, u'%' + LikeEscaped(text) + u'%');
    case 3:
        st.sql = kSelect + u" where zbtm=:a"_s;
        return st.bind(u"a"_s, text);
    default:
        break;
    }
    // Every position other than 0 to 3 falls through to the id search.
    if (text.isEmpty() && picker == Picker::Sale)
        return All();
    bool ok = true;
    const qlonglong id = text.isEmpty() ? 0 : text.toLongLong(&ok);
    st.sql = kSelect + u" where goodsid=:a"_s;
    // Text that is not a number binds -1, so "abc" looks for goodsid -1 and finds nothing. An
    // empty text in the return picker binds 0.
    return st.bind(u"a"_s, ok ? id : -1);
}

PickedPrice PickedItemPrice(
    Db &db, Picker picker, const QString &card, const QString &name, double price, bool stopped)
{
    PickedPrice picked;
    // Return lines keep the given price and refuse a stopped item. The sale path below does not
    // look at stopped.
    if (picker == Picker::Return) {
        if (stopped)
            throw UserError(u"商品:"_s + name + u"已停用"_s);
        picked.price = price;
        picked.priceText = PlainNumber(price);
        return picked;
    }
    // Sale lines take MemberPrice's result for the card, and the price text shows two decimals.
    const MemberPriceResult rule = MemberPrice(db, card, price);
    picked.price = rule.price;
    picked.priceText = Fixed(rule.price, 2);
    picked.remark = rule.remark;
    return picked;
}

} // namespace GoodsList

QString StockLabelText(Db &db, qint64 goodsid, const QString &name)
{
    Query q(db, u"select goods, total, unit from t_stock_detail where goodsid=:a"_s);
    q.bind(u"a"_s, goodsid);
    // Without a stock row the label is the quoted name followed by 无库存记录.
    if (!q.first())
        return u'"' + name + u'"' + u"无库存记录"_s;
    // A null goods in the stock row falls back to the catalogue name passed in. For example, total
    // 3.5 with unit 盒 shows 库存综合数量:3.50盒 after the quoted name.
    const QString shown = q.isNull(u"goods"_s) ? name : q.text(u"goods"_s);
    return u'"' + shown + u'"' + u"库存综合数量:"_s + Fixed(q.real(u"total"_s), 2)
           + q.text(u"unit"_s);
}

} // namespace mv
