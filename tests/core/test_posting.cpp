/*
 * Tests how a POS slip's pending lines are posted into bills, stock, movement totals and member
 * accounts, on every database engine the fixture supplies. PostingTest seeds items, stock rows,
 * pending sale or return lines and members straight through SQL. It then calls the checkout,
 * settlement and return posting functions with its own session and fake clock. Many tests take
 * written(), a fingerprint of row counts and member balances, before and after a refused or failed
 * posting to show nothing was left behind. Table-driven tests reset the data for each case with
 * freshCase and report failures under the case's name.
 */
#include <functional>
#include <gtest/gtest.h>

#include "builders.h"
#include "core/admin/password.h"
#include "core/admin/session.h"
#include "core/data/db.h"
#include "core/devices/devices.h"
#include "core/pos/checkout.h"
#include "core/pos/posting.h"
#include "core/pos/postingparts.h"
#include "engines.h"
#include "rowtext.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Cash drawer double that counts successful kicks and can be switched to throw, so a test can make
// the drawer step of a checkout fail.
class RecordingDrawer : public CashDrawer
{
public:
    void kick() override
    {
        // While fail is set, kick throws and kicks stays unchanged, so a failed kick is not
        // counted.
        if (fail)
            throw Error(u"无法打开钱箱端口"_s);
        ++kicks;
    }
    bool fail = false;
    int kicks = 0;
};

// Hash of the member password "6688" that addMember stores; the settlement tests send that plain
// text as the correct password.
const QString &MemberHash()
{
    // A function-local static, so the hash is computed once per process and reused by every member
    // row.
    static const QString hash = HashPassword(u"6688"_s);
    return hash;
}

// Item settings written by addItem: points goes to dpjfqy, pointsPerUnit to dpjf and commission to
// jjtc of t_goods_info.
struct Item
{
    qint64 id;
    bool points = false; // dpjfqy
    qint64 pointsPerUnit = 0;
    double commission = 0;
};

// Fresh shipped data of the test's engine with the helpers that fill it.
class PostingTest : public test::EngineTest
{
public:
    // The table tests' cases reach these through a reference to the fixture.
    using test::EngineTest::count;
    using test::EngineTest::db;
    using test::EngineTest::real;

    // Every posting runs as user 1 named admin; other tables rely on id 1, e.g. GuideId maps 系统管理员
    // to 1.
    void SetUp() override
    {
        test::EngineTest::SetUp();
        session.userId = 1;
        session.userName = u"admin"_s;
    }
    // A case of a table starts on fresh data of its own.
    void freshCase()
    {
        // The member counter is reset as well, so addMember numbers ids from 1 again and checks
        // such as memberid=1 still hold in later cases.
        freshData();
        members = 0;
    }

    // Adds the item through the shared builder, then sets the points and commission columns that
    // ItemRow does not carry.
    void addItem(const Item &item)
    {
        test::ItemRow row;
        row.goodsid = item.id;
        row.goods = u"项目"_s + QString::number(item.id);
        test::AddItem(db, row);
        // The update matches on goodsid, so it only takes effect after test::AddItem has created
        // the row.
        Query(db, u"update t_goods_info set dpjfqy=:a, dpjf=:b, jjtc=:c where goodsid=:g"_s)
            .bind(u"a"_s, item.points)
            .bind(u"b"_s, item.pointsPerUnit)
            .bind(u"c"_s, item.commission)
            .bind(u"g"_s, item.id)
            .exec();
    }
    // Stock on hand in the POS store (empty name) and over all stores.
    void addStock(qint64 id, double total, double amount, const QString &store = u""_s)
    {
        // Average price is amount over quantity, and 0 for zero quantity to avoid dividing by
        // zero; e.g. addStock(1, 10, 30) stores price 3.
        const double price = total != 0 ? amount / total : 0;
        Query(db,
              u"insert into t_store(store, goodsid, total, amount, price) values(:s,:g,:t,:a,:p)"_s)
            .bind(u"s"_s, store)
            .bind(u"g"_s, id)
            .bind(u"t"_s, total)
            .bind(u"a"_s, amount)
            .bind(u"p"_s, price)
            .exec();
        // t_stock keeps one row per item: the old row is deleted first. t_store gets a plain
        // insert, so another call for the same item and store adds a second row.
        Query(db, u"delete from t_stock where goodsid=:g"_s).bind(u"g"_s, id).exec();
        Query(db, u"insert into t_stock(goodsid, total, amount, price) values(:g,:t,:a,:p)"_s)
            .bind(u"g"_s, id)
            .bind(u"t"_s, total)
            .bind(u"a"_s, amount)
            .bind(u"p"_s, price)
            .exec();
    }
    // Queues a pending line with amount price times quantity; ret puts it on the return list
    // t_sale_ls_th, otherwise on the sale list t_sale. Every line carries bz '备注', which the
    // guides case expects to see copied into the bill line.
    void addLine(qint64 id, double total, double price, const QString &guide = {}, bool ret = false)
    {
        // A line may name an item that is gone, as a line rung up before the item was deleted.
        Query(db,
              ret ? u"insert into t_sale_ls_th(goodsid, goods, price, total, amount, cxyname, bz) "
                    "values(:g, 'x', :p, :t, :a, :c, '备注')"_s
                  : u"insert into t_sale(goodsid, goods, price, total, amount, cxyname, bz) "
                    "values(:g, 'x', :p, :t, :a, :c, '备注')"_s)
            .bind(u"g"_s, id)
            .bind(u"p"_s, price)
            .bind(u"t"_s, total)
            .bind(u"a"_s, price * total)
            .bind(u"c"_s, guide)
            .exec();
    }
    // Adds a member with the given points (jf), stored value (dzqb) and use count (kycs). xfcs
    // starts at 3, which is why a posting that counts a visit leaves visits at 4.
    void addMember(const QString &card, double points, double wallet, qint64 uses)
    {
        // memberid comes from the fixture's counter, so the first member added after freshCase is
        // 1.
        Query(db,
              u"insert into t_member(memberid, card, member, jf, dzqb, kycs, xfcs, xfmm) "
              "values(:i, :c, '会员', :j, :d, :k, 3, :m)"_s)
            .bind(u"i"_s, ++members)
            .bind(u"c"_s, card)
            .bind(u"j"_s, points)
            .bind(u"d"_s, wallet)
            .bind(u"k"_s, uses)
            .bind(u"m"_s, MemberHash())
            .exec();
    }
    // Turns on whole-bill points with the given step and multiple; e.g. step 10 and multiple 1
    // give 9 points on a base of 95.
    void wholeBillPoints(double step, double multiple)
    {
        Query(db, u"update t_jbsz set ZHENGDAN=1, ZHENGDANJIFEN=:a, ZHENGDANBEISHU=:b"_s)
            .bind(u"a"_s, step)
            .bind(u"b"_s, multiple)
            .exec();
    }
    // Raw first-column value of the query, for checks that need the null state or a string.
    QVariant value(const QString &sql)
    {
        return db.scalar(sql);
    }
    // The first row's columns as "a/b/c" (test::RowText), the same on both engines.
    QString row(const QString &sql)
    {
        return test::RowText(db, sql);
    }
    // The first column of every row, joined with ",".
    QString column(const QString &sql)
    {
        return test::RowsText(db, sql).join(u',');
    }
    // Posts the pending sale lines with the fixture's session and clock; other postings are called
    // directly with the same arguments.
    PostingResult checkout(CheckoutInput in)
    {
        return PostCheckout(db, session, clock, in);
    }
    // The fingerprint of everything a posting writes.
    QString written()
    {
        // Row counts compare added or removed rows only; in-place updates are caught through the
        // member columns appended below.
        QString s;
        for (const QString &t : {u"t_bill_header"_s,
                                 u"t_bill_detail"_s,
                                 u"t_store"_s,
                                 u"t_stock"_s,
                                 u"t_jxc"_s,
                                 u"t_packthno"_s,
                                 u"t_packno"_s,
                                 u"t_member_gz"_s,
                                 u"t_company_info"_s,
                                 u"t_sale"_s,
                                 u"t_sale_ls_th"_s})
            s += t + u'=' + QString::number(count(t)) + u' ';
        // Member points, stored value and both counters are appended in memberid order, so a
        // balance changed in place also changes the fingerprint.
        return s
               + test::RowsText(db,
                                u"select jf, dzqb, kycs, xfcs from t_member order by memberid"_s)
                     .join(u',');
    }

