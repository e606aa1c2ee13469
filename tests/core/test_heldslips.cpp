#include <gtest/gtest.h>

#include "builders.h"
#include "core/admin/session.h"
#include "core/data/clock.h"
#include "core/data/db.h"
#include "core/fielderror.h"
#include "core/pos/heldslips.h"
#include "core/pos/nocode.h"
#include "core/pos/promotion.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// On the data file and on the test server alike.
struct SlipFixture : test::EngineTest
{
    const QDateTime now{QDate(2026, 3, 9), QTime(14, 5, 7, 800)};

    void SetUp() override
    {
        test::EngineTest::SetUp();
        if (IsSkipped())
            return;
        db.exec(u"delete from t_sale"_s);
        db.exec(u"delete from t_sale_gdqd"_s);
        for (const auto &[id, name, price] :
             {std::tuple{901, u"洗剪吹"_s, 100.0}, std::tuple{902, u"护理"_s, 0.0}}) {
            test::ItemRow item;
            item.goodsid = id;
            item.goods = name;
            item.price = price;
            test::AddItem(db, item);
        }
    }
    void addLine(qint64 goodsid, double total, double price, const QString &guide = {})
    {
        Query(db,
              u"insert into t_sale (goodsid, goods, price, total, amount, dpzk, cxyname, bz) "
              "values (:g, (select goods from t_goods_info where goodsid = :g), :p, :t, :a, 100, "
              ":c, '')"_s)
            .bind(u"g"_s, goodsid)
            .bind(u"p"_s, price)
            .bind(u"t"_s, total)
            .bind(u"a"_s, price * total)
            .bind(u"c"_s, guide)
            .exec();
    }
    QList<double> amounts()
    {
        QList<double> out;
        Query q(db, u"select amount from t_sale order by id"_s);
        q.exec();
        while (q.next())
            out << q.real(u"amount"_s);
        return out;
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Engines, SlipFixture, test::AllEngines(), test::EngineName);

TEST_P(SlipFixture, HoldingAnEmptySlipDoesNothing)
{
    EXPECT_FALSE(HoldSlip(db, Session{}, Clock{}, now, u"A1"_s));
    EXPECT_EQ(count(u"t_sale_gdqd"_s), 0);
}

// A slip held with lines of two guides lists as two entries; retrieving either entry brings
// back every line and removes the held slip whole, with the chosen entry's guide and the card.
TEST_P(SlipFixture, HoldAndRetrieveMoveTheWholeSlip)
{
    addLine(901, 1, 100, u"小王"_s);
    addLine(902, 2, 30, u"小李"_s);
    ASSERT_TRUE(HoldSlip(db, Session{}, Clock{}, now, u" A1 "_s));
    EXPECT_EQ(count(u"t_sale"_s), 0);
    EXPECT_EQ(count(u"t_sale_gdqd"_s), 2);

    Query list(db, HeldSlipList::All(db));
    list.exec();
    QStringList entries;
    while (list.next()) {
        EXPECT_EQ(list.text(u"fssj"_s), u"2026-03-09 14:05:07"_s) << "held at whole seconds";
        EXPECT_EQ(list.text(u"card"_s), u"A1"_s);
        entries << list.text(u"cxyname"_s);
    }
    EXPECT_EQ(entries.size(), 2);

    // Retrieved into a slip that has a line of its own: both sets are kept.
    addLine(901, 3, 100);
    const QDateTime heldAt(QDate(2026, 3, 9), QTime(14, 5, 7));
    const RetrievedSlip r = RetrieveSlip(db, Session{}, Clock{}, heldAt, u"小李"_s);
    EXPECT_EQ(r.card, u"A1"_s);
    EXPECT_EQ(r.guide, u"小李"_s);
    EXPECT_EQ(r.lines, 2);
    EXPECT_EQ(amounts(), (QList<double>{300, 100, 60}));
    EXPECT_EQ(count(u"t_sale_gdqd"_s), 0);
}

// A failure inside the hold leaves both tables as they were.
TEST_P(SlipFixture, AFailedHoldChangesNothing)
{
    addLine(901, 1, 100);
    failInserts(u"t_sale_gdqd"_s);
    EXPECT_ANY_THROW(HoldSlip(db, Session{}, Clock{}, now, u"A1"_s));
    EXPECT_EQ(count(u"t_sale"_s), 1);
    EXPECT_EQ(count(u"t_sale_gdqd"_s), 0);
}

// X 100 / Y 10: 250 -> 230, 100 -> 90, 99 untouched; a list price of 0 gives discount 100; a
// second confirm promotes again what still reaches X.
TEST_P(SlipFixture, PromotionReducesEachFullStep)
{
    addLine(901, 1, 250);
    addLine(901, 1, 99);
    addLine(901, 2, 50);
    addLine(902, 1, 100);
    EXPECT_EQ(ApplyPromotion(db, {u"100"_s, u"10"_s}), 3);
    EXPECT_EQ(amounts(), (QList<double>{230, 99, 90, 90}));
    Query q(db, u"select price, dpzk, bz from t_sale order by id"_s);
    q.exec();
    const struct
    {
        double price;
        int discount;
        const char16_t *remark;
    } expected[] = {{230, 100, u"惠:满100元折10元"},
                    {99, 100, u""},
                    {45, 45, u"惠:满100元折10元"},
                    {90, 100, u"惠:满100元折10元"}};
    for (const auto &e : expected) {
        ASSERT_TRUE(q.next());
        EXPECT_DOUBLE_EQ(q.real(u"price"_s), e.price);
        EXPECT_EQ(q.integer(u"dpzk"_s), e.discount);
        EXPECT_EQ(q.text(u"bz"_s), QString::fromUtf16(e.remark));
    }
    EXPECT_EQ(ApplyPromotion(db, {u"100"_s, u"10"_s}), 1);
    EXPECT_EQ(amounts(), (QList<double>{210, 99, 90, 90}));
}

TEST_P(SlipFixture, PromotionBoxesMustBeNumbers)
{
    addLine(901, 1, 250);
    for (const auto &[x, y, field] : {std::tuple{u"abc"_s, u"10"_s, u"threshold"_s},
                                      std::tuple{u"100"_s, u"1o"_s, u"reduction"_s}}) {
        try {
            ApplyPromotion(db, {x, y});
            ADD_FAILURE() << "accepted " << x.toStdString() << " " << y.toStdString();
        } catch (const FieldError &e) {
            EXPECT_EQ(e.field(), field);
        }
    }
    EXPECT_EQ(amounts(), (QList<double>{250}));
    // Empty boxes count as 1: every line of at least 1 loses 1 per full yuan.
    EXPECT_EQ(ApplyPromotion(db, {u""_s, u"0"_s}), 1);
    EXPECT_EQ(amounts(), (QList<double>{0}));
}

// An unknown name enters the item with its pinyin code and both price rows, adding no line; the
// second confirm sells it at the typed quantity and price with the typed remark.
TEST_P(SlipFixture, NoCodeSaleEntersTheItemThenSellsIt)
{
    const NoCodeInput input{u" 头皮护理 "_s, u"2"_s, u"15.5"_s, u"老顾客"_s};
    const NoCodeResult created = NoCodeSale(db, input);
    EXPECT_TRUE(created.itemCreated);
    EXPECT_EQ(count(u"t_sale"_s), 0);
    Query item(db, u"select goods, pym from t_goods_info where goodsid = :g"_s);
    item.bind(u"g"_s, created.goodsid);
    ASSERT_TRUE(item.first());
    EXPECT_EQ(item.text(u"goods"_s), u"头皮护理"_s);
    EXPECT_EQ(item.text(u"pym"_s), u"tphl"_s);
    item.finish();
    Query prices(db, u"select jgcl, price from t_goods_price where goodsid = :g order by jgcl"_s);
    prices.bind(u"g"_s, created.goodsid).exec();
    QStringList rows;
    while (prices.next())
        rows << prices.text(u"jgcl"_s) + u'=' + QString::number(prices.real(u"price"_s));
    EXPECT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.contains(u"零售价=15.5"_s));
    EXPECT_TRUE(rows.contains(u"会员价=15.5"_s));

