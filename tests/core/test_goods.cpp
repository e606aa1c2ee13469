/*
 * Parameterized tests, run on every engine, for the goods catalogue. They cover saving an item by
 * add, copy and change with its price rows and picture, reading items back, and the searches that
 * must take text literally. They also cover the stock label, editing of sale and return slip
 * lines, the discount and price conversions, the line editor's one-call view and the picker's
 * price rule. A plain test checks the number box readers of the item and line editors without a
 * database. GoodsFixture only adds helpers that read goodsid lists and price rows back as text.
 */
#include <functional>
#include <gtest/gtest.h>

#include "builders.h"
#include "core/admin/session.h"
#include "core/catalogue/goods.h"
#include "core/catalogue/slipline.h"
#include "core/data/clock.h"
#include "core/data/db.h"
#include "core/fielderror.h"
#include "engines.h"
#include "memberrows.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

struct GoodsFixture : test::EngineTest
{
    // The ids a statement lists, in order.
    QList<qint64> ids(const SqlStatement &st)
    {
        // Collects the goodsid of each row, keeping the statement's order.
        Query q(db, st);
        q.exec();
        QList<qint64> out;
        while (q.next())
            out << q.integer(u"goodsid"_s);
        return out;
    }
    QString priceRows(qint64 goodsid)
    {
        // Renders each price row as jgclid|jgcl|price joined by ";", with a null jgclid shown as
        // "null"; an item with no rows gives an empty string.
        Query q(db,
                u"select jgclid, jgcl, price from t_goods_price where goodsid=:a order by id"_s);
        q.bind(u"a"_s, goodsid).exec();
        QStringList out;
        while (q.next())
            out << (q.isNull(u"jgclid"_s) ? u"null"_s : q.text(u"jgclid"_s)) + u'|'
                       + q.text(u"jgcl"_s) + u'|' + q.text(u"price"_s);
        return out.join(u';');
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, GoodsFixture, test::AllEngines(), test::EngineName);

GoodsRecord Item(const QString &name, double price = 30)
{
    // A record with a name, class 美发 and a price of 30 unless given, enough for every save kind to
    // pass its required fields.
    GoodsRecord r;
    r.name = name;
    r.itemClass = u"美发"_s;
    r.price = price;
    return r;
}

TEST_P(GoodsFixture, AddDrawsTheNextIdAndComputesThePinyinCode)
{
    // An existing id of 7 makes the add draw 8.
    test::AddItem(db, {7, u"旧项"_s, u"jx"_s, u"全部"_s, {}, {}, 0});
    GoodsRecord r = Item(u" 洗剪吹 "_s);
    r.barcode = u" 690001 "_s;
    r.pointsEnabled = true;
    r.points = 3;
    r.noSale = true;
    // Name and barcode are stored trimmed, and pym is derived from the trimmed name.
    const qint64 id = SaveGoods(db, {GoodsSave::Kind::Add, r, 0, std::nullopt});
    EXPECT_EQ(id, 8);
    const std::optional<GoodsRecord> back = LoadGoods(db, id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, u"洗剪吹"_s);
    EXPECT_EQ(back->barcode, u"690001"_s);
    EXPECT_TRUE(back->pointsEnabled && back->noSale && !back->noPurchase);
    EXPECT_EQ(back->points, 3);
    EXPECT_EQ(db.scalar(u"select pym from t_goods_info where goodsid=8"_s).toString(), u"xjc"_s);
    // An add writes no price rows.
    EXPECT_EQ(priceRows(id), QString());
}

TEST_P(GoodsFixture, RequiredFieldsByKind)
{
    using K = GoodsSave::Kind;
    // Add and Change word their messages for service items, Copy for goods; the name is checked
    // before the class, so a Change with both empty reports the name, and a blank counts as empty.
    const struct
    {
        K kind;
        QString name, cls, text;
        QString field;
    } cases[] = {
        {K::Add, u" "_s, u"美发"_s, u"请输入收费项目名称"_s, u"goods"_s},
        {K::Change, u""_s, u""_s, u"请输入收费项目名称"_s, u"goods"_s},
        {K::Add, u"洗发"_s, u" "_s, u"请输入收费项目分类"_s, u"class"_s},
        {K::Copy, u""_s, u"美发"_s, u"请输入商品名称"_s, u"goods"_s},
        {K::Copy, u"洗发"_s, u""_s, u"请输入商品分类"_s, u"class"_s},
    };
    for (const auto &c : cases) {
        GoodsRecord r = Item(c.name);
        r.itemClass = c.cls;
        try {
            SaveGoods(db, {c.kind, r, 0, std::nullopt});
            ADD_FAILURE() << "saved " << c.text.toStdString();
        } catch (const FieldError &e) {
            EXPECT_EQ(e.message(), c.text);
            EXPECT_EQ(e.field(), c.field);
        }
    }
    // No refused save left an item behind.
    EXPECT_EQ(db.scalar(u"select count(*) from t_goods_info"_s).toInt(), 0);
}

// One reader for every number box: the item editor counts an empty box as 0, the line editor
// refuses it; neither takes text, nor an infinite or undefined number.
TEST(NumberBoxes, ItemAndLineEditorsReadTheirBoxesInOrder)
{
    // Returns "field:message" for a refusal, or an empty string when the read succeeds.
    const auto refusal = [](const std::function<void()> &read) {
        try {
            read();
        } catch (const FieldError &e) {
            return e.field() + u':' + e.message();
        }
        return QString();
    };
    GoodsSave save;
    // Boxes are trimmed and an empty box reads as 0; the third box is the member price.
    ReadGoodsNumbers(save, {u" 12.5 "_s, {}, u"8"_s, {}, {}, {}, {}});
    EXPECT_EQ(save.record.price, 12.5);
    EXPECT_EQ(save.record.commission, 0);
    EXPECT_EQ(save.memberPrice, 8);
    // The second box is refused before the third is read, which shows the order of checks.
    EXPECT_EQ(refusal([&] {
                  ReadGoodsNumbers(save, {u"1"_s, u"x"_s, u"y"_s, {}, {}, {}, {}});
              }),
              u"jjtc:提成奖金必须是数字"_s);
    EXPECT_EQ(refusal([&] {
                  ReadGoodsNumbers(save, {{}, {}, {}, {}, {}, {}, u"nan"_s});
              }),
              u"kcxx:库存下限必须是数字"_s);

    SlipLineEdit edit;
    // The boxes are discount, price and quantity; a sale line refuses an empty discount.
    ReadSlipLineNumbers(edit, SlipKind::Sale, {u"90"_s, u"20"_s, u"2"_s});
    EXPECT_EQ(edit.dpzk, 90);
    EXPECT_EQ(edit.price, 20);
    EXPECT_EQ(edit.total, 2);
    EXPECT_EQ(refusal([&] {
                  ReadSlipLineNumbers(edit, SlipKind::Sale, {{}, u"20"_s, u"2"_s});
              }),
              u"discount:折扣必须是数字"_s);
    // A return line has no discount box.
    SlipLineEdit back;
    // A return line ignores its discount box and takes 100, but it still refuses a blank quantity.
    ReadSlipLineNumbers(back, SlipKind::Return, {u"abc"_s, u"5"_s, u"1"_s});
    EXPECT_EQ(back.dpzk, 100);
    EXPECT_EQ(refusal([&] {
                  ReadSlipLineNumbers(back, SlipKind::Return, {{}, u"5"_s, u" "_s});
              }),
              u"quantity:数量必须是数字"_s);
}

TEST_P(GoodsFixture, CopyWritesRetailAndMemberPriceRows)
{
    // Copy writes a retail row and a member row with their strategy ids from t_price_cl.
    const qint64 first = SaveGoods(db, {GoodsSave::Kind::Copy, Item(u"烫发"_s, 30), 25, {}});
    EXPECT_EQ(priceRows(first), u"1|零售价|30;2|会员价|25"_s);

    // Without the strategy in t_price_cl the number stays empty; a row already there (left by a
    // deleted item with the same id) is updated instead of doubled.
    db.exec(u"delete from t_price_cl where jgcl='会员价'"_s);
    db.exec(u"insert into t_goods_price(goodsid, jgclid, jgcl, price) values(2, 1, '零售价', 1)"_s);
    // Without the member strategy, its row gets a null jgclid. The existing retail row of goods 2
    // is updated in place, and the price is stored with six decimals, 12.3456789 → 12.345679.
    const qint64 second =
        SaveGoods(db, {GoodsSave::Kind::Copy, Item(u"烫发"_s, 12.3456789), 10, {}});
    ASSERT_EQ(second, 2);
    EXPECT_EQ(priceRows(second), u"1|零售价|12.345679;null|会员价|10"_s);
}

TEST_P(GoodsFixture, ChangeRewritesTheRowAndThePicture)
{
    const qint64 id = SaveGoods(db, {GoodsSave::Kind::Add, Item(u"洗发"_s), 0, {}});
    GoodsRecord r = Item(u"护发"_s, 50);
    r.id = id;
    // JPEG bytes are stored, and jpgbs reads 0 afterwards.
    SaveGoods(db, {GoodsSave::Kind::Change, r, 0, QByteArray("\xff\xd8\xff\xe0jpeg")});
    EXPECT_EQ(LoadGoods(db, id)->name, u"护发"_s);
    EXPECT_EQ(LoadGoods(db, id)->price, 50);
    EXPECT_EQ(db.scalar(u"select jpgbs from t_goods_info"_s).toString(), u"0"_s);
    // A picture that cannot be stored undoes the whole save.
    r.name = u"不该保存"_s;
    // Bytes that cannot be stored as a picture throw UserError, and the name change is rolled back
    // with them.
    EXPECT_THROW(SaveGoods(db, {GoodsSave::Kind::Change, r, 0, QByteArray("BMxx")}), UserError);
    EXPECT_EQ(LoadGoods(db, id)->name, u"护发"_s);

    r.id = 99;
    // Changing an id that has no row throws DbError.
    EXPECT_THROW(SaveGoods(db, {GoodsSave::Kind::Change, r, 0, {}}), DbError);
    DeleteGoods(db, id);
    EXPECT_FALSE(LoadGoods(db, id));
}

TEST_P(GoodsFixture, SearchesTakeTextAsText)
{
    // The % in pym, the quote in the name and the _ in the last field check that searches match
    // these characters literally.
    test::AddItem(db, {1, u"洗发50%"_s, u"xf50%"_s, u"美发"_s, u"6901"_s, u"A1"_s, 0});
    test::AddItem(db, {2, u"洗发500"_s, u"xf500"_s, u"美发"_s, u"6902"_s, u"A2"_s, 0});
    test::AddItem(db, {3, u"O'Neil 护理"_s, u"O'Neilhl"_s, u"护理"_s, u"7001"_s, u"B_1"_s, 0});
    using namespace GoodsList;
    // A lone % or _ finds only the items that contain it, and text is trimmed before it is
    // searched; the barcode prefix 690 matches fuzzily but not exactly.
    EXPECT_EQ(ids(Search(0, u"50%"_s, false)), (QList<qint64>{1}));
    EXPECT_EQ(ids(Search(0, u" xf "_s, false)), (QList<qint64>{1, 2}));
    EXPECT_EQ(ids(Search(2, u"O'Neil"_s, false)), (QList<qint64>{3}));
    EXPECT_EQ(ids(Search(2, u"洗发500"_s, true)), (QList<qint64>{2}));
    EXPECT_EQ(ids(Search(4, u"_"_s, false)), (QList<qint64>{3}));
    EXPECT_EQ(ids(Search(3, u"690"_s, false)), (QList<qint64>{1, 2}));
    EXPECT_EQ(ids(Search(3, u"690"_s, true)), (QList<qint64>{}));
    // The id mode: empty lists every item, fuzzy or exact.
    EXPECT_EQ(ids(Search(kIdMode, u""_s, false)).size(), 3);
    EXPECT_EQ(ids(Search(kIdMode, u""_s, true)).size(), 3);
    EXPECT_EQ(ids(Search(kIdMode, u" 2 "_s, false)), (QList<qint64>{2}));
    // In the id mode, text that is not a number is refused rather than searched.
    EXPECT_THROW(Search(kIdMode, u"1 or 1=1"_s, true), UserError);

    // A category name containing quotes neither breaks the statement nor matches anything.
    EXPECT_EQ(ids(InCategories({u"美发"_s, u"x'\""_s})), (QList<qint64>{1, 2}));

    // With an empty text, the sale picker in mode 4 lists every item while the return picker lists
    // none until a code is given.
    EXPECT_EQ(ids(PickerOpening(Picker::Sale, 0, u"6902"_s)), (QList<qint64>{2}));
    EXPECT_EQ(ids(PickerOpening(Picker::Sale, 1, u"%"_s)), (QList<qint64>{1}));
    EXPECT_EQ(ids(PickerOpening(Picker::Sale, 3, u"B_1"_s)), (QList<qint64>{3}));
    EXPECT_EQ(ids(PickerOpening(Picker::Sale, 4, u""_s)).size(), 3);
    EXPECT_EQ(ids(PickerOpening(Picker::Return, 4, u""_s)), (QList<qint64>{}));
    EXPECT_EQ(ids(PickerOpening(Picker::Return, 4, u"3"_s)), (QList<qint64>{3}));
}

TEST_P(GoodsFixture, StockLabelWithAndWithoutAStockRow)
{
    test::AddItem(db, {1, u"洗发水"_s, u"xfs"_s, u"全部"_s, {}, {}, 0});
    db.exec(u"update t_goods_info set unit='瓶' where goodsid=1"_s);
    // Without a stock row the label says so; with one it shows the total to two decimals and the
    // item's unit.
    EXPECT_EQ(StockLabelText(db, 1, u"洗发水"_s), u"\"洗发水\"无库存记录"_s);
    db.exec(u"insert into t_stock(goodsid, total) values(1, 12.5)"_s);
    EXPECT_EQ(StockLabelText(db, 1, u"洗发水"_s), u"\"洗发水\"库存综合数量:12.50瓶"_s);
}

TEST_P(GoodsFixture, SlipLinesAndTheDiscountLinkage)
{
    db.exec(u"insert into t_sale(goodsid, goods, price, total, amount, dpzk, bz) "
            "values(1, '旧名', 30, 1, 30, 100, '备注')"_s);
    db.exec(u"insert into t_sale_ls_th(goodsid, goods, price, total, amount, bz) "
            "values(1, '旧名', 30, -1, -30, '退')"_s);
    const qint64 saleId = db.scalar(u"select id from t_sale"_s).toLongLong();
    const qint64 returnId = db.scalar(u"select id from t_sale_ls_th"_s).toLongLong();

    // Price 25.5 × quantity 3 gives amount 76.5 at discount 85, and the line's remark 备注 stays as
    // it was.
    SaveSlipLine(db,
                 Session{},
                 Clock{},
                 SlipKind::Sale,
                 saleId,
                 {u"洗发"_s, u"500ml"_s, u"瓶"_s, u"厂"_s, u"张三"_s, 25.5, 3, 85});
    std::optional<SlipLine> line = LoadSlipLine(db, SlipKind::Sale, saleId);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->goods, u"洗发"_s);
    EXPECT_EQ(line->cxyname, u"张三"_s);
    EXPECT_DOUBLE_EQ(line->amount, 76.5);
    EXPECT_DOUBLE_EQ(line->dpzk, 85);
    EXPECT_EQ(line->bz, u"备注"_s);