    // Filled in SetUp and passed to every posting.
    Session session;
    // Fixed clock, so operation times and month fields written by postings are predictable; the
    // guides case checks them.
    test::FakeClock clock{QDateTime(QDate(2026, 5, 1), QTime(9, 30, 15))};
    // Last memberid handed out by addMember.
    qint64 members = 0;
};
// Runs every TEST_P below once per engine from test::AllEngines, each named by test::EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, PostingTest, test::AllEngines(), test::EngineName);

// ---------------------------------------------------------------------------------------------
// Shared pieces

TEST_P(PostingTest, BillNumbersAndWalkInCustomer)
{
    // With no bills the first number is 1; after seven bills numbered 1 to 7 the next is 8.
    EXPECT_EQ(NextBillNumber(db), 1);
    for (int i = 1; i <= 7; ++i)
        test::AddBill(db, i, u"零售出库"_s, QDateTime(QDate(2020 + i, 1, 1), QTime()), 1, {});
    EXPECT_EQ(NextBillNumber(db), 8);

    // The class rows are cleared first, so WalkInCustomer must create the 全部 and 销售商 rows itself
    // as well as the customer.
    db.exec(u"delete from t_kh_class"_s);
    // A second call must return the same id and leave exactly one such customer and one of each
    // class row.
    const qint64 id = WalkInCustomer(db);
    EXPECT_EQ(WalkInCustomer(db), id);
    EXPECT_EQ(count(u"t_company_info where companyinfo='散客' and khmc='销售商' and pym='sk'"_s),
              1);
    EXPECT_EQ(count(u"t_kh_class where khmc='全部' and isbase=1"_s), 1);
    EXPECT_EQ(count(u"t_kh_class where khmc='销售商' and parentname='全部' and isbase=0"_s), 1);

    // An empty or unknown guide name yields 0.
    EXPECT_EQ(GuideId(db, {}), 0);
    EXPECT_EQ(GuideId(db, u"nobody"_s), 0);
    EXPECT_EQ(GuideId(db, u"系统管理员"_s), 1);
}

// A plain TEST, run once rather than per engine, since MarginRate takes only numbers.
TEST(PostingParts, MarginRateRule)
{
    struct Case
    {
        double amount, margin, rate;
    } cases[] = {
        {10, 4, 40}, {10, 0, 0}, {0, -3, 100}, {0, 0, 0}, {-10, -4, 40}, {3, 1, 33.333333}};
    // Expected rates follow margin over amount times 100, e.g. 4 on 10 gives 40 and -4 on -10 also
    // gives 40. Zero amount with a nonzero margin gives 100, zero with zero gives 0. One third is
    // expected as 33.333333, a value held to six decimals.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(MarginRate(c.amount, c.margin), c.rate) << c.amount << " " << c.margin;
}

