/*
 * Opens Tt_goods_info in several modes over four items and checks listing, searching, the stock
 * line, deleting, picking with prices, a failed sort, and the export and print-preview limits.
 * Three items sit in a small class tree and one sits in a class no node holds. open sets the
 * lookup before show, and the picking tests read the list straight after opening. Lists are
 * compared by sorted ids. Each prompt is expected on the scripted prompt before the action that
 * raises it.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "builders.h"
#include "clicks.h"
#include "memberrows.h"
#include "modal.h"
#include "scripted.h"
#include "testhome.h"
#include "ui/catalogue/f_goods_info.h"
#include "ui/context/appcontext.h"
#include "ui/widgets/categorypanel.h"
#include "ui/widgets/categorytree.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/searchstrip.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

struct GoodsInfoFixture : test::WindowFixture
{

    // Item 2's name and pinyin carry a percent sign and item 3's carry an apostrophe, so the
    // searches meet both. The last field is the retail price the pickers show.
    void SetUp() override
    {
        Db &db = ctx.db();
        test::AddGoodsClass(db, u"美发"_s, u"全部"_s);
        test::AddGoodsClass(db, u"烫染"_s, u"美发"_s);
        test::AddGoodsClass(db, u"护理"_s, u"全部"_s);
        test::AddItem(db, {1, u"洗剪吹"_s, u"xjc"_s, u"美发"_s, u"690001"_s, {}, 30});
        test::AddItem(db, {2, u"烫发50%"_s, u"tf50%"_s, u"烫染"_s, u"690002"_s, {}, 200});
        test::AddItem(db, {3, u"O'Neil护理"_s, u"O'Neilhl"_s, u"护理"_s, u"690003"_s, {}, 80});
        // A category that is in no tree: listed by no node.
        test::AddItem(db, {4, u"旧项目"_s, u"jxm"_s, u"已改名"_s, u"690004"_s, {}, 10});
    }

    std::unique_ptr<Tt_goods_info> open(int mode, const GoodsLookup &lookup = {})
    {
        auto w = std::make_unique<Tt_goods_info>(ctx, mode);
        w->setLookup(lookup);
        w->show();
        return w;
    }
    // The ids listed, ascending: the lists have no order of their own.
    static QList<qint64> ids(DataGrid *grid)
    {
        QList<qint64> out;
        for (int i = 0; i < grid->rowCount(); ++i)
            out << grid->value(i, u"goodsid"_s).toLongLong();
        std::sort(out.begin(), out.end());
        return out;
    }
    // Sets the strip's mode and the match button (rb2 for exact, rb1 otherwise). It then puts the
    // text in without typing and presses Return to run the search.
    static void search(Tt_goods_info &w, int mode, const QString &text, bool exact = false)
    {
        w.searchStrip()->setCurrentMode(mode);
        w.findChild<QAbstractButton *>(exact ? u"rb2"_s : u"rb1"_s)->setChecked(true);
        QLineEdit *box = w.searchStrip()->textBox();
        box->clear();
        box->insert(text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static QPushButton *button(QWidget &w, const QString &name)
    {
        auto *b = w.findChild<QPushButton *>(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }
};

TEST_F(GoodsInfoFixture, ManagementListsSearchesAndFiltersByCategory)
{
    // Mode 2 lists every item, hides the choose button and shows the category panel with editing
    // hidden.
    auto w = open(2);
    EXPECT_EQ(ids(w->grid()), (QList<qint64>{1, 2, 3, 4}));
    EXPECT_FALSE(button(*w, u"btnChoose"_s)->isVisible());
    EXPECT_TRUE(w->categoryPanel()->isVisible());
    EXPECT_FALSE(w->categoryPanel()->editingShown());

    // Over modes 0 to 3: 50% finds only item 2 and O'Neil finds only item 3. An exact 69000
    // matches nothing, and an exact empty text lists all four.
    search(*w, 0, u"50%"_s);
    EXPECT_EQ(ids(w->grid()), (QList<qint64>{2}));
    search(*w, 2, u"O'Neil"_s);
    EXPECT_EQ(ids(w->grid()), (QList<qint64>{3}));
    search(*w, 3, u"69000"_s, true);
    EXPECT_EQ(ids(w->grid()), (QList<qint64>{}));
    search(*w, 1, u""_s, true);
    EXPECT_EQ(ids(w->grid()).size(), 4);

    // A node lists its own items and those below it; "全部" every item whose category is in the
    // tree.
    CategoryTree *tree = w->categoryPanel()->tree();
    test::ClickItem(tree, tree->findNode(u"美发"_s));
    EXPECT_EQ(ids(w->grid()), (QList<qint64>{1, 2}));
    test::ClickItem(tree, tree->findNode(u"全部"_s));
    EXPECT_EQ(ids(w->grid()), (QList<qint64>{1, 2, 3}));
}

TEST_F(GoodsInfoFixture, SearchModeIsRememberedAndIdModeTakesDigitsOnly)
{
    {
        auto w = open(2);
        QComboBox *modes = w->searchStrip()->modeList();
        // Choosing the second mode by key stores its caption under GOODSINFOCHAXUN at once. In
        // that mode the box drops letters, so a2b leaves 2.
        test::ChooseByKey(modes, 1);
        EXPECT_EQ(ctx.config().lookupMode(u"GOODSINFOCHAXUN"_s), u"按[代号]"_s);
        QTest::keyClicks(w->searchStrip()->textBox(), u"a2b"_s);
        EXPECT_EQ(w->searchStrip()->textBox()->text(), u"2"_s);
    }
    // A new window reads the stored mode back.
    auto again = open(2);
    EXPECT_EQ(again->searchStrip()->modeList()->currentText(), u"按[代号]"_s);
}

TEST_F(GoodsInfoFixture, StockLabelAndDelete)
{
    // Item 1 gets unit 次 and a stock total of 3, which shows with two decimals as 3.00次. Item 2
    // has no t_stock row.
    ctx.db().exec(u"update t_goods_info set unit='次' where goodsid=1"_s);
    ctx.db().exec(u"insert into t_stock(goodsid, total) values(1, 3)"_s);
    auto w = open(2);
    QTableView *view = w->grid()->view();
    // Clicks the centre of a cell in column 1 so that row becomes current and the stock line
    // follows it.
    const auto clickRow = [&](int row) {
        const QRect cell = view->visualRect(view->model()->index(row, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    };
    clickRow(0);
    EXPECT_EQ(w->stockLabel()->text(), u"\"洗剪吹\"库存综合数量:3.00次"_s);
    clickRow(1);
    EXPECT_EQ(w->stockLabel()->text(), u"\"烫发50%\"无库存记录"_s);

    const QString question =
        u"确定删除商品\"烫发50%\"信息吗?其它窗口所有关于该商品的记录也将不再显示！"_s;
    // Answering No keeps all four rows; answering Yes removes item 2 from the list.
    prompt->expect(Kind::Question, u"小提示"_s, question, Prompt::Answer::No);
    QTest::mouseClick(button(*w, u"btnDelete"_s), Qt::LeftButton);
    EXPECT_EQ(w->grid()->rowCount(), 4);
    prompt->expect(Kind::Question, u"小提示"_s, question, Prompt::Answer::Yes);
    QTest::mouseClick(button(*w, u"btnDelete"_s), Qt::LeftButton);
    EXPECT_EQ(ids(w->grid()), (QList<qint64>{1, 3, 4}));
}

TEST_F(GoodsInfoFixture, SalePickerPricesByTheMemberRule)
{
    Db &db = ctx.db();
    // Member level 金卡 has djzk 85, so item 1's price of 30 becomes 30 × 85 / 100 = 25.50, and the
    // remark names the 85 rate.
    db.exec(u"insert into t_member_dj(hydj, djzk, zkqy) values('金卡', 85, 1)"_s);
    test::InsertMember(db,
                       {.memberid = 1, .card = u"A001"_s, .member = u"张三"_s, .hydj = u"金卡"_s});
    // Opened on the sale window's pinyin search "xj"; Enter in the grid picks.
    auto w = open(14, {1, u"xj"_s, u"A001"_s});
    EXPECT_EQ(ids(w->grid()), (QList<qint64>{1}));
    EXPECT_FALSE(w->categoryPanel()->isVisible());
    EXPECT_TRUE(button(*w, u"btnChoose"_s)->isVisible());
    // Return in the grid picks the current row and accepts the dialog.
    QTest::keyClick(w->grid()->view(), Qt::Key_Return);
    ASSERT_TRUE(w->pickedGoods());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->pickedGoods()->goodsid, 1);
    EXPECT_EQ(w->pickedGoods()->name, u"洗剪吹"_s);
    EXPECT_EQ(w->pickedGoods()->priceText, u"25.50"_s);
    EXPECT_EQ(w->pickedGoods()->remark, u"会员85折扣"_s);

    // Without a card the retail price; the sale picker does not look at the stop flag.
    db.exec(u"update t_goods_info set ty=1 where goodsid=3"_s);
    // With no card, item 3 is priced at its retail 80, formatted as 80.00, even though its ty is
    // 1.
    auto plain = open(14, {4, u"3"_s, QString()});
    QTest::mouseClick(button(*plain, u"btnChoose"_s), Qt::LeftButton);
    ASSERT_TRUE(plain->pickedGoods());
    EXPECT_EQ(plain->pickedGoods()->priceText, u"80.00"_s);

    // An empty id lists everything for the sale window.
    auto all = open(14, {4, QString(), QString()});
    EXPECT_EQ(all->grid()->rowCount(), 4);
}

TEST_F(GoodsInfoFixture, ReturnPickerRefusesAStoppedItem)
{
    ctx.db().exec(u"update t_goods_info set ty=1 where goodsid=2"_s);
    // Mode 8 with item 2's code 690002 lists one row. Because ty is 1, the pick is refused with a
    // notice and the window stays open.
    auto w = open(8, {0, u"690002"_s, QString()});
    ASSERT_EQ(w->grid()->rowCount(), 1);
    prompt->expect(Kind::Info, u"提示"_s, u"商品:烫发50%已停用"_s);
    QTest::mouseClick(button(*w, u"btnChoose"_s), Qt::LeftButton);
    EXPECT_FALSE(w->pickedGoods());
    EXPECT_TRUE(w->isVisible());

    auto ok = open(8, {0, u"690001"_s, QString()});
    QTest::mouseClick(button(*ok, u"btnChoose"_s), Qt::LeftButton);
    ASSERT_TRUE(ok->pickedGoods());
    // This picker gives the bare 30, without the two decimals the sale picker adds.
    EXPECT_EQ(ok->pickedGoods()->priceText, u"30"_s);

    // The return window's empty id searches for id 0: an empty list, where picking does nothing.
    auto none = open(8, {4, QString(), QString()});
    EXPECT_EQ(none->grid()->rowCount(), 0);
    QTest::mouseClick(button(*none, u"btnChoose"_s), Qt::LeftButton);
    EXPECT_TRUE(none->isVisible());
    EXPECT_FALSE(none->pickedGoods());
}

// A grid outside the query frame says so too when its sort fails, and keeps the rows shown.
TEST_F(GoodsInfoFixture, FailedSortKeepsTheRowsAndSaysSo)
{
    auto w = open(2);
    ASSERT_EQ(ids(w->grid()).size(), 4);
    // With the table gone the sort cannot run. The error prompt is expected, and the grid still
    // holds the four rows it had.
    ctx.db().exec(u"drop table t_goods_info"_s);
    prompt->expect(
        Kind::Error,
        u"提示"_s,
        u"排序没有完成，列表仍按原来的顺序显示。请重试，如果仍然失败，请联系技术支持。"_s);
    w->grid()->sortBy(u"goods"_s, Qt::DescendingOrder);
    EXPECT_TRUE(prompt->done());
    EXPECT_EQ(ids(w->grid()), (QList<qint64>{1, 2, 3, 4}));
}

// "导出" writes the items the list shows, read again by the grid; a list too long to lay out is
// not previewed, and the operator is told so before anything is read.
TEST_F(GoodsInfoFixture, ExportWritesTheListedItemsAndALongListIsNotPreviewed)
{
    auto w = open(2);
    CategoryTree *tree = w->categoryPanel()->tree();
    test::ClickItem(tree, tree->findNode(u"美发"_s));
    ASSERT_EQ(ids(w->grid()), (QList<qint64>{1, 2}));

    test::TestHome out;
    // The file dialog is answered with this path. btn14 then writes the two items listed under 美发
    // and nothing from 护理.
    const QString path = out.file(u"商品.txt"_s);
    files->answer(path);
    w->findChild<QAbstractButton *>(u"btn14"_s)->click();
    const QStringList lines =
        QString::fromUtf8(test::ReadAll(path)).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2 + 2) << lines.join(u'|').toStdString(); // captions, items, footer
    EXPECT_TRUE(lines.at(1).contains(u"洗剪吹"_s) || lines.at(2).contains(u"洗剪吹"_s));
    EXPECT_TRUE(lines.at(1).contains(u"烫发50%"_s) || lines.at(2).contains(u"烫发50%"_s));
    EXPECT_FALSE(lines.join(u'\n').contains(u"护理"_s));

    // Adds 5000 items, ids 101 to 5100, in 美发. Together with items 1 to 3 that makes 5003 under
    // 全部, which is over the 5000-row limit the prompt names.
    ctx.db().exec(u"with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
                  "insert into t_goods_info (goodsid, goods, pym, class, tm, price) "
                  "select 100 + i, '项目' || i, 'xm', '美发', '', 1 from n"_s);
    test::ClickItem(tree, tree->findNode(u"全部"_s));
    ASSERT_EQ(w->grid()->rowCount(), 5003);
    // With direct printing off, the action goes the preview way, and the expected question is
    // answered No.
    ctx.config().setPrintDirect(false);
    prompt->expect(Kind::Question,
                   u"温馨提示"_s,
                   u"共有5003行，超过了打印的上限（5000行），无法打印预览。\n"
                   "请缩小查询范围后再打印，或者把这些行导出为文件（Excel、文本等）。\n\n"
                   "现在导出吗？"_s,
                   Prompt::Answer::No);
    bool previewed = false; // a preview shown after all is closed, so the failure shows
    // Watches for a preview dialog and rejects it if one opens, so the test ends either way.
    const QPointer<QTimer> watch =
        test::AnswerNextModal<QPrintPreviewDialog>([&](QPrintPreviewDialog *preview) {
            previewed = true;
            preview->reject();
        });
    // The third action of menu pm1 starts printing. The limit question must come first, and no
    // preview may follow it.
    w->findChild<QMenu *>(u"pm1"_s)->actions().at(2)->trigger();
    EXPECT_TRUE(prompt->done());
    EXPECT_FALSE(previewed);
    delete watch.data(); // no later window may meet it
}

} // namespace
