/*
 * Tests for the sale and return slips, run on a fresh data file that each test's SetUp fills with
 * two items and two members at different levels. The tests drive entry parsing, adding lines,
 * scanning, gifts, deleting, voiding, held-slip notices and settlement prechecks. They check the
 * rows left in t_sale and t_sale_ls_th and the totals SlipSums reports. The sale slip and the
 * return slip are separate tables, so several tests check that acting on one leaves the other
 * alone.
 */
#include <gtest/gtest.h>

#include "builders.h"
#include "core/admin/session.h"
#include "core/data/clock.h"
#include "core/data/db.h"
#include "core/fielderror.h"
#include "core/pos/slip.h"
#include "memberrows.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

class SaleSlip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The data file has to be open before any row is added.
        home.openData(db);
        // Item 11 has barcode 6901 and a price of 10.00. The scanner and discount cases below
        // count on that price.
        test::ItemRow comb{11, u"梳子"_s, u"sz"_s, u"全部"_s, u"6901"_s, u"Z1"_s, 10.00};
        test::AddItem(db, comb);
        // Spec, unit and remark are set by a direct update, so the tests can check that slip lines
        // copy them from the item.
        db.exec(u"update t_goods_info set spec='大号', unit='把', bz='耐用' where goodsid=11"_s);
        // The price of 3.3333333 has seven decimals, so the tests can show slip lines rounding it
        // to six.
        test::AddItem(db, {12, u"洗发水"_s, u"xfs"_s, u"全部"_s, u"6902"_s, {}, 3.3333333});
        // The scanner test expects 金卡 with zkqy 1 to apply its 85 (10.00 becomes 8.50), and 普卡
        // with zkqy 0 to leave the price alone.
        db.exec(u"insert into t_member_dj(hydj, djzk, zkqy) values('金卡', 85, 1)"_s);
        db.exec(u"insert into t_member_dj(hydj, djzk, zkqy) values('普卡', 90, 0)"_s);
        test::InsertMember(
            db, {.memberid = 1, .card = u"A1"_s, .member = u"张三"_s, .hydj = u"金卡"_s});
        test::InsertMember(
            db, {.memberid = 2, .card = u"B2"_s, .member = u"李四"_s, .hydj = u"普卡"_s});
    }

    // home is declared before db, so it is built first and destroyed after db.
    test::TestHome home;
    Db db;
};

TEST_F(SaleSlip, EntryLineReadsItsNumbers)
{
    struct Case
    {
        QString quantity, price;
        double wantQuantity, wantPrice;
    };
    // Blank quantity and price read as 1 and 0. A zero quantity also reads as 1, and surrounding
    // spaces are trimmed.
    const Case cases[] = {
        {u""_s, u""_s, 1, 0},
        {u"0"_s, u"5"_s, 1, 5},
        {u" 2.5 "_s, u"8.5"_s, 2.5, 8.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity.toStdString() + "/" + c.price.toStdString());
        const SaleEntry e = ReadSaleEntry({c.quantity, c.price});
        EXPECT_DOUBLE_EQ(e.quantity, c.wantQuantity);
        EXPECT_DOUBLE_EQ(e.price, c.wantPrice);
    }

    // Each refusal is a FieldError naming the field and its message. A comma decimal and "inf" are
    // not numbers, and 1e308 is over the 1000000 limit.
    struct Bad
    {
        QString quantity, price, field, message;
    };
    const Bad bad[] = {
        {u"两"_s, u"1"_s, u"quantity"_s, u"数量必须是数字"_s},
        {u"1"_s, u"8,5"_s, u"price"_s, u"单价必须是数字"_s},
        {u"1"_s, u"inf"_s, u"price"_s, u"单价必须是数字"_s},
        // A negative line would be a return on the sale slip (and a sale on the return slip).
        {u"-1"_s, u"3"_s, u"quantity"_s, u"数量不能是负数"_s},
        {u"1"_s, u"-10"_s, u"price"_s, u"单价不能是负数"_s},
        {u"1e308"_s, u"1"_s, u"quantity"_s, u"数量超出范围，不能超过1000000"_s},
    };
    for (const Bad &b : bad) {
        // If ReadSaleEntry returns instead of throwing, ADD_FAILURE records the accepted input.
        // Any other exception type escapes and fails the test.
        try {
            ReadSaleEntry({b.quantity, b.price});
            ADD_FAILURE() << "accepted " << b.quantity.toStdString() << "/"
                          << b.price.toStdString();
        } catch (const FieldError &e) {
            EXPECT_EQ(e.field(), b.field);
            EXPECT_EQ(e.message(), b.message);
        }
    }
}