// ---------------------------------------------------------------------------------------------
// Checkout

struct CheckoutCase
{
    // Shown by SCOPED_TRACE so a failed check names its case.
    const char *name;
    // Seeds items, stock, pending lines and members on the fresh data.
    std::function<void(PostingTest &)> setup;
    // Changes the input after the loop has set tendered to 1000.
    std::function<void(CheckoutInput &)> input;
    // Checks the result and the written rows after a successful posting.
    std::function<void(PostingTest &, const PostingResult &)> check;
};

TEST_P(PostingTest, CheckoutCases)
{
    const CheckoutCase cases[] = {
        {"no stock row: negative stock at cost 0",
         [](PostingTest &t) {
             t.addItem({1});
             // Two units at 5 with no stock row: store and stock go to -2 at cost 0, so ml is the
             // whole 10 and mll 100.
             t.addLine(1, 2, 5);
         },
         [](CheckoutInput &) {},
         [](PostingTest &t, const PostingResult &r) {
             EXPECT_EQ(r.bseqid, 1);
             EXPECT_EQ(t.real(u"select total from t_store where goodsid=1 and store=''"_s), -2);
             EXPECT_EQ(t.real(u"select amount from t_store where goodsid=1"_s), 0);
             EXPECT_EQ(t.real(u"select total from t_stock where goodsid=1"_s), -2);
             EXPECT_EQ(t.real(u"select cb from t_bill_detail"_s), 0);
             EXPECT_EQ(t.real(u"select ml from t_bill_detail"_s), 10);
             EXPECT_EQ(t.real(u"select mll from t_bill_detail"_s), 100);
             EXPECT_EQ(t.row(u"select totalls, amountls, total, lsml, lsmll from t_jxc"_s),
                       u"2/10/-2/10/100"_s);
         }},
        {"stock brought to exactly 0 has cost 0",
         [](PostingTest &t) {
             t.addItem({1});
             // Two units for 6, price 3, and the line sells both: the cost taken is 6, ml 10 - 6 =
             // 4, and the emptied row has price 0.
             t.addStock(1, 2, 6);
             t.addLine(1, 2, 5);
         },
         [](CheckoutInput &) {},
         [](PostingTest &t, const PostingResult &) {
             EXPECT_EQ(t.row(u"select total, amount, price from t_store"_s), u"0/0/0"_s);
             EXPECT_EQ(t.real(u"select price from t_stock"_s), 0);
             EXPECT_EQ(t.real(u"select cb from t_bill_detail"_s), 6);
             EXPECT_EQ(t.real(u"select ml from t_bill_detail"_s), 4);
             EXPECT_EQ(t.real(u"select pjcb from t_packthno where goodsid=1"_s), 0);
         }},
        {"gift line of an item with cost: margin rate 100",
         [](PostingTest &t) {
             t.addItem({1});
             t.addStock(1, 5, 15);
             // One unit at price 0 from 5 units for 15: cost 3, so ml is -3; the amount is 0 with
             // a nonzero margin, so the rate is 100 as in MarginRate. Stock drops to 4 units for
             // 12.
             t.addLine(1, 1, 0);
         },
         [](CheckoutInput &) {},
         [](PostingTest &t, const PostingResult &) {
             EXPECT_EQ(t.real(u"select ml from t_bill_detail"_s), -3);
             EXPECT_EQ(t.real(u"select mll from t_bill_detail"_s), 100);
             EXPECT_EQ(t.real(u"select lsmll from t_jxc"_s), 100);
             EXPECT_EQ(t.row(u"select total, amount, price from t_store"_s), u"4/12/3"_s);
         }},
        {"tendered 0, all on bank card",
         [](PostingTest &t) {
             t.addItem({1});
             t.addLine(1, 1, 88);
         },
         [](CheckoutInput &in) {
             // Tendered 0 with the whole 88 on the bank card: no change, xjje 0 and ylje 88.
             in.tendered = 0;
             in.bankCard = 88;
         },
         [](PostingTest &t, const PostingResult &r) {
             EXPECT_EQ(r.change, 0);
             EXPECT_EQ(ChangeText(r.change), u"0.00"_s);
             EXPECT_EQ(t.row(u"select xjje, ylje, ssje, zlje from t_bill_header"_s), u"0/88/0/0"_s);
         }},
        {"round-off 0.30 covers the short cash",
         [](PostingTest &t) {
             t.addItem({1});
             t.addLine(1, 1, 10.30);
         },
         [](CheckoutInput &in) {
             in.tendered = 10;
             // 10.30 due, 10 in cash and 0.30 rounded off: nothing is short and the change is 0.
             in.roundOff = 0.30;
         },
         [](PostingTest &t, const PostingResult &r) {
             EXPECT_EQ(ChangeText(r.change), u"0.00"_s);
             EXPECT_DOUBLE_EQ(t.real(u"select mlje from t_bill_header"_s), 0.30);
             EXPECT_DOUBLE_EQ(t.real(u"select xjje from t_bill_header"_s), 10);
         }},
        {"whole-bill discount 85 on 10.37",
         [](PostingTest &t) {
             t.addItem({1});
             t.addLine(1, 1, 10.37);
         },
         [](CheckoutInput &in) {
             // 10.37 at 85 gives 8.8145, and the receivable expected is 8.81. The header keeps the
             // full 10.37, discount amount 10.37 - 8.81 = 1.56 and cash 8.81, and tendering 10
             // leaves change 1.19.
             in.discount = 85;
             in.tendered = 10;
         },
         [](PostingTest &t, const PostingResult &r) {
             EXPECT_DOUBLE_EQ(r.receivable, 8.81);
             EXPECT_EQ(ChangeText(r.change), u"1.19"_s);
             EXPECT_DOUBLE_EQ(r.tendered, 10);
             EXPECT_DOUBLE_EQ(t.real(u"select zkje from t_bill_header"_s), 1.56);
             EXPECT_DOUBLE_EQ(t.real(u"select zdzk from t_bill_header"_s), 85);
             EXPECT_DOUBLE_EQ(t.real(u"select amount from t_bill_header"_s), 10.37);
             EXPECT_DOUBLE_EQ(t.real(u"select xjje from t_bill_header"_s), 8.81);
         }},
        {"stored value 0 without a member; walk-in sale",
         [](PostingTest &t) {
             t.addItem({1});
             t.addLine(1, 1, 20);
         },
         [](CheckoutInput &in) {
             // A zero stored-value amount needs no member: the bill has no card or memberid, no
             // member log row, and goes to the walk-in customer.
             in.wallet = 0;
         },
         [](PostingTest &t, const PostingResult &r) {
             EXPECT_FALSE(r.member);
             EXPECT_EQ(t.value(u"select card from t_bill_header"_s).toString(), QString());
             EXPECT_TRUE(t.value(u"select memberid from t_bill_detail"_s).isNull());
             EXPECT_EQ(t.count(u"t_member_gz"_s), 0);
             EXPECT_EQ(t.value(u"select c.companyinfo from t_bill_header h join t_company_info c "
                               "on c.companyid=h.companyid"_s)
                           .toString(),
                       u"散客"_s);
         }},
        {"a deleted item's line: counted, no bill line, no stock move",
         [](PostingTest &t) {
             t.addItem({1, true});
             t.addLine(1, 1, 95);
             // Item 77 was never added, so this line has no item row behind it.
             t.addLine(77, 1, 50); // no such item
             t.addMember(u"A1"_s, 0, 0, 0);
             t.wholeBillPoints(10, 1);
         },
         [](CheckoutInput &in) {
             in.slip.card = u"A1"_s;
         },
         [](PostingTest &t, const PostingResult &r) {
             EXPECT_EQ(t.count(u"t_bill_detail"_s), 1);
             EXPECT_EQ(t.count(u"t_store where goodsid=77"_s), 0);
             EXPECT_EQ(t.count(u"t_packthno where goodsid=77"_s), 0);
             EXPECT_EQ(t.real(u"select amount from t_bill_header"_s), 145);
             // 95 + 50 = 145 at 10 per point gives 14.
             EXPECT_EQ(r.points, 14); // the deleted line's 50 is in the points base
         }},
        {"95 with points + 50 without gives 9 points",
         [](PostingTest &t) {
             t.addItem({1, true});
             t.addItem({2, false});
             t.addLine(1, 1, 95);
             t.addLine(2, 1, 50);
             t.addMember(u"A1"_s, 100, 0, 0);
             // Only item 1 takes points, so the base is 95 and 95 / 10 gives 9; the 50 of item 2
             // counts in the amount 145 but not in the points.
             t.wholeBillPoints(10, 1);
         },
         [](CheckoutInput &in) {
             in.slip.card = u"A1"_s;
         },
         [](PostingTest &t, const PostingResult &r) {
             EXPECT_EQ(r.points, 9);
             EXPECT_EQ(t.real(u"select jfamount from t_bill_header"_s), 9);
             // 100 + 9 points; visits go from the 3 set by addMember to 4.
             EXPECT_EQ(r.member->points, 109);
             EXPECT_EQ(r.member->visits, 4);
             EXPECT_EQ(t.row(u"select cznr, amount, xfjf, bz, bseqid from t_member_gz"_s),
                       u"零售出库/145/9/综合结算/1"_s);
             EXPECT_EQ(t.count(u"t_bill_detail where memberid=1"_s), 2);
         }},
        {"whole-bill point step 0 earns no points",
         [](PostingTest &t) {
             t.addItem({1, true});
             t.addLine(1, 1, 95);
             t.addMember(u"A1"_s, 10, 0, 0);
             // Step 0 earns nothing and leaves the member's points as they were.
             t.wholeBillPoints(0, 1);
         },
         [](CheckoutInput &in) {
             in.slip.card = u"A1"_s;
         },
         [](PostingTest &, const PostingResult &r) {
             EXPECT_EQ(r.points, 0);
             EXPECT_EQ(r.member->points, 10);
         }},
        {"per-item points win over whole-bill points",
         [](PostingTest &t) {
             // Item 2 has points per unit but its points flag is off, so only item 1's line earns
             // per-item points.
             t.addItem({1, true, 3});
             t.addItem({2, false, 5});
             t.addLine(1, 2, 40);
             t.addLine(2, 1, 40);
             t.addMember(u"A1"_s, 0, 0, 0);
             t.wholeBillPoints(10, 1);
             // Per-item points on with multiple 2; the whole-bill step 10 set above gives no
             // points, as the expected 12 shows.
             t.db.exec(u"update t_jbsz set DANPIN=1, DANPINBEISHU=2"_s);
         },
         [](CheckoutInput &in) {
             in.slip.card = u"A1"_s;
         },
         [](PostingTest &t, const PostingResult &r) {
             // Expected as jf/jfbs per line in goodsid order: item 1 gets 12/1, item 2 gets 0/0.
             EXPECT_EQ(r.points, 12); // 2 x 2 units x 3
             EXPECT_EQ(t.column(u"select jf, jfbs from t_bill_detail order by goodsid"_s),
                       u"12/1,0/0"_s);
         }},
        {"stored value taken from the member",
         [](PostingTest &t) {
             t.addItem({1});
             t.addLine(1, 1, 50);
             t.addMember(u"A1"_s, 0, 100, 0);
         },
         [](CheckoutInput &in) {
             // The card arrives padded with spaces; the header is expected to hold the trimmed A1,
             // and the member is found.
             in.slip.card = u"  A1 "_s;
             in.wallet = 30;
             in.tendered = 20;
         },
         [](PostingTest &t, const PostingResult &r) {
             // 100 - 30 stored value leaves 70, logged as -30; the other 20 of the 50 due is cash.
             EXPECT_EQ(r.member->wallet, 70);
             EXPECT_EQ(t.real(u"select dzqb from t_member"_s), 70);
             EXPECT_EQ(t.real(u"select xfqb from t_member_gz"_s), -30);
             EXPECT_EQ(t.row(u"select card, czje, xjje from t_bill_header"_s), u"A1/30/20"_s);
         }},
        {"guides, handler, dates, counters, commission",
         [](PostingTest &t) {
             // Two users for the guide names: 小王 is 7 and 小李 is 8.
             t.db.exec(u"insert into t_user_info(userid, name) values(7, '小王'), (8, '小李')"_s);
             t.addItem({1, false, 0, 2.5});
             t.addItem({2});
             // Item 1 has commission 2.5 per unit, so its two units give jjtc 5.
             t.addLine(1, 2, 10, u"小王"_s);
             t.addLine(2, 1, 10);
             // Item 1 already has running number 4, which the posting must raise to 5; item 2 has
             // none and starts at 1.
             t.db.exec(u"insert into t_packthno(goodsid, packthno) values(1, 4)"_s);
         },
         [](CheckoutInput &in) {
             in.slip.defaultGuide = u"小李"_s;
             in.slip.memo = u"摘要"_s;
             in.slip.businessDate = QDate(2026, 4, 30);
         },
         [](PostingTest &t, const PostingResult &) {
             // The named guide 小王 gives 7; the line without one takes the slip's default guide 小李,
             // 8, who is also the handler jbrid.
             EXPECT_EQ(t.column(u"select cxyid from t_bill_detail order by goodsid"_s), u"7,8"_s);
             // fsrq comes from the slip's business date, czrq and the tjyf month from the fake
             // clock.
             EXPECT_EQ(t.row(u"select jbrid, bz, fsrq, czrq, kdsl, qxjb from t_bill_header"_s),
                       u"8/摘要/2026-04-30 00:00:00/2026-05-01 09:30:15/1/0"_s);
             EXPECT_EQ(t.row(u"select tjyf, jjtc, bz from t_bill_detail where goodsid=1"_s),
                       u"2026-05/5/备注"_s);
             EXPECT_EQ(t.column(u"select goodsid, packthno from t_packthno order by goodsid"_s),
                       u"1/5,2/1"_s);
             EXPECT_EQ(t.count(u"t_packno"_s), 0);
         }},
    };
    // Each case runs on its own data: freshCase clears what the previous case posted.
    for (const CheckoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        PostingTest &t = *this;
        c.setup(t);
        CheckoutInput in;
        // Set before input so a case only names what it changes and otherwise has cash enough for
        // any total.
        in.tendered = 1000;
        c.input(in);
        // A PostingFailed is turned into a test failure that shows its detail, and the loop goes
        // on to the next case.
        try {
            const PostingResult r = t.checkout(in);
            // A successful checkout must have emptied the pending sale lines.
            EXPECT_EQ(t.count(u"t_sale"_s), 0);
            c.check(t, r);
        } catch (const PostingFailed &e) {
            ADD_FAILURE() << e.detail().toStdString();
        }
    }
}