    // The return price is kept to six decimals, 0.333333, and the amount uses that rounded price:
    // 0.333333 × −2 = −0.666666.
    SaveSlipLine(db,
                 Session{},
                 Clock{},
                 SlipKind::Return,
                 returnId,
                 {u"洗发"_s, {}, {}, {}, {}, 1.0 / 3, -2, 50});
    line = LoadSlipLine(db, SlipKind::Return, returnId);
    EXPECT_DOUBLE_EQ(line->price, 0.333333);
    EXPECT_DOUBLE_EQ(line->amount, -0.666666);
    EXPECT_EQ(line->bz, u"退"_s);
    // Saving a line id that has no row throws DbError.
    EXPECT_THROW(SaveSlipLine(db, Session{}, Clock{}, SlipKind::Sale, 999, {}), DbError);

    const struct
    {
        double itemPrice, discount;
        QString price;
    } toPrice[] = {{30, 85, u"25.50"_s}, {30, 100, u"30.00"_s}, {29.9, 33.3, u"9.96"_s}};
    for (const auto &c : toPrice)
        EXPECT_EQ(PriceForDiscount(c.itemPrice, c.discount), c.price) << c.discount;
    const struct
    {
        double itemPrice, price;
        QString discount;
    } toDiscount[] = {
        {30, 25.5, u"85"_s}, {30, 30, u"100"_s}, {29.9, 33.3, u"111"_s}, {0, 5, u"100"_s}};
    for (const auto &c : toDiscount)
        EXPECT_EQ(DiscountForPrice(c.itemPrice, c.price), c.discount) << c.price;
}

