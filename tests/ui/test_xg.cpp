/*
 * Tests drive the Tt_xg line-edit dialog with real focus and key events against a seeded database.
 * The fixture inserts one sale line and one return line for goods 1 and keeps their ids. Each test
 * opens the dialog on one of them, edits boxes by typing and tabbing, scripts the expected message
 * box, clicks save, then reads the table back. Each prompt->expect call comes before the click
 * that raises that message.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "builders.h"
#include "scripted.h"
#include "testhome.h"
#include "ui/catalogue/f_xg.h"
#include "ui/context/appcontext.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

struct XgFixture : test::WindowFixture
{
    qint64 saleLine = 0;
    qint64 returnLine = 0;

    void SetUp() override
    {
        Db &db = ctx.db();
        test::AddItem(db, {1, u"洗剪吹"_s, u"xjc"_s, u"全部"_s, u"6901"_s, {}, 40});
        db.exec(u"update t_goods_info set spec='标准', unit='次' where goodsid=1"_s);
        db.exec(u"insert into t_sale(goodsid, goods, price, total, amount, dpzk, cxyname) "
                "values(1, '洗剪吹', 40, 1, 40, 100, '系统管理员')"_s);
        db.exec(u"insert into t_sale_ls_th(goodsid, goods, price, total, amount, bz) "
                "values(1, '洗剪吹', 40, -1, -40, '退货')"_s);
        // Each table holds a single row, so the unfiltered select returns the id just inserted.
        saleLine = db.scalar(u"select id from t_sale"_s).toLongLong();
        returnLine = db.scalar(u"select id from t_sale_ls_th"_s).toLongLong();
    }
    // Defaults to QLineEdit. A missing child records a failure naming the box, but the helper
    // still returns the null pointer to the caller.
    template <typename T = QLineEdit> static T *box(QWidget &w, const char *name)
    {
        T *b = w.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // Types into a box and leaves it with Tab, as the cashier does.
    static void typeAndLeave(QWidget &w, const char *name, const QString &text)
    {
        QLineEdit *edit = box(w, name);
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    // The window must be active so that setFocus and key clicks reach the boxes and Tab moves
    // focus out of them. ASSERT_TRUE here returns only from this helper.
    static void activate(QWidget &w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

TEST_F(XgFixture, SaleLineLinksDiscountAndPrice)
{
    Tt_xg w(ctx, SlipKind::Sale, saleLine);
    activate(w);
    EXPECT_EQ(box<QLabel>(w, "lblRemark")->text(), u"折扣"_s);
    EXPECT_EQ(box(w, "edtRemark")->text(), u"100"_s);
    EXPECT_EQ(box(w, "edtPrice")->text(), u"40.00"_s);
    EXPECT_EQ(box(w, "edtTotal")->text(), u"1.00"_s);
    EXPECT_EQ(box(w, "edtSpec")->text(), u"标准"_s);
    EXPECT_EQ(box<QComboBox>(w, "cbbGuide")->currentText(), u"系统管理员"_s);

    // A discount of 85 on the list price of 40 gives 40 × 85 / 100 = 34.00. Typing a price of 10
    // then gives back 10 / 40 = 25 %.
    typeAndLeave(w, "edtRemark", u"85"_s);
    EXPECT_EQ(box(w, "edtPrice")->text(), u"34.00"_s);
    typeAndLeave(w, "edtPrice", u"10"_s);
    EXPECT_EQ(box(w, "edtRemark")->text(), u"25"_s);
    // Emptied boxes fall back to 100 % and to a price of 0.
    typeAndLeave(w, "edtRemark", QString());
    EXPECT_EQ(box(w, "edtPrice")->text(), u"40.00"_s);
    typeAndLeave(w, "edtPrice", QString());
    EXPECT_EQ(box(w, "edtRemark")->text(), u"0"_s);

    // On save, 90 % of 40 is a price of 36, and 36 × 2.5 gives an amount of 90. The unit is filled
    // from the goods row.
    typeAndLeave(w, "edtRemark", u"90"_s);
    typeAndLeave(w, "edtTotal", u"2.5"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"修改成功！"_s);
    QTest::mouseClick(box<QPushButton>(w, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    Query q(ctx.db(), u"select * from t_sale"_s);
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.real(u"price"_s), 36);
    EXPECT_EQ(q.real(u"total"_s), 2.5);
    EXPECT_EQ(q.real(u"amount"_s), 90);
    EXPECT_EQ(q.real(u"dpzk"_s), 90);
    EXPECT_EQ(q.text(u"unit"_s), u"次"_s);
}

TEST_F(XgFixture, ReturnLineHasNoLinkageAndBadNumbersWriteNothing)
{
    Tt_xg w(ctx, SlipKind::Return, returnLine);
    activate(w);
    EXPECT_EQ(box<QLabel>(w, "lblRemark")->text(), u"备注"_s);
    EXPECT_EQ(box(w, "edtRemark")->text(), u"退货"_s);
    EXPECT_TRUE(box(w, "edtRemark")->isReadOnly());
    // On a return line the remark box shows bz and is read-only, so a price change leaves it
    // unchanged.
    typeAndLeave(w, "edtPrice", u"20"_s);
    EXPECT_EQ(box(w, "edtRemark")->text(), u"退货"_s);

    // "-1x" fails the number check: the dialog stays open and the stored price is still 40.
    typeAndLeave(w, "edtTotal", u"-1x"_s);
    prompt->expect(Kind::Warning, u"提示"_s, u"数量必须是数字"_s);
    QTest::mouseClick(box<QPushButton>(w, "btnSave"), Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(ctx.db().scalar(u"select price from t_sale_ls_th"_s).toDouble(), 40);

    // A negative quantity would turn the return line into a sale.
    typeAndLeave(w, "edtTotal", u"-2"_s);
    prompt->expect(Kind::Warning, u"提示"_s, u"数量不能是负数"_s);
    QTest::mouseClick(box<QPushButton>(w, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(ctx.db().scalar(u"select price from t_sale_ls_th"_s).toDouble(), 40);

    // A price of 20 and a quantity of 2 are stored as an amount of 40 (20 × 2), and the remark
    // stays as it was.
    typeAndLeave(w, "edtTotal", u"2"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"修改成功！"_s);
    QTest::mouseClick(box<QPushButton>(w, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(ctx.db().scalar(u"select amount from t_sale_ls_th"_s).toDouble(), 40);
    EXPECT_EQ(ctx.db().scalar(u"select bz from t_sale_ls_th"_s).toString(), u"退货"_s);
}

} // namespace