// All four refusals run on one set of data: each refused posting must write nothing, so the next
// case finds the same rows.
TEST_P(PostingTest, CheckoutRefusalsWriteNothing)
{
    addItem({1});
    addLine(1, 1, 10.30);
    // Member A1 has stored value 20, less than the 25 the last case asks for.
    addMember(u"A1"_s, 0, 20, 0);
    struct Case
    {
        QString card;
        double wallet, tendered, roundOff;
        QString message;
    } cases[] = {
        {{}, 0, 10, 0.2, u"应收金额:10.10,实收金额不足，请重新输入！"_s},
        {{}, 5, 10, 0, u"您选择的的是会员充值卡付款,请回到销售窗口选择一个会员"_s},
        {u"ZZ"_s, 5, 10, 0, u"您选择的的是会员充值卡无效,请回到销售窗口重新选择消费会员"_s},
        {u"A1"_s, 25, 0, 0, u"您输入的会员充值卡金额超出卡本身余额，请重新输入"_s},
    };
    // Taken once; after each refusal the fingerprint must still match it.
    const QString before = written();
    for (const Case &c : cases) {
        CheckoutInput in;
        in.slip.card = c.card;
        in.wallet = c.wallet;
        in.tendered = c.tendered;
        in.roundOff = c.roundOff;
        // Only a UserError with the expected message passes; a posting that goes through or fails
        // as PostingFailed is reported as a failure.
        try {
            checkout(in);
            ADD_FAILURE() << "posted: " << c.message.toStdString();
        } catch (const PostingFailed &e) {
            ADD_FAILURE() << e.detail().toStdString();
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(written(), before);
    }
}

// Kicks the drawer with fail set, then without it, to show the kick happens inside the posting and
// its error undoes everything.
TEST_P(PostingTest, DrawerOpensBeforeCommitAndItsFailureUndoesThePosting)
{
    addItem({1});
    addLine(1, 1, 10);
    RecordingDrawer drawer;
    drawer.fail = true;
    CheckoutInput in;
    in.tendered = 10;
    in.slip.drawer = &drawer;
    const QString before = written();
    try {
        checkout(in);
        // Reaching this line means the failing drawer did not stop the posting.
        FAIL() << "posted";
    } catch (const PostingFailed &e) {
        // The drawer's error text becomes the detail of the PostingFailed; the message is the
        // checkout's own.
        EXPECT_EQ(e.message(), u"零售失败"_s);
        EXPECT_EQ(e.detail(), u"无法打开钱箱端口"_s);
    }
    EXPECT_EQ(written(), before);
    // The pending line survives the failed posting, so the same input can be posted again.
    EXPECT_EQ(count(u"t_sale"_s), 1);

    drawer.fail = false;
    // The retry posts bill 1 and kicks the drawer once.
    EXPECT_EQ(checkout(in).bseqid, 1);
    EXPECT_EQ(drawer.kicks, 1);
    // A second press finds the slip gone and posts nothing.
    EXPECT_THROW(checkout(in), EmptySlip);
    EXPECT_EQ(count(u"t_bill_header"_s), 1);
    EXPECT_EQ(drawer.kicks, 1);
}

TEST_P(PostingTest, DatabaseFailureRollsBackEverything)
{
    addItem({1});
    addLine(1, 1, 10);
    // The header cannot be written: every line, stock move and counter must go with it.
    failInserts(u"t_bill_header"_s);
    const QString before = written();
    CheckoutInput in;
    in.tendered = 10;
    // The failing header insert surfaces as PostingFailed and the fingerprint taken before must
    // come back unchanged.
    EXPECT_THROW(checkout(in), PostingFailed);
    EXPECT_EQ(written(), before);

    // A pending return line, so the return posting has something to write.
    addLine(1, 1, 10, {}, true);
    try {
        PostRetailReturn(db, session, clock, {});
        FAIL() << "posted";
    } catch (const PostingFailed &e) {
        // The return fails with its own message, keeps its pending line and writes no bill line.
        EXPECT_EQ(e.message(), u"零售退回失败"_s);
    }
    EXPECT_EQ(count(u"t_sale_ls_th"_s), 1);
    EXPECT_EQ(count(u"t_bill_detail"_s), 0);
}

// Two checkouts in a row must find the walk-in customer created by the first instead of making
// another.
TEST_P(PostingTest, WalkInCustomerIsCreatedOnce)
{
    addItem({1});
    for (int i = 0; i < 2; ++i) {
        addLine(1, 1, 10);
        CheckoutInput in;
        in.tendered = 10;
        // Bill numbers follow on: 1, then 2.
        EXPECT_EQ(checkout(in).bseqid, i + 1);
    }
    EXPECT_EQ(count(u"t_company_info where companyinfo='散客'"_s), 1);
    EXPECT_EQ(count(u"t_kh_class where khmc='销售商'"_s), 1);
    // Both bills name the same customer id.
    EXPECT_EQ(value(u"select count(distinct companyid) from t_bill_header"_s).toInt(), 1);
}

// ---------------------------------------------------------------------------------------------
// Settlements

TEST_P(PostingTest, SettlementByPoints)
{
    addItem({1, true});
    addItem({2});
    addLine(1, 1, 95);
    addLine(2, 1, 50);
    // The member starts with 10 points, 5 stored value and 2 uses.
    addMember(u"A1"_s, 10, 5, 2);
    wholeBillPoints(10, 1);

    SettlementInput in;
    in.slip.card = u"A1"_s;
    in.password = u"wrong"_s;
    // A wrong password is refused before anything is written.
    const QString before = written();
    try {
        PostPointsSettlement(db, session, clock, in);
        FAIL() << "posted";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"消费密码输入错误，请重新输入"_s);
    }
    EXPECT_EQ(written(), before);

    // 145 at 10 per point: 14 points, more than the member has.
    in.password = u"6688"_s;
    try {
        PostPointsSettlement(db, session, clock, in);
        FAIL() << "posted";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"您选择的会员积分结算不足,请重新选择一个有效会员！"_s);
    }
    EXPECT_EQ(written(), before);

    // With 30 points the 14 are affordable.
    db.exec(u"update t_member set jf=30"_s);
    const PostingResult r = PostPointsSettlement(db, session, clock, in);
    // 30 - 14 leaves 16; visits rise from 3 to 4 and the stored value stays 5.
    EXPECT_EQ(r.pointsSpent, 14);
    EXPECT_EQ(r.member->points, 16);
    EXPECT_EQ(r.member->visits, 4);
    EXPECT_EQ(r.member->wallet, 5);
    // jfamount is -14 and no money fields are set: points pay the whole 145.
    EXPECT_EQ(
        row(u"select jfjs, jfamount, amount, yjs, ssje, xjje, zlje, czje from t_bill_header"_s),
        u"14/-14/145/0/0/0/0/0"_s);
    // No whole-bill discount was given: none is stored.
    EXPECT_EQ(count(u"t_bill_header where zdzk is null and zkje is null"_s), 1);
    // The member log takes -14 points with no stored value or use count moved.
    EXPECT_EQ(row(u"select xfjf, xfqb, xfcs, bz from t_member_gz"_s), u"-14/0/0/积分结算"_s);
    EXPECT_EQ(count(u"t_sale"_s), 0);
    EXPECT_EQ(count(u"t_bill_detail"_s), 2);
}