TEST_F(SaleSlip, AddedLineCopiesTheItemAndKeepsSixDecimals)
{
    // The price is stored rounded to six decimals (3.333333), the amount is 3 × 3.333333 =
    // 9.999999, and bqj keeps the item's unrounded 3.3333333.
    const SlipLine l = AddSaleLine(db, {12, 3, 3.3333333, u"王导购"_s, {}, true});
    Query q(db, u"select * from t_sale where id=:a"_s);
    q.bind(u"a"_s, l.id);
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.text(u"goods"_s), u"洗发水"_s);
    EXPECT_DOUBLE_EQ(q.real(u"price"_s), 3.333333);
    EXPECT_DOUBLE_EQ(q.real(u"amount"_s), 9.999999);
    EXPECT_DOUBLE_EQ(q.real(u"bqj"_s), 3.3333333);
    EXPECT_EQ(q.integer(u"dpzk"_s), 100);
    EXPECT_EQ(q.text(u"cxyname"_s), u"王导购"_s);

    // The returned SlipLine carries the item's remark, spec and unit.
    const SlipLine comb = AddSaleLine(db, {11, 2, 10, {}, {}, true});
    EXPECT_EQ(comb.bz, u"耐用"_s); // the item's own remark
    EXPECT_EQ(comb.spec, u"大号"_s);
    EXPECT_EQ(comb.unit, u"把"_s);

    // The amount is 9.999999 + 2 × 10 = 29.999999, and the quantity is 3 + 2 = 5.
    const SlipTotals t = SlipSums(db, SlipKind::Sale);
    EXPECT_EQ(t.lines, 2);
    EXPECT_DOUBLE_EQ(t.amount, 29.999999);
    EXPECT_DOUBLE_EQ(t.quantity, 5);
}

// A return line goes to the return slip only, with the item's texts and remark, and the two
// slips keep their own totals.
TEST_F(SaleSlip, ReturnLineGoesToTheReturnSlip)
{
    // A sale line is added first, so the tests can show the return lines don't count on the sale
    // slip.
    AddSaleLine(db, {11, 1, 10, {}, {}, true});
    const SlipLine l = AddSlipLine(db, SlipKind::Return, {12, 2, 3.3333333, u"王导购"_s, {}, true});
    Query q(db, u"select * from t_sale_ls_th where id=:a"_s);
    q.bind(u"a"_s, l.id);
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.integer(u"goodsid"_s), 12);
    EXPECT_EQ(q.text(u"goods"_s), u"洗发水"_s);
    EXPECT_DOUBLE_EQ(q.real(u"price"_s), 3.333333);
    // The quantity is stored as a positive 2, and the amount is 2 × 3.333333 = 6.666666.
    EXPECT_DOUBLE_EQ(q.real(u"total"_s), 2);
    EXPECT_DOUBLE_EQ(q.real(u"amount"_s), 6.666666);
    EXPECT_EQ(q.text(u"cxyname"_s), u"王导购"_s);
    // The open read is finished before the next line is written on the same connection.
    q.finish();
    EXPECT_EQ(AddSlipLine(db, SlipKind::Return, {11, 1, 10, {}, {}, true}).bz, u"耐用"_s);

    const SlipTotals ret = SlipSums(db, SlipKind::Return);
    EXPECT_EQ(ret.lines, 2);
    // The return total is 6.666666 + 10 = 16.666666.
    EXPECT_DOUBLE_EQ(ret.amount, 16.666666);
    EXPECT_EQ(SlipSums(db, SlipKind::Sale).lines, 1);
    // The first row ReturnSlipLines lists is l, the return line added first.
    Query shown(db, ReturnSlipLines(db));
    ASSERT_TRUE(shown.first());
    EXPECT_EQ(shown.integer(u"id"_s), l.id);

    // A missing item id throws a UserError, and the return slip keeps its 2 lines.
    try {
        AddSlipLine(db, SlipKind::Return, {99, 1, 1, {}, {}, true});
        ADD_FAILURE() << "returned an item that is gone";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"请检查商品信息后重新录入！"_s);
    }
    EXPECT_EQ(SlipSums(db, SlipKind::Return).lines, 2);
}

// The refusal must leave the sale slip empty, not holding a half-made line.
TEST_F(SaleSlip, AGoneItemIsRefusedAndAddsNothing)
{
    try {
        AddSaleLine(db, {99, 1, 1, {}, {}, true});
        ADD_FAILURE() << "added a line for an item that is gone";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"请检查商品信息后重新录入！"_s);
    }
    EXPECT_EQ(SlipSums(db, SlipKind::Sale).lines, 0);
}