    const NoCodeResult sold = NoCodeSale(db, input);
    EXPECT_FALSE(sold.itemCreated);
    EXPECT_EQ(sold.goodsid, created.goodsid);
    EXPECT_EQ(sold.priceText, u"15.5"_s);
    EXPECT_EQ(amounts(), (QList<double>{31}));
    Query line(db, u"select total, bz, dpzk from t_sale"_s);
    ASSERT_TRUE(line.first());
    EXPECT_DOUBLE_EQ(line.real(u"total"_s), 2);
    EXPECT_EQ(line.text(u"bz"_s), u"老顾客"_s);
    EXPECT_EQ(line.integer(u"dpzk"_s), 100);
}

TEST_P(SlipFixture, NoCodeSaleRefusesBadBoxesAndWritesNothing)
{
    const struct
    {
        NoCodeInput input;
        const char16_t *field;
    } cases[] = {
        {{u"  "_s, u"1"_s, u"1"_s, {}}, u"name"},
        {{u"洗剪吹"_s, u"两"_s, u"1"_s, {}}, u"quantity"},
        {{u"洗剪吹"_s, u"1"_s, u"1元"_s, {}}, u"price"},
    };
    for (const auto &c : cases) {
        try {
            NoCodeSale(db, c.input);
            ADD_FAILURE() << "accepted " << c.input.name.toStdString();
        } catch (const FieldError &e) {
            EXPECT_EQ(e.field(), QString::fromUtf16(c.field));
        }
    }
    EXPECT_EQ(count(u"t_sale"_s), 0);
    // Empty quantity and price: one at 0.
    NoCodeSale(db, {u"洗剪吹"_s, {}, {}, {}});
    EXPECT_EQ(amounts(), (QList<double>{0}));
}