// The line editor reads its whole view in one call: the line, the item as it is now with its
// strategy prices and picture; a line whose item is gone keeps its own texts only.
TEST_P(GoodsFixture, SlipLineViewInOneCall)
{
    // One sale line refers to the copied item, which has a member price and a picture; the other
    // refers to goods 999, which does not exist.
    const qint64 id = SaveGoods(
        db, {GoodsSave::Kind::Copy, Item(u"烫发"_s, 30), 25, QByteArray("\xff\xd8\xffjpeg")});
    db.exec(u"insert into t_sale(goodsid, goods, price, total, amount, dpzk) "
            "values(%1, '旧名', 30, 1, 30, 100)"_s.arg(id));
    db.exec(u"insert into t_sale(goodsid, goods, price, total, amount, dpzk) "
            "values(999, '已删除', 10, 1, 10, 100)"_s);
    const QList<qint64> lines = [&] {
        QList<qint64> out;
        Query q(db, u"select id from t_sale order by id"_s);
        q.exec();
        while (q.next())
            out << q.integer(u"id"_s);
        return out;
    }();
    ASSERT_EQ(lines.size(), 2);

    const std::optional<SlipLineView> view = LoadSlipLineView(db, SlipKind::Sale, lines[0]);
    ASSERT_TRUE(view);
    // The line keeps the name it was sold under, while the item part shows the current name and
    // the strategy prices.
    EXPECT_EQ(view->line.goods, u"旧名"_s);
    ASSERT_TRUE(view->item);
    EXPECT_EQ(view->item->name, u"烫发"_s);
    EXPECT_EQ(view->retailPrice, 30);
    EXPECT_EQ(view->memberPrice, 25);
    EXPECT_FALSE(view->photo.isEmpty());

    // A line whose item is gone still loads, with no item, no retail price and no picture.
    const std::optional<SlipLineView> orphan = LoadSlipLineView(db, SlipKind::Sale, lines[1]);
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->line.goods, u"已删除"_s);
    EXPECT_FALSE(orphan->item);
    EXPECT_FALSE(orphan->retailPrice);
    EXPECT_TRUE(orphan->photo.isEmpty());

    // Looking up a sale line id as a return line finds nothing.
    EXPECT_FALSE(LoadSlipLineView(db, SlipKind::Return, lines[0]));
}

