#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "builders.h"
#include "scripted.h"
#include "testhome.h"
#include "ui/catalogue/f_goods_wh.h"
#include "ui/context/appcontext.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

struct GoodsWhFixture : test::WindowFixture
{

    void SetUp() override
    {
        test::AddGoodsClass(ctx.db(), u"美发"_s, u"全部"_s);
    }
    template <typename T = QLineEdit> static T *box(QWidget &w, const char *name)
    {
        T *b = w.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    static void set(QWidget &w, const char *name, const QString &text)
    {
        box(w, name)->setText(text);
    }
    static void chooseClass(QWidget &w, const QString &name)
    {
        auto *combo = box<QComboBox>(w, "cbbClass");
        combo->setCurrentIndex(combo->findText(name));
    }
    int itemCount()
    {
        return ctx.db().scalar(u"select count(*) from t_goods_info"_s).toInt();
    }
};

TEST_F(GoodsWhFixture, AddKeepsSomeFieldsForTheNextItem)
{
    Tt_goods_wh w(ctx, 1);
    w.show();
    EXPECT_EQ(w.windowTitle(), u"新增收费项目"_s);
    EXPECT_FALSE(box(w, "edtGoodsid")->isVisible());
    EXPECT_EQ(box(w, "edtDpjf")->text(), u"0"_s);
    set(w, "edtGoods", u"洗剪吹"_s);
    chooseClass(w, u"美发"_s);
    set(w, "edtUnit", u"次"_s);
    set(w, "edtTm", u"690001"_s);
    set(w, "edtZbtm", u"A1"_s);
    set(w, "edtColor", u"黑"_s);
    set(w, "edtPrice", u"30"_s);
    set(w, "edtJjtc", u"5"_s);
    set(w, "edtCkjj", u"10"_s);
    box<QCheckBox>(w, "chkSpjx")->setChecked(true);
    box<QCheckBox>(w, "chkDpjfqy")->setChecked(true);
    set(w, "edtDpjf", u"2"_s);
    box<QTabWidget>(w, "tabs")->setCurrentIndex(1);

    prompt->expect(Kind::Info, u"提示"_s, u"保存成功！"_s);
    QTest::mouseClick(box<QPushButton>(w, "btnSave"), Qt::LeftButton);
    Query q(ctx.db(), u"select * from t_goods_info where goodsid=1"_s);
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.text(u"goods"_s), u"洗剪吹"_s);
    EXPECT_EQ(q.text(u"pym"_s), u"xjc"_s);
    EXPECT_EQ(q.text(u"class"_s), u"美发"_s);
    EXPECT_EQ(q.real(u"price"_s), 30);
    EXPECT_EQ(q.real(u"ckjj"_s), 10);
    EXPECT_TRUE(q.boolean(u"spjx"_s));
    EXPECT_EQ(q.integer(u"dpjf"_s), 2);

    // Cleared: name, category, barcode, unit, reference prices, the stock flags. Kept: sale
    // price, own code, colour, commission, points settings.
    EXPECT_EQ(box(w, "edtGoods")->text(), QString());
    EXPECT_EQ(box<QComboBox>(w, "cbbClass")->currentText(), QString());
    EXPECT_EQ(box(w, "edtTm")->text(), QString());
    EXPECT_EQ(box(w, "edtUnit")->text(), QString());
    EXPECT_EQ(box(w, "edtCkjj")->text(), u"0"_s);
    EXPECT_FALSE(box<QCheckBox>(w, "chkSpjx")->isChecked());
    EXPECT_EQ(box(w, "edtPrice")->text(), u"30"_s);
    EXPECT_EQ(box(w, "edtZbtm")->text(), u"A1"_s);
    EXPECT_EQ(box(w, "edtColor")->text(), u"黑"_s);
    EXPECT_EQ(box(w, "edtJjtc")->text(), u"5"_s);
    EXPECT_TRUE(box<QCheckBox>(w, "chkDpjfqy")->isChecked());
    EXPECT_EQ(box(w, "edtDpjf")->text(), u"2"_s);
    EXPECT_EQ(box<QTabWidget>(w, "tabs")->currentIndex(), 0);
    EXPECT_EQ(w.focusWidget(), box(w, "edtGoods"));

