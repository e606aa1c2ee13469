// Figures a careless typist (or someone after the totals) might give every number box that
// moves money, stock or points: each is refused with its message on its box and nothing is
// written. A posting called from core directly refuses a line or a result that is not finite
// or beyond its bound.

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

#include "builders.h"
#include "core/admin/session.h"
#include "core/catalogue/slipline.h"
#include "core/data/db.h"
#include "core/fielderror.h"
#include "core/finance/cashbox.h"
#include "core/finance/movements.h"
#include "core/members/gifts.h"
#include "core/members/recharge.h"
#include "core/pos/checkout.h"
#include "core/pos/nocode.h"
#include "core/pos/posting.h"
#include "core/pos/slip.h"
#include "core/text/numbers.h"
#include "engines.h"
#include "memberrows.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Setup shared by both tests: a session for user 1, item 1, and member A1 whose jf, dzqb and kycs
// start at 100, 50 and 2. written() and nothingPosted() compare against these starting values.
class HostileFigures : public test::EngineTest
{
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        // A skipped engine gets no rows at all, so the fixture returns before touching db.
        if (IsSkipped())
            return;
        session.userId = 1;
        session.userName = u"admin"_s;
        test::ItemRow item;
        item.goodsid = 1;
        item.goods = u"洗剪吹"_s;
        test::AddItem(db, item);
        // Only card A1 is used by the operations below, and t_member holds just this one row. That
        // lets the single-row scalar reads of jf, dzqb and kycs stand for the whole table.
        test::InsertMember(db,
                           {.memberid = 1,
                            .card = u"A1"_s,
                            .member = u"张三"_s,
                            .jf = 100,
                            .dzqb = 50,
                            .kycs = 2});
    }

    // Everything a refused figure could have written.
    QString written()
    {
        // Every count and member column is joined into one string. Comparing the strings before
        // and after an operation catches a row added to any of the six tables or a change to any
        // of the three balances.
        QStringList out;
        for (const QString &sql : {u"select count(*) from t_sale"_s,
                                   u"select count(*) from t_bill_header"_s,
                                   u"select count(*) from t_member_gz"_s,
                                   u"select count(*) from t_js_detail"_s,
                                   u"select count(*) from t_qxjb"_s,
                                   u"select count(*) from t_goods_info"_s,
                                   u"select jf from t_member"_s,
                                   u"select dzqb from t_member"_s,
                                   u"select kycs from t_member"_s})
            out << db.scalar(sql).toString();
        return out.join(u' ');
    }

    Session session;
    test::FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
};