// The picker's price: a sale line takes the member price rule for the card, a return line the
// item's own price and refuses a stopped item.
TEST_P(GoodsFixture, PickedItemPriceBySaleOrReturn)
{
    using GoodsList::Picker;
    // Grade 金卡 has discount 85 with zkqy 1, and card A001 belongs to that grade.
    db.exec(u"insert into t_member_dj(hydj, djzk, zkqy) values('金卡', 85, 1)"_s);
    test::InsertMember(db,
                       {.memberid = 1, .card = u"A001"_s, .member = u"张三"_s, .hydj = u"金卡"_s});

    // With the card, a sale line takes 30 × 85 / 100 = 25.5 and explains it in the remark.
    GoodsList::PickedPrice p =
        GoodsList::PickedItemPrice(db, Picker::Sale, u"A001"_s, u"洗发"_s, 30, false);
    EXPECT_EQ(p.price, 25.5);
    EXPECT_EQ(p.priceText, u"25.50"_s);
    EXPECT_EQ(p.remark, u"会员85折扣"_s);
    // Without a card the sale price is the item's own, and a stopped item is still accepted on a
    // sale line.
    p = GoodsList::PickedItemPrice(db, Picker::Sale, {}, u"洗发"_s, 30, true);
    EXPECT_EQ(p.priceText, u"30.00"_s);

    // A return line keeps the item price as given, without two-decimal padding and without a
    // remark.
    p = GoodsList::PickedItemPrice(db, Picker::Return, u"A001"_s, u"洗发"_s, 12.5, false);
    EXPECT_EQ(p.price, 12.5);
    EXPECT_EQ(p.priceText, u"12.5"_s);
    EXPECT_TRUE(p.remark.isEmpty());
    // A stopped item is refused on a return line, with the item's name in the message.
    try {
        GoodsList::PickedItemPrice(db, Picker::Return, {}, u"洗发"_s, 12.5, true);
        ADD_FAILURE() << "a stopped item was picked";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"商品:洗发已停用"_s);
    }
}

} // namespace