// With whole-bill points off the settlement is posted but costs no points, even though step and
// multiple are set.
TEST_P(PostingTest, SettlementByPointsWithWholeBillPointsOffTakesNothing)
{
    addItem({1});
    addLine(1, 1, 95);
    addMember(u"A1"_s, 0, 0, 0);
    db.exec(u"update t_jbsz set ZHENGDAN=0, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1"_s);
    SettlementInput in;
    in.slip.card = u"A1"_s;
    in.password = u"6688"_s;
    const PostingResult r = PostPointsSettlement(db, session, clock, in);
    EXPECT_EQ(r.pointsSpent, 0);
    EXPECT_EQ(r.member->points, 0);
    EXPECT_EQ(count(u"t_bill_header"_s), 1);
}

TEST_P(PostingTest, SettlementByUseCountsTakesOneCountPerSlip)
{
    // Items 1 and 3 take points, item 2 does not.
    addItem({1, true});
    addItem({2});
    addItem({3, true});
    addLine(1, 1, 30);
    addLine(2, 2, 20);
    addLine(3, 1, 50);
    addMember(u"A1"_s, 0, 0, 1);
    // Whole-bill points at step 10 and multiple 2; the member has exactly one use.
    wholeBillPoints(10, 2);

    SettlementInput in;
    in.slip.card = u"A1"_s;
    in.password = u"6688"_s;
    const PostingResult r = PostUseCountSettlement(db, session, clock, in);
    EXPECT_EQ(r.usesSpent, 1);
    EXPECT_EQ(r.member->uses, 0);
    EXPECT_EQ(r.points, 16); // 80 on point-taking lines: 8 steps x 2
    EXPECT_EQ(r.member->points, 16);
    // One use is taken and no points are spent; ssje stays 0.
    EXPECT_EQ(row(u"select xfcsjs, jfjs, amount, ssje from t_bill_header"_s), u"1/0/120/0"_s);
    EXPECT_EQ(count(u"t_bill_header where zdzk is null and zkje is null"_s), 1);
    // The member log gains the earned 16 points and loses one use.
    EXPECT_EQ(row(u"select xfjf, xfcs, bz from t_member_gz"_s), u"16/-1/消费次数结算"_s);
    EXPECT_EQ(count(u"t_bill_detail"_s), 3);

    // The member's last count is spent: the next slip is refused inside the transaction.
    addLine(1, 1, 30);
    // The member now has 0 uses, so this posting must be refused and the fingerprint stay as it
    // was.
    const QString before = written();
    try {
        PostUseCountSettlement(db, session, clock, in);
        FAIL() << "posted";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"您选择的会员可以销售次数不足,请重新选择一个有效会员！"_s);
    }
    EXPECT_EQ(written(), before);

    // Without a card a use-count settlement is refused with its own message.
    SettlementInput noCard;
    noCard.password = u"6688"_s;
    try {
        PostUseCountSettlement(db, session, clock, noCard);
        FAIL() << "posted";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"您选择的是销售次数结算,请选择一个有效会员！"_s);
    }
}