    // The next item gets the next id.
    set(w, "edtGoods", u"烫发"_s);
    chooseClass(w, u"美发"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"保存成功！"_s);
    QTest::mouseClick(box<QPushButton>(w, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(ctx.db().scalar(u"select goodsid from t_goods_info where goods='烫发'"_s).toInt(), 2);
}

TEST_F(GoodsWhFixture, RefusalsWriteNothing)
{
    Tt_goods_wh w(ctx, 4);
    w.show();
    prompt->expect(Kind::Warning, u"提示"_s, u"请输入收费项目名称"_s);
    QTest::mouseClick(box<QPushButton>(w, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(w.focusWidget(), box(w, "edtGoods"));

    set(w, "edtGoods", u"洗发"_s);
    prompt->expect(Kind::Warning, u"提示"_s, u"请输入收费项目分类"_s);
    QTest::mouseClick(box<QPushButton>(w, "btnSave"), Qt::LeftButton);

    chooseClass(w, u"美发"_s);
    set(w, "edtPrice", u"12元"_s);
    prompt->expect(Kind::Warning, u"提示"_s, u"销售价必须是数字"_s);
    QTest::mouseClick(box<QPushButton>(w, "btnSave"), Qt::LeftButton);
    set(w, "edtPrice", u"12"_s);
    box<QTabWidget>(w, "tabs")->setCurrentIndex(0);
    set(w, "edtKcsx", u"1,000"_s);
    prompt->expect(Kind::Warning, u"提示"_s, u"库存上限必须是数字"_s);
    QTest::mouseClick(box<QPushButton>(w, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(box<QTabWidget>(w, "tabs")->currentIndex(), 1);
    EXPECT_EQ(itemCount(), 0);

    // The category is chosen, never typed; the points box takes digits only.
    QLineEdit *classText = box<QComboBox>(w, "cbbClass")->lineEdit();
    QTest::keyClicks(classText, u"xyz"_s);
    EXPECT_EQ(classText->text(), u"美发"_s);
    // Backspace empties it whole: no half name that matches no category is left to save.
    QTest::keyClick(classText, Qt::Key_Backspace);
    EXPECT_EQ(box<QComboBox>(w, "cbbClass")->currentText(), QString());
    set(w, "edtKcsx", u"0"_s);
    prompt->expect(Kind::Warning, u"提示"_s, u"请输入收费项目分类"_s);
    QTest::mouseClick(box<QPushButton>(w, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(itemCount(), 0);
    box(w, "edtDpjf")->clear();
    QTest::keyClicks(box(w, "edtDpjf"), u"1a"_s);
    EXPECT_EQ(box(w, "edtDpjf")->text(), u"1"_s);
}

TEST_F(GoodsWhFixture, ChangeShowsTheItemAndCopyWritesPriceRows)
{
    test::AddItem(ctx.db(), {5, u"烫发"_s, u"tf"_s, u"美发"_s, u"6905"_s, {}, 30});
    ctx.db().exec(u"update t_goods_info set jjtc=2.5, dpjf=3 where goodsid=5"_s);
    {
        Tt_goods_wh w(ctx, 2, 5);
        w.show();
        EXPECT_EQ(w.windowTitle(), u"修改收费项目"_s);
        EXPECT_EQ(box(w, "edtGoodsid")->text(), u"5"_s);
        EXPECT_TRUE(box(w, "edtGoodsid")->isVisible());
        EXPECT_EQ(box(w, "edtPrice")->text(), u"30.00"_s);
        EXPECT_EQ(box(w, "edtJjtc")->text(), u"2.50"_s);
        EXPECT_EQ(box(w, "edtDpjf")->text(), u"3"_s);
        EXPECT_FALSE(box(w, "edtMemberPrice")->isEnabled());
        set(w, "edtPrice", u"35"_s);
        prompt->expect(Kind::Info, u"提示"_s, u"保存成功！"_s);
        QTest::mouseClick(box<QPushButton>(w, "btnSave"), Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(ctx.db().scalar(u"select price from t_goods_info where goodsid=5"_s).toDouble(),
                  35);
        EXPECT_EQ(itemCount(), 1);
    }
    Tt_goods_wh copy(ctx, 3, 5);
    copy.show();
    EXPECT_EQ(copy.windowTitle(), u"复制收费项目(快捷新增)"_s);
    EXPECT_FALSE(box(copy, "edtGoodsid")->isVisible());
    EXPECT_EQ(box(copy, "edtMemberPrice")->text(), u"0"_s);
    set(copy, "edtPrice", u"30"_s);
    set(copy, "edtMemberPrice", u"25"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"保存成功！"_s);
    QTest::mouseClick(box<QPushButton>(copy, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(copy.result(), QDialog::Accepted);
    EXPECT_EQ(copy.goodsid(), 6);
    Query q(ctx.db(),
            u"select jgclid, jgcl, price from t_goods_price where goodsid=6 order by id"_s);
    q.exec();
    QStringList rows;
    while (q.next())
        rows << q.text(u"jgclid"_s) + u'|' + q.text(u"jgcl"_s) + u'|' + q.text(u"price"_s);
    EXPECT_EQ(rows, (QStringList{u"1|零售价|30"_s, u"2|会员价|25"_s}));
    EXPECT_EQ(ctx.db().scalar(u"select tm from t_goods_info where goodsid=6"_s).toString(),
              u"6905"_s);
}

// The booking times on the second tab: shown, checked before anything is written, saved.
TEST_F(GoodsWhFixture, BookingTimesOnTheSecondTab)
{
    test::AddItem(ctx.db(), {5, u"染发"_s, u"rf"_s, u"美发"_s, {}, {}, 300});
    ctx.db().exec(u"update t_goods_info set yysc=90, yycl=45 where goodsid=5"_s);
    Tt_goods_wh w(ctx, 2, 5);
    w.show();
    EXPECT_EQ(box(w, "edtYysc")->text(), u"90"_s);
    EXPECT_EQ(box(w, "edtYycl")->text(), u"45"_s);

    set(w, "edtPrice", u"320"_s);
    set(w, "edtYycl", u"90"_s);
    prompt->expect(Kind::Warning, u"提示"_s, u"等待时间不能小于0，且必须小于预约时长"_s);
    QTest::mouseClick(box<QPushButton>(w, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(ctx.db().scalar(u"select price from t_goods_info where goodsid=5"_s).toDouble(), 300);
    EXPECT_EQ(w.focusWidget(), box(w, "edtYycl"));

    set(w, "edtYysc", u"120"_s);
    set(w, "edtYycl", u"60"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"保存成功！"_s);
    QTest::mouseClick(box<QPushButton>(w, "btnSave"), Qt::LeftButton);
    Query q(ctx.db(), u"select price, yysc, yycl from t_goods_info where goodsid=5"_s);
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.real(u"price"_s), 320);
    EXPECT_EQ(q.integer(u"yysc"_s), 120);
    EXPECT_EQ(q.integer(u"yycl"_s), 60);
}

} // namespace
