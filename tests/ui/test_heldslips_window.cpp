#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "core/data/db.h"
#include "core/pos/heldslips.h"
#include "ui/pos/f_mecx.h"
#include "ui/pos/f_sale_gdqd.h"
#include "ui/pos/f_sale_wm.h"
#include "ui/widgets/datagrid.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

using Kind = test::ScriptedPrompt::Kind;

struct PosDialogs : test::WindowFixture
{
    void SetUp() override
    {
        ctx.db().exec(u"delete from t_sale"_s);
        ctx.db().exec(u"delete from t_sale_gdqd"_s);
    }
    void addLine(const QString &goods, double total, double price, const QString &guide = {})
    {
        Query(ctx.db(),
              u"insert into t_sale (goodsid, goods, price, total, amount, dpzk, cxyname, bz) "
              "values (0, :n, :p, :t, :a, 100, :c, '')"_s)
            .bind(u"n"_s, goods)
            .bind(u"p"_s, price)
            .bind(u"t"_s, total)
            .bind(u"a"_s, price * total)
            .bind(u"c"_s, guide)
            .exec();
    }
    int count(const QString &table)
    {
        Query q(ctx.db(), u"select count(*) as n from "_s + table);
        q.first();
        return int(q.integer(u"n"_s));
    }
};

// F3's window: the held slip's lines show under its entry; Enter on the entry asks first when the
// open slip has lines (No keeps everything), then brings the slip back and tells the sale window
// its card and guide.
TEST_F(PosDialogs, RetrieveByEnterAsksWhenTheSlipHasLines)
{
    addLine(u"洗剪吹"_s, 1, 100, u"小王"_s);
    addLine(u"护理"_s, 2, 30, u"小王"_s);
    ASSERT_TRUE(HoldSlip(ctx.db(), ctx.session(), *clock, clock->now(), u"A1"_s));
    addLine(u"染发"_s, 1, 200);

    Tt_sale_gdqd w(ctx);
    w.show();
    ASSERT_EQ(w.list()->rowCount(), 1);
    EXPECT_EQ(w.lines()->rowCount(), 2);
    QSignalSpy retrieved(&ctx.events(), &AppEvents::heldSlipRetrieved);

    prompt->expect(Kind::Question,
                   u"提示"_s,
                   u"[零售出库单]中有未销单商品,是否继续取单"_s,
                   Prompt::Answer::No);
    QTest::keyClick(w.list()->view(), Qt::Key_Return);
    EXPECT_EQ(count(u"t_sale_gdqd"_s), 2);
    EXPECT_EQ(retrieved.count(), 0);

    prompt->expect(Kind::Question, u"提示"_s, u"[零售出库单]中有未销单商品,是否继续取单"_s);
    QTest::keyClick(w.list()->view(), Qt::Key_Return);
    EXPECT_EQ(count(u"t_sale_gdqd"_s), 0);
    EXPECT_EQ(count(u"t_sale"_s), 3);
    ASSERT_EQ(retrieved.count(), 1);
    EXPECT_EQ(retrieved.at(0).at(0).toString(), u"A1"_s);
    EXPECT_EQ(retrieved.at(0).at(1).toString(), u"小王"_s);
    EXPECT_EQ(w.list()->rowCount(), 0);
    EXPECT_TRUE(w.isVisible()) << "the window stays open for further retrieves";
}

// The promotion by keyboard: X, Enter, Y, F2.
TEST_F(PosDialogs, PromotionByKeyboard)
{
    addLine(u"烫发"_s, 1, 250);
    addLine(u"洗发"_s, 1, 99);
    Tt_mecx w(ctx);
    w.show();
    QApplication::setActiveWindow(&w);
    QTest::keyClicks(w.focusWidget(), u"100"_s);
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);
    ASSERT_EQ(w.focusWidget()->objectName(), u"edtReduction"_s);
    QTest::keyClicks(w.focusWidget(), u"10"_s);
    QTest::keyClick(w.focusWidget(), Qt::Key_F2);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    Query q(ctx.db(), u"select amount, bz from t_sale order by id"_s);
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.real(u"amount"_s), 230);
    EXPECT_EQ(q.text(u"bz"_s), u"惠:满100元折10元"_s);
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.real(u"amount"_s), 99);
}

// Leaving a box empty leaves 1 in it; text that is not a number is refused on its box.
TEST_F(PosDialogs, PromotionBoxesFillAndRefuse)
{
    addLine(u"烫发"_s, 1, 250);
    Tt_mecx w(ctx);
    w.show();
    QApplication::setActiveWindow(&w);
    auto *x = w.findChild<QLineEdit *>(u"edtThreshold"_s);
    auto *y = w.findChild<QLineEdit *>(u"edtReduction"_s);
    QTest::keyClick(x, Qt::Key_Return);
    EXPECT_EQ(x->text(), u"1"_s);
    QTest::keyClicks(y, u"abc"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"折让金额必须是数字"_s);
    QTest::keyClick(y, Qt::Key_F2);
    EXPECT_NE(w.result(), QDialog::Accepted);
    Query q(ctx.db(), u"select amount from t_sale"_s);
    ASSERT_TRUE(q.first());
    EXPECT_DOUBLE_EQ(q.real(u"amount"_s), 250);
}

// The no-code sale by keyboard: name, Enter, quantity, Enter, price, Enter to "确定", Enter. The
// first confirm enters the new item and keeps the dialog; the second adds the line, shows its
// price on the customer display and closes.
TEST_F(PosDialogs, NoCodeSaleByKeyboard)
{
    Tt_sale_wm w(ctx);
    w.show();
    QApplication::setActiveWindow(&w);
    const auto type = [&](const QString &text) {
        if (text.at(0).unicode() < 128)
            QTest::keyClicks(w.focusWidget(), text);
        else
            qobject_cast<QLineEdit *>(w.focusWidget())->insert(text);
        QTest::keyClick(w.focusWidget(), Qt::Key_Return);
    };
    type(u"头皮护理"_s);
    type(u"2"_s);
    type(u"15"_s);
    ASSERT_EQ(w.focusWidget()->objectName(), u"btnOk"_s);
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(w.isVisible()) << "the new item is entered first";
    EXPECT_EQ(count(u"t_sale"_s), 0);
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(count(u"t_sale"_s), 1);
    EXPECT_EQ(display->calls, QStringList{u"send 1 15"_s});
}

} // namespace