// ---------------------------------------------------------------------------------------------
// Retail return

TEST_P(PostingTest, ReturnBringsStockBackAtTheAverageCost)
{
    // Commission 1.5 per unit, so returning 2 units gives jjtc -3.
    addItem({1, false, 0, 1.5});
    // 10 units for 30, average cost 3.
    addStock(1, 10, 30);
    // Movement totals before the return: 5 sold for 50 with lsml 20, 10 for 30 on hand.
    db.exec(u"insert into t_jxc(goodsid, totalls, amountls, lsml, total, amount) "
            "values(1, 5, 50, 20, 10, 30)"_s);
    addLine(1, 2, 8, {}, true);
    // Default SlipOptions: no card, so no member is touched.
    const PostingResult r = PostRetailReturn(db, session, clock, {});
    EXPECT_EQ(r.bseqid, 1);
    // Two units come back at cost 3: 12 units for 36, price still 3.
    EXPECT_EQ(row(u"select total, amount, price from t_store"_s), u"12/36/3"_s);
    EXPECT_EQ(row(u"select total, amount, price from t_stock"_s), u"12/36/3"_s);
    // Sold totals fall by the return: 5 - 2 = 3, 50 - 16 = 34, lsml 20 - 10 = 10.
    EXPECT_EQ(row(u"select totalls, amountls, lsml, total, amount from t_jxc"_s),
              u"3/34/10/12/36"_s);
    // The line runs negative: quantity -2, amount -16, cost -6, ml -10. mll is -10 / -16 x 100 =
    // 62.5.
    EXPECT_EQ(row(u"select ywlx, price, total, amount, cb, ml, mll, jjtc from t_bill_detail"_s),
              u"零售退回/8/-2/-16/-6/-10/62.5/-3"_s);
    EXPECT_EQ(row(u"select ywlx, amount, yjs, xjje, ssje, zlje from t_bill_header"_s),
              u"零售退回/-16/-16/-16/-16/0"_s);
    // The return writes t_packno with number 1 and the average cost 3, and t_packthno starts at 1.
    EXPECT_EQ(row(u"select packno, pjcb from t_packno"_s), u"1/3"_s);
    EXPECT_EQ(value(u"select packthno from t_packthno"_s).toInt(), 1);
    EXPECT_EQ(count(u"t_sale_ls_th"_s), 0);
}