TEST_P(HostileFigures, EveryNumberBoxRefusesAndWritesNothing)
{
    using Op = std::function<void(const QString &)>;
    // Returns an Op for one balance operation. op is captured by value because the returned
    // closure outlives this call. Only amount carries the figure under test; money stays a valid
    // "1", so any refusal must come from the amount box.
    const auto balance = [&](BalanceOperation op) {
        return Op([&, op](const QString &typed) {
            BalanceInput in;
            in.operation = op;
            in.card = u"A1"_s;
            in.amount = typed;
            in.money = u"1"_s;
            PostBalanceOperation(db, session, clock, in);
        });
    };
    // Each row names the box for the trace and runs the typed text through that box. It also gives
    // the label the refusal message must start with, and says whether a negative figure is a
    // legitimate correction for that box.
    const struct
    {
        const char *box;
        Op run;
        QString label;
        bool negativeAllowed;
    } boxes[] = {
        {"sale entry quantity",
         [&](const QString &t) {
             // AddSaleLine is reached only if ReadSaleEntry accepts the text. An accepted figure
             // would then add a t_sale row, and written() would catch it.
             const SaleEntry e = ReadSaleEntry({t, u"10"_s});
             AddSaleLine(db, {1, e.quantity, e.price, {}, {}, true});
         },
         u"数量"_s,
         false},
        {"sale entry price",
         [&](const QString &t) {
             const SaleEntry e = ReadSaleEntry({u"1"_s, t});
             AddSaleLine(db, {1, e.quantity, e.price, {}, {}, true});
         },
         u"单价"_s,
         false},
        {"slip line quantity",
         [&](const QString &t) {
             SlipLineEdit edit;
             // The figure under test goes in the third text, which is checked against the quantity
             // label. The second text stays a valid "1".
             ReadSlipLineNumbers(edit, SlipKind::Return, {{}, u"1"_s, t});
         },
         u"数量"_s,
         false},
        {"slip line price",
         [&](const QString &t) {
             SlipLineEdit edit;
             // Here the figure goes in the second text, which is checked against the price label.
             // The first and third texts stay valid.
             ReadSlipLineNumbers(edit, SlipKind::Sale, {u"100"_s, t, u"1"_s});
         },
         u"单价"_s,
         false},
        {"no-code price",
         [&](const QString &t) {
             NoCodeSale(db, {u"无码"_s, u"1"_s, t, {}});
         },
         u"价格"_s,
         false},
        {"checkout tendered",
         [&](const QString &t) {
             // Only the fourth text, the tendered one, is filled in. The other texts are left
             // empty.
             ReadCheckoutTexts({{}, {}, {}, t, {}});
         },
         u"实收"_s,
         false},
        {"recharge", balance(BalanceOperation::Recharge), u"充值金额"_s, true},
        {"points change", balance(BalanceOperation::PointsAdjust), u"积分"_s, true},
        {"cash reward", balance(BalanceOperation::CashReward), u"奖励金额"_s, true},
        {"redemption points",
         [&](const QString &t) {
             // The points to spend are the third text. The card and the gift name stay fixed.
             RedeemGift(db, session, clock, {u"A1"_s, u"毛巾"_s, t, u"1"_s});
         },
         u"消耗积分"_s,
         false},
        {"movement amount",
         [&](const QString &t) {
             MovementInput in;
             in.kind = MovementKind::Deposit;
             in.counterparty = u"银行"_s;
             in.handler = u"admin"_s;
             in.account = u"现金"_s;
             in.amount = t;
             // A movement has an empty label, so only the message suffix is checked for it, not
             // its start.
             PostMovement(db, session, clock, in);
         },
         QString(),
         true},
        {"cash box taken out",
         [&](const QString &t) {
             HandoverInput in;
             in.takenOut = t;
             // Only takenOut is set. Any refusal must name this box.
             SettleCashBox(db, session, clock, in);
         },
         u"本次出款"_s,
         true},
    };
    // Each figure holds the text typed, the part of the message expected after the label, and
    // whether the figure is negative. The set covers overflow (1e308, 99999999999), non-numbers
    // (nan, inf), a plain negative (-5), and seven decimals where six are the limit.
    const struct
    {
        QString typed;
        QString suffix; // of the message after the label; empty: no refusal for negatives
        bool negative;
    } figures[] = {
        {u"1e308"_s, u"超出范围，不能超过"_s, false},
        {u"-1e308"_s, u"超出范围，不能超过"_s, true},
        {u"99999999999"_s, u"超出范围，不能超过"_s, false},
        {u"nan"_s, u"必须是数字"_s, false},
        {u"inf"_s, u"必须是数字"_s, false},
        {u"-5"_s, u"不能是负数"_s, true},
        {u"1.0000001"_s, u"最多只能有6位小数"_s, false},
    };
    for (const auto &box : boxes) {
        for (const auto &f : figures) {
            // Only the -5 row is skipped, and only for boxes that allow negatives. -1e308 is still
            // run on those boxes and must be refused as out of range.
            if (f.negative && box.negativeAllowed && f.suffix == u"不能是负数"_s)
                continue; // a correction that the operation allows behind its right
            SCOPED_TRACE(std::string(box.box) + " " + f.typed.toStdString());
            const QString before = written();
            try {
                box.run(f.typed);
                ADD_FAILURE() << "accepted";
            } catch (const FieldError &e) {
                if (!box.label.isEmpty()) {
                    EXPECT_TRUE(e.message().startsWith(box.label)) << e.message().toStdString();
                }
                // For a negative figure on a box that refuses negatives, the negativity message is
                // expected instead of the figure's own suffix. For example, -1e308 on the sale
                // quantity must say it cannot be negative, while on the recharge box it must
                // report the range.
                const QString expected =
                    f.negative && !box.negativeAllowed ? u"不能是负数"_s : f.suffix;
                EXPECT_TRUE(e.message().contains(expected)) << e.message().toStdString();
            }
            // This check also runs after an accepted figure. A figure that slipped through and
            // wrote something therefore fails twice.
            EXPECT_EQ(written(), before);
        }
    }
}

