/*
 * Drives the member money windows through keys and clicks, then checks the t_member, t_member_gz
 * and t_zp_detail rows they leave behind. The MemberMoney fixture adds two member rows and
 * registers the dialogs the list opens by name. It then shows the member list with its first row
 * current, so each operation button acts on card 8001. Each test arms test::AnswerNextModal before
 * clicking the button, because the dialog runs modally inside the click and the callback is the
 * only place to type into it. Assertions after the click run once the dialog has closed.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "builders.h"
#include "core/members/recharge.h"
#include "core/pos/posting.h"
#include "test_member_fixture.h"
#include "ui/members/f_member.h"
#include "ui/members/f_member_cz.h"
#include "ui/members/f_member_gz.h"
#include "ui/members/f_member_xs_detail.h"
#include "ui/members/f_member_xs_hz.h"
#include "ui/members/f_member_zp.h"
#include "ui/members/f_zp_detail.h"
#include "ui/widgets/datagrid.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

// Two members (12.5 points, 300 in the wallet, 4 uses each) in the member list.
struct MemberMoney : test::MemberWindowTest
{
    void SetUp() override
    {
        MemberWindowTest::SetUp();
        test::AddMemberRow(ctx.db(), {1, u"8001"_s, u"张三"_s});
        test::AddMemberRow(ctx.db(), {2, u"8003"_s, u"王五"_s});
        // Registers each dialog class under the name the list's operation buttons ask for.
        RegisterWindow<Tt_member_cz>(ctx.windows(), u"Tt_member_cz"_s);
        RegisterWindow<Tt_member_zp>(ctx.windows(), u"Tt_member_zp"_s);
        RegisterWindow<Tt_member_gz>(ctx.windows(), u"Tt_member_gz"_s);
        RegisterWindow<Tt_member_xs_detail>(ctx.windows(), u"Tt_member_xs_detail"_s);
        list = std::make_unique<Tt_member>(ctx, 1);
        list->show();
        // Row 0 is card 8001, the member every operation below acts on.
        list->grid()->setCurrentRow(0);
    }
    // Reads one SQL expression over the member's row, so several columns can be checked at once by
    // concatenating them. Returns an empty string when no row has that card.
    QString member(const QString &card, const QString &fields)
    {
        Query q(ctx.db(), u"select "_s + fields + u" as v from t_member where card=:c"_s);
        q.bind(u"c"_s, card);
        return q.first() ? q.text(u"v"_s) : QString();
    }
    // Uses EXPECT rather than ASSERT so the missing name is reported while the helper still
    // returns a value; the caller then receives null.
    template <typename W> static QLineEdit *box(W *w, const QString &name)
    {
        auto *b = w->template findChild<QLineEdit *>(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }
    // Posts a sale of one item at 20 to the card today through the posting engine.
    void sell(const QString &card)
    {
        // Adds the goods row only once, so one test can sell several times without a second row
        // for goodsid 1.
        if (ctx.db().scalar(u"select count(*) from t_goods_info where goodsid=1"_s).toInt() == 0)
            test::AddItem(ctx.db(), {1, u"洗发"_s, u"xf"_s, u"全部"_s, {}, {}, 20});
        // Puts one line, total 1 and amount 20, in t_sale for PostCheckout to post against the
        // card.
        ctx.db().exec(u"insert into t_sale(goodsid, goods, price, total, amount) "
                      "values(1, '洗发', 20, 1, 20)"_s);
        CheckoutInput in;
        in.slip.card = card;
        // Tendered equals the line amount of 20.
        in.tendered = 20;
        PostCheckout(ctx.db(), ctx.session(), ctx.clock(), in);
    }

    std::unique_ptr<Tt_member> list;
};

TEST_F(MemberMoney, RechargeByKeyboardShowsTheMemberAfterwards)
{
    // Armed before the click, because the dialog opens modally inside click() and this callback
    // runs while it is shown.
    test::AnswerNextModal<Tt_member_cz>([&](Tt_member_cz *d) {
        EXPECT_EQ(box(d, u"cxtxtdt3"_s)->text(), u"8001"_s);
        // The fixture's wallet of 300 is shown with two decimals.
        EXPECT_EQ(box(d, u"cxtxtdt6"_s)->text(), u"300.00"_s);
        QLineEdit *amount = box(d, u"cxclcdt1"_s);
        EXPECT_EQ(d->focusWidget(), amount);
        QTest::keyClicks(amount, u"100"_s);
        // F2 confirms the typed amount and closes the dialog.
        QTest::keyClick(amount, Qt::Key_F2);
        EXPECT_FALSE(d->isVisible());
    });
    list->operationButton(u"会员充值"_s)->click();
    // The wallet goes from 300 plus the typed 100 to 400.0, and czcs reads 1 after this top-up.
    EXPECT_EQ(member(u"8001"_s, u"dzqb || '/' || czcs"_s), u"400.0/1"_s);
    // The list row reflects the new wallet once the dialog has closed.
    EXPECT_EQ(list->grid()->currentValue(u"dzqb"_s).toDouble(), 400);
    // One journal row records the 100 at the fixed clock's time.
    EXPECT_EQ(count(u"select count(*) from t_member_gz where card='8001' and cznr='会员充值' "
                    "and xfqb=100 and fsrq='2026-05-01 09:00:00'"_s),
              1);
}

TEST_F(MemberMoney, TransferByKeyboardRefusesTheOwnCardThenShowsTheReceiver)
{
    // Prompts are expected in order: the own-card refusal first, then the unknown-card one.
    prompt->expect(Kind::Info, u"提示"_s, u"过户卡号不能是本卡"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"过户卡号不存在,请重新输入"_s);
    test::AnswerNextModal<Tt_member_cz>([&](Tt_member_cz *d) {
        QLineEdit *card = box(d, u"cxtxtdt1"_s);
        EXPECT_EQ(d->focusWidget(), card);
        QTest::keyClicks(card, u"8001"_s);
        // Return on the member's own card is refused, and focus stays in the box.
        QTest::keyClick(card, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->focusWidget(), card);
        // selectAll makes the next keyClicks replace the text instead of appending to it.
        card->selectAll();
        QTest::keyClicks(card, u"9999"_s);
        // F2 tries 9999, which no member has.
        QTest::keyClick(card, Qt::Key_F2);
        EXPECT_TRUE(d->isVisible());
        card->selectAll();
        QTest::keyClicks(card, u"8003"_s);
        // Return on 8003 carries out the transfer and closes the dialog.
        QTest::keyClick(card, Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
    });
    list->operationButton(u"会员过户"_s)->click();
    EXPECT_EQ(member(u"8001"_s, u"jf || '/' || dzqb || '/' || kycs"_s), u"0.0/0.0/0"_s);
    // 8003 started with the same 12.5, 300 and 4 as 8001, so it ends with double: 25, 600 and 8.
    EXPECT_EQ(member(u"8003"_s, u"jf || '/' || dzqb || '/' || kycs"_s), u"25.0/600.0/8"_s);
    ASSERT_EQ(list->grid()->rowCount(), 1);
    EXPECT_EQ(list->grid()->currentValue(u"card"_s).toString(), u"8003"_s);
    // The transfer writes two journal rows in all.
    EXPECT_EQ(count(u"select count(*) from t_member_gz where cznr='会员过户'"_s), 2);
}

TEST_F(MemberMoney, RedemptionByKeyboardChoosesTheGiftFromTheList)
{
    // Two gifts: 毛巾 with xfjf 3 and cb 1, and 发夹 with xfjf 5 and cb 2.
    ctx.db().exec(u"insert into t_zp_detail(zpmc, xfjf, cb) values('毛巾', 3, 1), "
                  "('发夹', 5, 2)"_s);
    test::AnswerNextModal<Tt_member_zp>([&](Tt_member_zp *d) {
        EXPECT_EQ(box(d, u"cxtxtdt2"_s)->text(), u"张三"_s);
        EXPECT_EQ(box(d, u"cxtxtdt3"_s)->text(), u"12.5"_s);
        QLineEdit *gift = box(d, u"cxtxtdt7"_s);
        EXPECT_EQ(d->focusWidget(), gift);
        // Enter in the empty gift box opens the list; Down and Enter choose the second gift.
        test::AnswerNextModal<Tt_zp_detail>([](Tt_zp_detail *gifts) {
            QTableView *view = gifts->grid()->view();
            EXPECT_EQ(gifts->focusWidget(), view);
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Return);
            EXPECT_FALSE(gifts->isVisible());
        });
        // This Return runs the nested handler armed just above.
        QTest::keyClick(gift, Qt::Key_Return);
        EXPECT_EQ(gift->text(), u"发夹"_s);
        // The chosen gift fills in its xfjf of 5 and its cb of 2.
        EXPECT_EQ(box(d, u"cxclcdt1"_s)->text(), u"5"_s);
        EXPECT_EQ(box(d, u"cxclcdt3"_s)->text(), u"2"_s);
        QLineEdit *quantity = box(d, u"cxclcdt2"_s);
        EXPECT_EQ(d->focusWidget(), quantity);
        QTest::keyClicks(quantity, u"2"_s);
        QTest::keyClick(quantity, Qt::Key_Return);
        // The second Return, sent to whichever widget now has focus, completes the redemption.
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
    });
    list->operationButton(u"会员赠品"_s)->click();
    // jf falls by 5 from 12.5 to 7.5, and ydjf records the same 5.
    EXPECT_EQ(member(u"8001"_s, u"jf || '/' || ydjf"_s), u"7.5/5.0"_s);
    EXPECT_EQ(count(u"select count(*) from t_member_gz where card='8001' and dhzp='发夹' "
                    "and xfjf=-5 and total=2"_s),
              1);
    // ydsl counts the two gifts, and cbje is 2 × cb 2 = 4.
    EXPECT_EQ(ctx.db()
                  .scalar(u"select ydsl || '/' || cbje from t_zp_detail where zpmc='发夹'"_s)
                  .toString(),
              u"2.0/4.0"_s);
}

TEST_F(MemberMoney, RedemptionRefusesAMissingGiftName)
{
    prompt->expect(Kind::Info, u"提示"_s, u"请输入兑换的礼品名称"_s);
    test::AnswerNextModal<Tt_member_zp>([&](Tt_member_zp *d) {
        // Calling redeem directly with an empty gift box reaches the refusal without any key
        // handling.
        d->redeem();
        EXPECT_EQ(d->focusWidget(), box(d, u"cxtxtdt7"_s));
        EXPECT_TRUE(d->isVisible());
    });
    list->operationButton(u"会员赠品"_s)->click();
    // The refusal leaves the journal empty.
    EXPECT_EQ(count(u"select count(*) from t_member_gz"_s), 0);
}

TEST_F(MemberMoney, TrackingFromTheListFiltersAndDrillsIntoSales)
{
    // The recharge of 5 is posted on an earlier day than the sales and the recharge of 7 that
    // follow.
    clock->set(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    PostBalanceOperation(ctx.db(),
                         ctx.session(),
                         ctx.clock(),
                         test::Balance(BalanceOperation::Recharge, u"8001"_s, u"5"_s));
    clock->set(QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
    sell(u"8001"_s);
    PostBalanceOperation(ctx.db(),
                         ctx.session(),
                         ctx.clock(),
                         test::Balance(BalanceOperation::Recharge, u"8001"_s, u"7"_s));
    sell(u"8003"_s);

    test::AnswerNextModal<Tt_member_gz>([&](Tt_member_gz *gz) {
        DataGrid *grid = gz->grid();
        // The member's rows of all dates until the first search.
        EXPECT_EQ(grid->rowCount(), 3);
        // With cxchckbx4 checked, one row remains: the recharge of 7.
        gz->findChild<QCheckBox *>(u"cxchckbx4"_s)->setChecked(true);
        gz->search();
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->value(0, u"xfqb"_s).toDouble(), 7);
        // A recharge row opens nothing.
        emit grid->rowActivated(0);
        gz->findChild<QCheckBox *>(u"cxchckbx4"_s)->setChecked(false);
        // With cxchckbx10 checked instead, two rows match.
        gz->findChild<QCheckBox *>(u"cxchckbx10"_s)->setChecked(true);
        gz->search();
        ASSERT_EQ(grid->rowCount(), 2);
        test::AnswerNextModal<Tt_member_xs_detail>([](Tt_member_xs_detail *detail) {
            // The detail opens in mode 6, and its one line belongs to card 8003.
            EXPECT_EQ(detail->mode(), 6);
            ASSERT_EQ(detail->grid()->rowCount(), 1);
            EXPECT_EQ(detail->grid()->value(0, u"card"_s).toString(), u"8003"_s);
        });
        emit grid->rowActivated(1);
    });
    list->operationButton(u"会员跟踪"_s)->click();
}

TEST_F(MemberMoney, SummaryDrillsIntoTodaysLinesOfTheMember)
{
    clock->set(QDateTime(QDate(2026, 4, 1), QTime(10, 0)));
    sell(u"8001"_s);
    clock->set(QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
    sell(u"8001"_s);
    sell(u"8003"_s);

    // Built directly, not through the list, with the member list's first argument.
    Tt_member_xs_hz hz(ctx, 1);
    hz.show();
    // The first load holds only the clock's day: one sale of 20 each for 8001 and 8003, giving a
    // footer of 40.00.
    ASSERT_EQ(hz.grid()->rowCount(), 2);
    EXPECT_EQ(hz.grid()->footerText(u"xsje"_s), u"40.00"_s);
    hz.setPeriod(DayPeriod(QDate(2026, 4, 1), QDate(2026, 5, 1)));
    hz.search();
    // The wider period takes in the earlier sale, giving 8001 two sales of 20 in row 0.
    EXPECT_EQ(hz.grid()->value(0, u"xsje"_s).toDouble(), 40);
    test::AnswerNextModal<Tt_member_xs_detail>([](Tt_member_xs_detail *detail) {
        EXPECT_EQ(detail->grid()->rowCount(), 1);
        // The drill-down still covers only the clock's day, so just one of 8001's two lines
        // appears.
        EXPECT_EQ(detail->period().start.date(), QDate(2026, 5, 1));
    });
    emit hz.grid()->rowActivated(0);
}

} // namespace