TEST_P(PostingTest, ReturnGoesToTheFirstStoreRowAndTakesThePointsBack)
{
    addItem({1, true});
    // B仓 is inserted before A仓, so it is the first store row of item 1.
    addStock(1, 4, 8, u"B仓"_s);
    Query(db,
          u"insert into t_store(store, goodsid, total, amount, price) values('A仓', 1, 1, 5, 5)"_s)
        .exec();
    addMember(u"A1"_s, 50, 0, 0);
    wholeBillPoints(10, 1);
    addLine(1, 1, 95, {}, true);
    SlipOptions in;
    in.card = u"A1"_s;
    const PostingResult r = PostRetailReturn(db, session, clock, in);
    // The returned unit lands in B仓: 4 becomes 5, and A仓 keeps 1.
    EXPECT_EQ(value(u"select total from t_store where store='B仓'"_s).toDouble(), 5);
    EXPECT_EQ(value(u"select total from t_store where store='A仓'"_s).toDouble(), 1);
    // 95 at 10 per point gives 9, taken back: the member falls from 50 to 41 while visits still
    // rise to 4.
    EXPECT_EQ(r.points, -9);
    EXPECT_EQ(r.member->points, 41);
    EXPECT_EQ(r.member->visits, 4);
    // The return's member log row has bz null, read here as an empty string through coalesce.
    EXPECT_EQ(row(u"select cznr, amount, xfjf, coalesce(bz, '') from t_member_gz"_s),
              u"零售退回/-95/-9/"_s);
    EXPECT_EQ(value(u"select jfamount from t_bill_header"_s).toDouble(), -9);
}