// These postings are called directly with doubles or rows already in a slip table. Their own
// bounds must hold without any text parsing in front of them.
TEST_P(HostileFigures, PostingsRefuseLinesAndResultsBeyondTheirBounds)
{
    // Inserts a raw line with the current till, so the posting treats it as its own till's slip.
    // Lines with a bad total or amount can be planted this way.
    const auto line = [&](const QString &table, double total, double price, double amount) {
        Query(db,
              u"insert into "_s + table
                  + u"(goodsid, goods, price, total, amount, till) values(1, '洗剪吹', :p, :t, "
                    ":a, :till)"_s)
            .bind(u"p"_s, price)
            .bind(u"t"_s, total)
            .bind(u"a"_s, amount)
            .bind(u"till"_s, db.till())
            .exec();
    };
    // A refused posting must leave no bill header or detail, and member A1's jf and dzqb must stay
    // at 100 and 50.
    const auto nothingPosted = [&] {
        EXPECT_EQ(db.scalar(u"select count(*) from t_bill_header"_s).toInt(), 0);
        EXPECT_EQ(db.scalar(u"select count(*) from t_bill_detail"_s).toInt(), 0);
        EXPECT_EQ(db.scalar(u"select jf from t_member"_s).toDouble(), 100);
        EXPECT_EQ(db.scalar(u"select dzqb from t_member"_s).toDouble(), 50);
    };
    // A return of 1e308 units, written by an older version or by hand.
    line(u"t_sale_ls_th"_s, 1e308, 10, 1e308);
    SlipOptions ret;
    ret.card = u"A1"_s;
    // The return line holds 1e308 units, so the posting must refuse it before writing anything.
    EXPECT_THROW(PostRetailReturn(db, session, clock, ret), UserError);
    nothingPosted();
    db.exec(u"delete from t_sale_ls_th"_s);

    // A sale line of -5: a return without the right for it.
    line(u"t_sale"_s, -5, 10, -50);
    CheckoutInput sale;
    sale.slip.card = u"A1"_s;
    sale.tendered = 0;
    // A negative sale quantity is refused even though it would lower the total to pay.
    EXPECT_THROW(PostCheckout(db, session, clock, sale), UserError);
    nothingPosted();
    db.exec(u"delete from t_sale"_s);

    // Payments that are no numbers, straight from core.
    line(u"t_sale"_s, 1, 10, 10);
    // Each bad tendered figure runs against the same single line of 10. The line stays in t_sale
    // throughout.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity(),
                       -100.0,
                       1e308}) {
        SCOPED_TRACE(bad);
        CheckoutInput in;
        in.slip.card = u"A1"_s;
        in.tendered = bad;
        // Only the -100 case gets a round-off, of 1000. The other three figures go through with
        // none.
        in.roundOff = bad == -100.0 ? 1000 : 0;
        EXPECT_THROW(PostCheckout(db, session, clock, in), UserError);
        nothingPosted();
    }
    // A wallet payment of NaN would write a NULL wallet.
    CheckoutInput nanWallet;
    nanWallet.slip.card = u"A1"_s;
    nanWallet.tendered = 10;
    nanWallet.wallet = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(PostCheckout(db, session, clock, nanWallet), UserError);
    nothingPosted();
    // The refused postings leave the slip itself in place: still one line.
    EXPECT_EQ(db.scalar(u"select count(*) from t_sale"_s).toInt(), 1);
}

// Each test runs once per engine that test::AllEngines yields.
INSTANTIATE_TEST_SUITE_P(Engines, HostileFigures, test::AllEngines(), test::EngineName);

} // namespace