TEST_F(SaleSlip, ScannerPricesByTheMemberRule)
{
    struct Case
    {
        const char *label;
        QString code, card;
        bool added;
        double price;
        QString remark;
    };
    // A card holder at 金卡 gets 85% of 10.00, which is 8.50. An unknown card prices like a walk-in.
    // An unknown barcode or a blank code adds no line.
    const Case cases[] = {
        {"member at 85 %", u" 6901 "_s, u"A1"_s, true, 8.50, u"会员85折扣"_s},
        {"member without discount", u"6901"_s, u"B2"_s, true, 10.00, u"非折扣会员"_s},
        {"walk-in", u"6901"_s, {}, true, 10.00, {}},
        {"unknown card", u"6901"_s, u"ZZ"_s, true, 10.00, {}},
        {"unknown barcode", u"0000"_s, u"A1"_s, false, 0, {}},
        {"empty code", u"  "_s, u"A1"_s, false, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The sale slip is cleared before each case, so the single-row select below reads only
        // this case's line.
        VoidSlip(db, Session{}, Clock{}, SlipKind::Sale);
        const std::optional<SlipLine> l = ScanIntoSale(db, c.code, c.card);
        ASSERT_EQ(l.has_value(), c.added);
        EXPECT_EQ(SlipSums(db, SlipKind::Sale).lines, c.added ? 1 : 0);
        if (!c.added)
            continue;
        Query q(db, u"select * from t_sale"_s);
        ASSERT_TRUE(q.first());
        EXPECT_DOUBLE_EQ(q.real(u"price"_s), c.price);
        EXPECT_DOUBLE_EQ(q.real(u"total"_s), 1);
        EXPECT_DOUBLE_EQ(q.real(u"amount"_s), c.price);
        EXPECT_EQ(q.text(u"bz"_s), c.remark);
        EXPECT_EQ(q.text(u"cxyname"_s), QString());
        // bqj keeps the item's 10.00 even when the line price is discounted.
        EXPECT_DOUBLE_EQ(q.real(u"bqj"_s), 10.00);
    }
}

TEST_F(SaleSlip, DeleteGiftAndVoidChangeOnlyWhatTheySay)
{
    const SlipLine a = AddSaleLine(db, {11, 2, 10, {}, {}, true});
    const SlipLine b = AddSaleLine(db, {12, 1, 5, {}, {}, true});

    // MakeGift zeroes the price, amount and dpzk and writes 赠品 as the remark. The quantity is
    // kept, so the slip total falls to b's 5.
    ASSERT_TRUE(MakeGift(db, Session{}, Clock{}, a.id));
    Query q(db, u"select price, amount, dpzk, bz, total from t_sale where id=:a"_s);
    q.bind(u"a"_s, a.id);
    ASSERT_TRUE(q.first());
    EXPECT_DOUBLE_EQ(q.real(u"price"_s), 0);
    EXPECT_DOUBLE_EQ(q.real(u"amount"_s), 0);
    EXPECT_EQ(q.integer(u"dpzk"_s), 0);
    EXPECT_EQ(q.text(u"bz"_s), u"赠品"_s);
    EXPECT_DOUBLE_EQ(q.real(u"total"_s), 2); // the quantity stays
    q.finish();
    EXPECT_DOUBLE_EQ(SlipSums(db, SlipKind::Sale).amount, 5);

    // A second delete of the same line returns false, and so does making the deleted line a gift.
    EXPECT_TRUE(DeleteSlipLine(db, Session{}, Clock{}, SlipKind::Sale, b.id));
    EXPECT_FALSE(DeleteSlipLine(db, Session{}, Clock{}, SlipKind::Sale, b.id));
    EXPECT_FALSE(MakeGift(db, Session{}, Clock{}, b.id));
    EXPECT_EQ(SlipSums(db, SlipKind::Sale).lines, 1);

    // A return row is written directly, to show that voiding the sale slip doesn't touch
    // t_sale_ls_th.
    db.exec(u"insert into t_sale_ls_th(goodsid, goods, price, total, amount) "
            "values(11, '梳子', 10, -1, -10)"_s);
    VoidSlip(db, Session{}, Clock{}, SlipKind::Sale);
    const SlipTotals empty = SlipSums(db, SlipKind::Sale);
    EXPECT_EQ(empty.lines, 0);
    EXPECT_DOUBLE_EQ(empty.amount, 0);
    EXPECT_DOUBLE_EQ(empty.quantity, 0);
    EXPECT_EQ(SlipSums(db, SlipKind::Return).lines, 1); // the return slip is another table
    EXPECT_DOUBLE_EQ(SlipSums(db, SlipKind::Return).amount, -10);
}

TEST_F(SaleSlip, LookupModesAndHeldNotice)
{
    // Captions map to lookup modes. An empty caption or an unknown one falls back to barcode.
    EXPECT_EQ(SaleLookupFromCaption(u"按[商品代号]精确查询"_s), SaleLookup::Id);
    EXPECT_EQ(SaleLookupFromCaption(u"按[拼音码]模糊查询"_s), SaleLookup::Pinyin);
    EXPECT_EQ(SaleLookupFromCaption({}), SaleLookup::Barcode);
    EXPECT_EQ(SaleLookupFromCaption(u"别的"_s), SaleLookup::Barcode);

    // With its starting settings, the data file reads scanner mode as off. Replacing the t_jbsz
    // row with TIAOMAQIANG = 1 turns it on.
    EXPECT_FALSE(ScannerModeOn(db));
    db.exec(u"delete from t_jbsz"_s);
    db.exec(u"insert into t_jbsz(TIAOMAQIANG) values(1)"_s);
    EXPECT_TRUE(ScannerModeOn(db));

    EXPECT_EQ(HeldLineCount(db), 0);
    // With no held lines the notice is empty, so there is nothing to show.
    EXPECT_EQ(HeldSlipNotice(0), QString());
    // Held lines are counted from t_sale_gdqd, one per row.
    db.exec(u"insert into t_sale_gdqd(fsrq, goodsid) values('2026-05-01 08:00:00', 11)"_s);
    db.exec(u"insert into t_sale_gdqd(fsrq, goodsid) values('2026-05-01 08:00:00', 12)"_s);
    EXPECT_EQ(HeldLineCount(db), 2);
    EXPECT_EQ(HeldSlipNotice(2), u"您有2条挂单商品,请即时销单！"_s);
}

TEST_F(SaleSlip, SettlementPrechecksNameTheirRefusal)
{
    db.exec(u"update t_member set jf=5, kycs=0 where card='A1'"_s);
    db.exec(u"update t_member set jf=0, kycs=2 where card='B2'"_s);
    db.exec(u"delete from t_jbsz"_s);
    // The cases expect a total of 100 to need 10 points and 59 to need 5. A total therefore counts
    // only in whole units of ZHENGDANJIFEN (10 here).
    db.exec(u"insert into t_jbsz(ZHENGDAN, ZHENGDANJIFEN, ZHENGDANBEISHU) values(1, 10, 1)"_s);
    struct Case
    {
        const char *label;
        bool byPoints;
        QString card;
        double total;
        QString refusal; // empty: passes
    };
    const Case cases[] = {
        {"points: no card", true, u" "_s, 50, u"您选择的是积分结算,请选择一个有效会员！"_s},
        {"points: unknown card", true, u"ZZ"_s, 50, u"您选择的会员无效,请重新选择一个有效会员！"_s},
        {"points: 10 needed, 5 held",
         true,
         u"A1"_s,
         100,
         u"您选择的会员积分结算不足,请重新选择一个有效会员！"_s},
        {"points: 5 needed, 5 held", true, u"A1"_s, 59, {}},
        {"uses: no card", false, {}, 0, u"您选择的是销售次数结算,请选择一个有效会员！"_s},
        {"uses: unknown card", false, u"ZZ"_s, 0, u"您选择的会员无效,请重新选择一个有效会员！"_s},
        {"uses: none left",
         false,
         u"A1"_s,
         0,
         u"您选择的会员可以销售次数不足,请重新选择一个有效会员！"_s},
        {"uses: two left", false, u"B2"_s, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // refusal stays empty when the check passes without throwing.
        QString refusal;
        try {
            if (c.byPoints)
                CheckPointsSettlement(db, c.card, c.total);
            else
                CheckUseCountSettlement(db, c.card);
        } catch (const UserError &e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, c.refusal);
    }

    const std::optional<SlipMember> m = MemberByName(db, u"李四"_s);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->card, u"B2"_s);
    EXPECT_EQ(m->level, u"普卡"_s);
    EXPECT_EQ(m->uses, 2);
    // The name must match exactly: "李" doesn't find 李四, and an empty name finds nobody.
    EXPECT_FALSE(MemberByName(db, u"李"_s).has_value()); // exact names only
    EXPECT_FALSE(MemberByName(db, {}).has_value());
}

} // namespace