// The lines of a slip are worked out on the rows read once and written together; each line must
// still find the rows as the lines before it left them. So a slip moves stock, numbers and costs
// exactly as its lines would, posted one slip each: repeated items, items without any stock row
// (made by the first line, moved by the next), a second store, and more items than one statement
// writes.
TEST_P(PostingTest, OneSlipMovesStockAsItsLinesPostedOneByOne)
{
    struct Line
    {
        qint64 item;
        double quantity;
        double price;
    };
    struct Case
    {
        const char *name;
        bool isReturn;
        std::vector<Line> lines;
    };
    // Items 11 to 30 with quantities cycling 2, 3, 1 and price equal to the id, plus second lines
    // for 11 and 30 so repeated items cross the batch as well.
    std::vector<Line> many;
    for (qint64 i = 1; i <= 20; ++i)
        many.push_back({10 + i, double(i % 3 + 1), double(i)});
    many.push_back({11, 2, 7});
    many.push_back({30, 1, 3});
    const std::vector<Case> cases = {
        {"sale", false, {{1, 2, 20}, {2, 1, 10}, {1, 3, 20}, {3, 1, 5}, {2, 2, 9.5}, {1, 1, 0}}},
        {"return", true, {{1, 2, 8}, {2, 1, 10}, {3, 2, 6}, {1, 1, 8}, {2, 3, 10}, {3, 1, 6}}},
        {"more items than a statement writes", false, many},
    };
    // Item 1 in stock in the POS store, item 2 without any stock row, item 3 with a row in
    // another store first; items 11-30 in stock, with movement totals and running numbers.
    const auto setUp = [&] {
        freshCase();
        // Items 1 and 3 take points, item 2 does not; all three have 2 points per unit and
        // commission 0.5.
        for (qint64 id : {1, 2, 3})
            addItem({id, id != 2, 2, 0.5});
        // 10 units for 31, price 3.1.
        addStock(1, 10, 31);
        // The B仓 row for item 3 is inserted before its POS store row, so the two stores can be
        // told apart.
        Query(db,
              u"insert into t_store(store, goodsid, total, amount, price) values('B仓', 3, 4, 10, "
              "2.5)"_s)
            .exec();
        addStock(3, 7, 22);
        for (qint64 id = 11; id <= 30; ++id) {
            addItem({id, true, 1, 0});
            addStock(id, 100 + double(id), 3.3 * double(id));
            Query(db,
                  u"insert into t_jxc(goodsid, totalls, amountls, lsml, total, amount) "
                  "values(:g, 5, 50, 20, 10, 30)"_s)
                .bind(u"g"_s, id)
                .exec();
            Query(db, u"insert into t_packthno(goodsid, packthno, pjcb) values(:g, 4, 1)"_s)
                .bind(u"g"_s, id)
                .exec();
        }
    };
    // Sales are tendered 100000 so no slip is refused for short cash; returns use default options.
    const auto post = [&](bool isReturn) {
        CheckoutInput in;
        in.tendered = 100000;
        if (isReturn)
            PostRetailReturn(db, session, clock, {});
        else
            checkout(in);
    };
    // Every table a posting moves, row by row in a fixed order, so two runs compare as one string.
    const auto moved = [&] {
        QStringList out;
        for (const QString &sql :
             {u"select store, goodsid, total, amount, price from t_store order by goodsid, store"_s,
              u"select goodsid, total, amount, price from t_stock order by goodsid"_s,
              u"select goodsid, totalls, amountls, lsml, lsmll, total, amount from t_jxc "
              "order by goodsid"_s,
              u"select goodsid, packthno, pjcb from t_packthno order by goodsid"_s,
              u"select goodsid, packno, pjcb from t_packno order by goodsid"_s,
              u"select goodsid, price, total, amount, cb, ml, mll, jjtc, jf from t_bill_detail "
              "order by id"_s})
            out << test::RowsText(db, sql).join(u',');
        return out.join(u'\n');
    };
    // Each case runs twice from the same seeded data: once as one slip, once as one slip per line.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setUp();
        for (const Line &l : c.lines)
            addLine(l.item, l.quantity, l.price, {}, c.isReturn);
        post(c.isReturn);
        // Snapshot of the one-slip run before the data is seeded again.
        const QString together = moved();

        setUp();
        for (const Line &l : c.lines) {
            addLine(l.item, l.quantity, l.price, {}, c.isReturn);
            post(c.isReturn);
        }
        // Both runs must leave equal tables, and each line must give exactly one bill line.
        EXPECT_EQ(together, moved());
        EXPECT_EQ(count(u"t_bill_detail"_s), qint64(c.lines.size()));
    }
}

} // namespace
