#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include "clicks.h"
#include "core/admin/rights.h"
#include "core/data/datetime.h"
#include "core/data/sqltext.h"
#include "modal.h"
#include "scripted.h"
#include "testhome.h"
#include "ui/context/appcontext.h"
#include "ui/context/guard.h"
#include "ui/widgets/categorytree.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/periodbar.h"
#include "ui/widgets/querywindow.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

enum class TargetKind : int { Drill = 3 };

const QString kKey = u"TESTDETAILCHAXUN"_s;
const QString kRight = u"测试明细"_s;

// A member of the family as small as a real one: retail lines of the period, three search
// modes (one of them integer), the goods category tree and a drill-down.
QueryWindowSpec TestSpec()
{
    QueryWindowSpec spec;
    spec.title = u"测试明细"_s;
    spec.columns = {{u"goodsid"_s, u"代号"_s, ColumnFormat::Integer},
                    {u"goods"_s, u"名称"_s},
                    {u"class"_s, u"分类"_s},
                    {u"amount"_s, u"金额"_s, ColumnFormat::Money, true},
                    {u"fsrq"_s, u"日期"_s, ColumnFormat::DateTime}};
    spec.keyFields = {u"bseqid"_s};
    spec.searchModes = {{u"按[拼音码]"_s, u"pym"_s},
                        {u"按[代号]"_s, u"goodsid"_s, true},
                        {u"按[商品名称]"_s, u"goods"_s}};
    spec.modeKey = kKey;
    spec.categoryTable = u"t_goods_class"_s;
    spec.categoryColumn = u"class"_s;
    spec.typesLabel = u"业务类型:"_s;
    spec.typeBoxes = {{u"cxchckbx4"_s, u"零售出库"_s, u" ywlx='零售出库' "_s},
                      {u"cxchckbx5"_s, u"零售退回"_s, u" ywlx='零售退回' "_s}};
    spec.drillDown = DrillDown{u"Tt_test_target"_s,
                               TargetKind::Drill,
                               {},
                               {},
                               kRight,
                               RefusalText(RefusalWording::Administrator, kRight)};
    return spec;
}

// The test list's statement: the period, the ticked tree nodes and type boxes, and the search
// text in the chosen mode's column.
SqlStatement
TestSql(QList<QuerySearch> *searches, const QList<SearchMode> &modes, const QuerySearch &s)
{
    searches->append(s);
    SqlStatement st;
    QStringList where{u"(fsrq between :a and :b)"_s};
    st.bind(u":a"_s, s.period.start).bind(u":b"_s, s.period.end);
    if (!s.categories.isEmpty())
        where.prepend(u'(' + CategoryCondition(u"class"_s, s.categories, st) + u')');
    if (!s.typeConditions.isEmpty())
        where << u'(' + s.typeConditions.join(u"or"_s) + u')';
    const SearchMode &m = s.mode >= 0 ? modes.at(s.mode) : modes.first();
    if (s.opening || (m.integer && s.text.isEmpty())) {
        // the period alone
    } else if (m.integer) {
        where << m.column + (s.exact ? u"=:c"_s : u" like :c"_s);
        st.bind(u":c"_s, s.text.toLongLong());
    } else {
        where << m.column + (s.exact ? u"=:c"_s : u" like :c"_s);
        st.bind(u":c"_s, s.exact ? s.text : u'%' + s.text + u'%');
    }
    st.sql = u"select * from t_detail where "_s + where.join(u" and "_s);
    return st;
}

class TestWindow : public QueryWindow
{
public:
    TestWindow(AppContext &ctx, QList<QuerySearch> *searches, int mode = 1)
        : QueryWindow(ctx, TestSpec(), mode)
        , m_searches(searches)
    {}

protected:
    SqlStatement buildSql(const QuerySearch &search) override
    {
        return TestSql(m_searches, spec().searchModes, search);
    }

private:
    QList<QuerySearch> *m_searches;
};

// The drill-down target: reads its opener's current row while it is being created, as the
// real detail windows do, and closes at once.
struct Opened
{
    int mode = 0;
    QVariant goodsid;
    QVariant bseqid;
    Period period;
};

class TargetWindow : public QDialog
{
public:
    TargetWindow(int mode, QWidget *parent, Opened *record)
        : QDialog(parent)
    {
        auto *opener = qobject_cast<QueryWindow *>(parent);
        record->mode = mode;
        if (opener) {
            record->goodsid = opener->currentValue(u"goodsid"_s);
            record->bseqid = opener->currentValue(u"bseqid"_s);
            record->period = opener->period();
        }
    }
    int exec() override
    {
        return Accepted;
    }
};

struct QueryFixture : test::WindowFixture
{
    QueryFixture()
        : WindowFixture(QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7)))
    {}
    QList<QuerySearch> searches;

    void SetUp() override
    {
        ctx.session() = Session{1, u"系统管理员"_s, home.dataFile()};

        // 美发 > {烫发 > 卷烫, 染发}, 美容; 烫发 is entered before 染发.
        addClass(u"美发"_s, u"全部"_s);
        addClass(u"烫发"_s, u"美发"_s);
        addClass(u"染发"_s, u"美发"_s);
        addClass(u"卷烫"_s, u"烫发"_s);
        addClass(u"美容"_s, u"全部"_s);
        addItem(11, u"洗剪吹"_s, u"xjc"_s, u"美发"_s);
        addItem(12, u"离子烫"_s, u"lzt"_s, u"烫发"_s);
        addItem(13, u"数码卷烫"_s, u"smjt"_s, u"卷烫"_s);
        addItem(14, u"面部护理"_s, u"mbhl"_s, u"美容"_s);
        addItem(112, u"洗发"_s, u"xf"_s, u"美发"_s);
        const QString today = u"2026-03-09 10:00:00"_s;
        addLine(1, 11, 30.0, today);
        addLine(2, 12, 200.0, today);
        addLine(3, 13, 300.0, u"2026-03-09 23:59:59"_s);
        addLine(4, 14, 80.5, u"2026-03-09 00:00:00"_s);
        addLine(5, 112, 20.0, today);
        addLine(6, 11, 35.0, u"2026-03-08 18:00:00"_s); // yesterday
        addLine(7, 12, -200.0, today, u"零售退回"_s);
    }

    void addClass(const QString &name, const QString &parent)
    {
        Query(ctx.db(),
              u"insert into t_goods_class (class, parentname, isbase) values (:c, :p, 0)"_s)
            .bind(u"c"_s, name)
            .bind(u"p"_s, parent)
            .exec();
    }
    void addItem(int id, const QString &name, const QString &pym, const QString &cls)
    {
        Query(ctx.db(),
              u"insert into t_goods_info (goodsid, goods, pym, class) values (:i, :g, :p, :c)"_s)
            .bind(u"i"_s, id)
            .bind(u"g"_s, name)
            .bind(u"p"_s, pym)
            .bind(u"c"_s, cls)
            .exec();
    }
    void addLine(int bill,
                 int goodsid,
                 double amount,
                 const QString &when,
                 const QString &type = u"零售出库"_s)
    {
        Query(ctx.db(),
              u"insert into t_bill_detail (bseqid, ywlx, goodsid, amount, total, fsrq) "
              "values (:b, :y, :g, :a, 1, :f)"_s)
            .bind(u"b"_s, bill)
            .bind(u"y"_s, type)
            .bind(u"g"_s, goodsid)
            .bind(u"a"_s, amount)
            .bind(u"f"_s, when)
            .exec();
    }

    template <typename T> static T *find(QWidget &w, const QString &name)
    {
        T *child = w.findChild<T *>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    static QLineEdit *box(QWidget &w)
    {
        return find<QLineEdit>(w, u"cxtxtdt1"_s);
    }
    // The operator picks an item of a drop-down list.
    static void choose(QComboBox *list, int index)
    {
        test::ChooseFromPopup(list, index);
    }
    static QList<int> goodsIds(QueryWindow &w)
    {
        QList<int> ids;
        for (int row = 0; row < w.grid()->rowCount(); ++row)
            ids << w.grid()->value(row, u"goodsid"_s).toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(QueryFixture, OpeningSelectsDefaultsAndShowsToday)
{
    TestWindow w(ctx, &searches);
    w.show();

    EXPECT_EQ(find<QLabel>(w, u"cxlbl5"_s)->text(), u"测试明细"_s);
    EXPECT_EQ(find<QComboBox>(w, u"cbb2"_s)->currentText(), u"按[拼音码]"_s);
    EXPECT_TRUE(find<QRadioButton>(w, u"rb1"_s)->isChecked());
    EXPECT_EQ(find<QComboBox>(w, u"cbb1"_s)->currentIndex(), 0);
    EXPECT_EQ(find<QComboBox>(w, u"cbb1"_s)->count(), 11);
    EXPECT_EQ(w.focusWidget(), box(w));
    // No config.ini: the mode is not written either.
    EXPECT_FALSE(QFile::exists(home.file(u"config.ini"_s)));

    ASSERT_EQ(searches.size(), 1);
    EXPECT_TRUE(searches.at(0).opening);
    EXPECT_EQ(DateTimeText(w.period().start), u"2026-03-09 00:00:00"_s);
    EXPECT_EQ(DateTimeText(w.period().end), u"2026-03-09 23:59:59"_s);
    EXPECT_EQ(goodsIds(w), (QList<int>{11, 12, 12, 13, 14, 112}));
    EXPECT_EQ(w.grid()->footerText(u"amount"_s), u"430.50"_s);
    EXPECT_EQ(w.grid()->footerText(u"goodsid"_s), u"记录:6"_s);
    EXPECT_EQ(w.grid()->view()->objectName(), u"cxgrd1"_s);
}

TEST_F(QueryFixture, SearchModeIsRememberedAndChangingItClearsTheBox)
{
    ctx.config().setLookupMode(kKey, u"按[商品名称]"_s);
    {
        TestWindow w(ctx, &searches);
        w.show();
        auto *modes = find<QComboBox>(w, u"cbb2"_s);
        EXPECT_EQ(modes->currentText(), u"按[商品名称]"_s);

        box(w)->setText(u"烫"_s);
        find<QPushButton>(w, u"btn8"_s)->setFocus();
        choose(modes, 1);
        EXPECT_EQ(ctx.config().lookupMode(kKey), u"按[代号]"_s);
        EXPECT_TRUE(box(w)->text().isEmpty());
        EXPECT_EQ(w.focusWidget(), box(w));
    }
    {
        TestWindow w(ctx, &searches);
        w.show();
        EXPECT_EQ(find<QComboBox>(w, u"cbb2"_s)->currentText(), u"按[代号]"_s);
    }
    // A caption the window does not have falls back to the first mode.
    ctx.config().setLookupMode(kKey, u"按[条码]"_s);
    TestWindow w(ctx, &searches);
    w.show();
    EXPECT_EQ(find<QComboBox>(w, u"cbb2"_s)->currentIndex(), 0);
}

TEST_F(QueryFixture, EnterSearchesFuzzyOrExact)
{
    TestWindow w(ctx, &searches);
    w.show();
    find<QComboBox>(w, u"cbb2"_s)->setCurrentIndex(2); // 按[商品名称]

    box(w)->setText(u" 烫 "_s); // QTest types ASCII only
    QTest::keyClick(box(w), Qt::Key_Return);
    ASSERT_EQ(searches.size(), 2);
    EXPECT_FALSE(searches.last().opening);
    EXPECT_EQ(searches.last().mode, 2);
    EXPECT_EQ(searches.last().text, u"烫"_s);
    EXPECT_FALSE(searches.last().exact);
    EXPECT_EQ(goodsIds(w), (QList<int>{12, 12, 13}));

    QTest::mouseClick(find<QRadioButton>(w, u"rb2"_s), Qt::LeftButton);
    QTest::keyClick(box(w), Qt::Key_Enter);
    EXPECT_TRUE(searches.last().exact);
    EXPECT_TRUE(goodsIds(w).isEmpty());

    box(w)->setText(u"离子烫"_s);
    QTest::mouseClick(find<QPushButton>(w, u"btn8"_s), Qt::LeftButton);
    EXPECT_EQ(goodsIds(w), (QList<int>{12, 12}));

    // Ticked business-type boxes reach the builder as their conditions.
    QTest::mouseClick(find<QCheckBox>(w, u"cxchckbx5"_s), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(w, u"btn8"_s), Qt::LeftButton);
    EXPECT_EQ(searches.last().typeConditions, QStringList{u" ywlx='零售退回' "_s});
    EXPECT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(w.grid()->footerText(u"amount"_s), u"-200.00"_s);
}

TEST_F(QueryFixture, IntegerModeTakesDigitsOnlyAndRefusesPastedText)
{
    TestWindow w(ctx, &searches);
    w.show();
    QLineEdit *text = box(w);

    // Other modes take any text.
    QTest::keyClicks(text, u"ab1"_s);
    EXPECT_EQ(text->text(), u"ab1"_s);

    choose(find<QComboBox>(w, u"cbb2"_s), 1); // 按[代号]
    QTest::keyClicks(text, u"1a2-b 3."_s);
    EXPECT_EQ(text->text(), u"123"_s);
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_EQ(text->text(), u"12"_s);
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(searches.last().text, u"12"_s);
    EXPECT_EQ(goodsIds(w), (QList<int>{12, 12})); // fuzzy on a code matches the whole code

    // Exact gives the same rows; an empty text drops the condition.
    QTest::mouseClick(find<QRadioButton>(w, u"rb2"_s), Qt::LeftButton);
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(goodsIds(w), (QList<int>{12, 12}));
    text->clear();
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(w.grid()->rowCount(), 6);

    // Pasted text gets past the key filter: it is refused, the grid stays as it was.
    const int before = int(searches.size());
    text->setText(u"12号"_s);
    prompt->expect(
        test::ScriptedPrompt::Kind::Info, u"提示"_s, u"按[代号]查询只能输入整数，请重新输入"_s);
    QTest::mouseClick(find<QPushButton>(w, u"btn8"_s), Qt::LeftButton);
    EXPECT_TRUE(prompt->done());
    EXPECT_EQ(searches.size(), before);
    EXPECT_EQ(w.grid()->rowCount(), 6);
}

TEST_F(QueryFixture, PresetsSetThePickersWithoutSearching)
{
    TestWindow w(ctx, &searches);
    w.show();
    auto *presets = find<QComboBox>(w, u"cbb1"_s);
    auto *start = find<QDateTimeEdit>(w, u"dtp1"_s);
    auto *end = find<QDateTimeEdit>(w, u"dtp2"_s);
    const qsizetype before = searches.size();

    struct Case
    {
        QDate today;
        int preset;
        QString start;
        QString end;
    };
    const Case cases[] = {
        {{2026, 3, 9}, 1, u"2026-03-08 00:00:00"_s, u"2026-03-08 23:59:59"_s},
        {{2026, 3, 9}, 3, u"2026-03-03 00:00:00"_s, u"2026-03-09 23:59:59"_s},
        {{2026, 3, 9}, 7, u"2026-01-01 00:00:00"_s, u"2026-01-31 23:59:59"_s},  // 前月 in March
        {{2026, 1, 15}, 6, u"2025-12-01 00:00:00"_s, u"2025-12-31 23:59:59"_s}, // 上月 in January
        {{2024, 6, 1}, 10, u"2022-01-01 00:00:00"_s, u"2022-12-31 23:59:59"_s}, // 前年
        {{2024, 3, 31}, 5, u"2024-03-01 00:00:00"_s, u"2024-03-31 23:59:59"_s},
    };
    for (const Case &c : cases) {
        clock->set(QDateTime(c.today, QTime(9, 30)));
        choose(presets, c.preset);
        EXPECT_EQ(DateTimeText(start->dateTime()), c.start) << c.preset;
        EXPECT_EQ(DateTimeText(end->dateTime()), c.end) << c.preset;
    }
    // "指定时间段" keeps the days and only puts the times right.
    start->setDateTime(QDateTime(QDate(2026, 2, 3), QTime(14, 30)));
    end->setDateTime(QDateTime(QDate(2026, 2, 5), QTime(8, 0)));
    choose(presets, 0);
    EXPECT_EQ(DateTimeText(start->dateTime()), u"2026-02-03 00:00:00"_s);
    EXPECT_EQ(DateTimeText(end->dateTime()), u"2026-02-05 23:59:59"_s);

    EXPECT_EQ(searches.size(), before);

    // The next search uses the pickers; a period with nothing in it finds nothing.
    clock->set(QDateTime(QDate(2026, 3, 9), QTime(9, 0)));
    choose(presets, 1);
    QTest::mouseClick(find<QPushButton>(w, u"btn8"_s), Qt::LeftButton);
    EXPECT_EQ(goodsIds(w), QList<int>{11});
    start->setDateTime(QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    end->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)));
    QTest::mouseClick(find<QPushButton>(w, u"btn8"_s), Qt::LeftButton);
    EXPECT_EQ(w.grid()->rowCount(), 0);
}

TEST_F(QueryFixture, CategoryClickFiltersByTheWholeSubtree)
{
    TestWindow w(ctx, &searches);
    w.show();
    auto *tree = find<CategoryTree>(w, u"tv1"_s);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *all = tree->topLevelItem(0);
    EXPECT_EQ(all->text(0), u"全部"_s);
    // Children are shown in the reverse of the order they were entered.
    ASSERT_EQ(all->childCount(), 2);
    EXPECT_EQ(all->child(0)->text(0), u"美容"_s);

    auto click = [&](const QString &name) {
        QTreeWidgetItem *item = tree->findNode(name);
        ASSERT_NE(item, nullptr);
        tree->scrollToItem(item);
        QTest::mouseClick(
            tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    };
    click(u"美发"_s);
    EXPECT_EQ(searches.last().categories,
              (QStringList{u"美发"_s, u"染发"_s, u"烫发"_s, u"卷烫"_s}));
    EXPECT_FALSE(searches.last().opening);
    EXPECT_EQ(goodsIds(w), (QList<int>{11, 12, 12, 13, 112}));

    click(u"烫发"_s);
    EXPECT_EQ(searches.last().categories, (QStringList{u"烫发"_s, u"卷烫"_s}));
    EXPECT_EQ(goodsIds(w), (QList<int>{12, 12, 13}));

    // The search text still applies; "全部" is the plain search.
    box(w)->setText(u"smjt"_s);
    click(u"美发"_s);
    EXPECT_EQ(goodsIds(w), QList<int>{13});
    click(u"全部"_s);
    EXPECT_TRUE(searches.last().categories.isEmpty());
    EXPECT_EQ(goodsIds(w), QList<int>{13});
    box(w)->clear();
    click(u"全部"_s);
    const QList<int> all6 = goodsIds(w);
    QTest::mouseClick(find<QPushButton>(w, u"btn8"_s), Qt::LeftButton);
    EXPECT_EQ(goodsIds(w), all6);
}

TEST_F(QueryFixture, CategoryTreeSurvivesALoopInTheData)
{
    // A category that names its own descendant as parent must not hang the window.
    addClass(u"甲"_s, u"乙"_s);
    addClass(u"乙"_s, u"甲"_s);
    Query(ctx.db(), u"update t_goods_class set isbase=1 where class='甲'"_s).exec();
    CategoryTree tree;
    tree.load(ctx.db(), u"t_goods_class"_s, u"class"_s);
    QTreeWidgetItem *top = tree.topLevelItem(1);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(CategoryTree::subtree(top), (QStringList{u"甲"_s, u"乙"_s}));
    EXPECT_THROW(tree.load(ctx.db(), u"t_goods_class; drop table x"_s, u"class"_s), DbError);
}

TEST_F(QueryFixture, DrillDownChecksTheRightAndHandsOverTheRow)
{
    Opened opened;
    int created = 0;
    ctx.windows().add(u"Tt_test_target"_s,
                      [&](AppContext &,
                          const WindowOpening &opening,
                          QWidget *parent) -> std::unique_ptr<QDialog> {
                          const int mode = opening.mode;
                          ++created;
                          return std::make_unique<TargetWindow>(mode, parent, &opened);
                      });
    ctx.session() = Session{7, u"张三"_s, home.dataFile()};
    TestWindow w(ctx, &searches);
    w.show();
    w.grid()->sortBy(u"amount"_s, Qt::DescendingOrder);
    QTableView *view = w.grid()->view();
    auto doubleClick = [&](int row) {
        w.grid()->model()->fetchUpTo(row); // the view fetches once it lays itself out
        const QPoint at = view->visualRect(w.grid()->model()->index(row, 1)).center();
        // The press before the double click, as a real double click has.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    };

    prompt->expect(test::ScriptedPrompt::Kind::Info,
                   u"提示"_s,
                   u"您没有[测试明细]权限，请联系系统管理员赋予权限"_s);
    doubleClick(1);
    EXPECT_TRUE(prompt->done());
    EXPECT_EQ(created, 0);

    Query(ctx.db(), u"insert into t_user_qx (userid, qxmc) values (7, :q)"_s)
        .bind(u"q"_s, kRight)
        .exec();
    doubleClick(1); // the second largest amount: goods 12, bill 2
    EXPECT_EQ(created, 1);
    EXPECT_EQ(opened.mode, 3);
    EXPECT_EQ(opened.goodsid.toInt(), 12);
    EXPECT_EQ(opened.bseqid.toInt(), 2);
    EXPECT_EQ(DateTimeText(opened.period.start), u"2026-03-09 00:00:00"_s);

    w.grid()->setCurrentRow(0);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(opened.goodsid.toInt(), 13);
}

// The tool row reaches the shared list tools: "导出" asks where to save, the menu's "设计" opens
// the template editor on the report and "打印" the preview with the window's period.
TEST_F(QueryFixture, ToolButtonsReachTheirCommands)
{
    ctx.config().setPrintDirect(false);
    TestWindow w(ctx, &searches);
    w.show();
    files->answer({}); // cancelled
    QTest::mouseClick(find<QToolButton>(w, u"btn14"_s), Qt::LeftButton);
    EXPECT_EQ(files->captions.size(), 1);

    auto *menu = find<QMenu>(w, u"pm1"_s);
    const QList<QAction *> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0)->text(), u"<测试明细>设计"_s);
    EXPECT_TRUE(items.at(1)->isSeparator());
    EXPECT_EQ(items.at(2)->text(), u"<测试明细>打印"_s);

    QString designed;
    test::AnswerNextModal<QDialog>([&](QDialog *editor) {
        designed = editor->windowTitle();
        editor->reject();
    });
    items.at(0)->trigger();
    EXPECT_EQ(designed, u"报表设计 - 测试明细"_s);
    bool previewed = false;
    test::AnswerNextModal<QPrintPreviewDialog>([&](QPrintPreviewDialog *preview) {
        previewed = true;
        preview->reject();
    });
    items.at(2)->trigger();
    EXPECT_TRUE(previewed);

    QTest::mouseClick(find<QPushButton>(w, u"btnExit"_s), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

// A result too long to lay out is not printed: the operator is told and offered the export,
// which streams every line (the footer counts the lines of the whole result).
TEST_F(QueryFixture, LongResultOffersExportInsteadOfPrint)
{
    Query(ctx.db(),
          u"with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
          "insert into t_bill_detail (bseqid, ywlx, goodsid, amount, total, fsrq) "
          "select 100 + i, '零售出库', 14, 1.25, 1, '2026-03-09 12:00:00' from n"_s)
        .exec();
    ctx.config().setPrintDirect(false);
    TestWindow w(ctx, &searches);
    w.show();
    ASSERT_EQ(w.grid()->rowCount(), 5006); // the six lines of today and the 5,000
    const QString text = u"共有5006行，超过了打印的上限（5000行），无法打印预览。\n"
                         "请缩小查询范围后再打印，或者把这些行导出为文件（Excel、文本等）。\n\n"
                         "现在导出吗？"_s;
    QAction *print = find<QMenu>(w, u"pm1"_s)->actions().at(2);

    prompt->expect(test::ScriptedPrompt::Kind::Question, u"温馨提示"_s, text, Prompt::Answer::No);
    print->trigger(); // a preview would wait here for a dialog nobody answers
    EXPECT_TRUE(prompt->done());
    EXPECT_TRUE(files->captions.isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(u"明细.txt"_s);
    files->answer(path);
    prompt->expect(test::ScriptedPrompt::Kind::Question, u"温馨提示"_s, text, Prompt::Answer::Yes);
    print->trigger();
    EXPECT_TRUE(prompt->done());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(out.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5006 + 2); // captions, the lines, the footer
    EXPECT_EQ(lines.first(), u"代号\t名称\t分类\t金额\t日期"_s);
    // 30 + 200 + 300 + 80.5 + 20 - 200, and 5,000 times 1.25
    EXPECT_EQ(lines.last(), u"记录:5006\t\t\t6680.50\t"_s);
}

// The grid's statements run in a worker thread: the footer's count of a search that takes long
// shows a progress window with "取消" after a moment.
SqlStatement Counting(qint64 upTo)
{
    return {u"select x as goodsid, '项目' as goods, '' as class, x as amount, '' as fsrq from "
            "(with recursive c(x) as (select 1 union all select x + 1 from c where x < :n) "
            "select x from c)"_s,
            {{u":n"_s, upTo}}};
}

// The same rows, each made after a wait of half a millisecond: a search that takes long by
// construction, a second or more for a few thousand rows.
SqlStatement SlowCounting(qint64 upTo)
{
    return {u"select x as goodsid, '项目' as goods, '' as class, x as amount, '' as fsrq from "
            "(with recursive c(x) as (select 1 union all "
            "select slow_value(x + 1, 500) from c where x < :n) select x from c)"_s,
            {{u":n"_s, upTo}}};
}

TEST_F(QueryFixture, LongSearchShowsProgressCancelKeepsTheRowsAndAFinishedOneReplacesThem)
{
    TestWindow w(ctx, &searches);
    w.show();
    DataGrid *grid = w.grid();
    const QList<int> before = goodsIds(w);
    ASSERT_EQ(before.size(), 6);
    const QString count = grid->footerText(u"goodsid"_s);
    const QString sum = grid->footerText(u"amount"_s);

    // Watches for the progress window and, when asked to, presses its "取消".
    bool cancel = true;
    int seen = 0;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *progress = w.findChild<QProgressDialog *>(u"queryProgress"_s);
        if (!progress || !progress->isVisible())
            return;
        ++seen;
        if (cancel)
            for (QPushButton *b : progress->findChildren<QPushButton *>())
                if (b->text() == u"取消"_s)
                    b->click();
    });
    watch.start();

    EXPECT_FALSE(w.showStatement(Counting(4000000000)));
    EXPECT_GT(seen, 0);
    EXPECT_EQ(goodsIds(w), before);
    EXPECT_EQ(grid->footerText(u"goodsid"_s), count);
    EXPECT_EQ(grid->footerText(u"amount"_s), sum);
    // The previous statement is still the grid's: a sort orders its rows.
    grid->sortBy(u"amount"_s, Qt::DescendingOrder);
    EXPECT_EQ(grid->value(0, u"goodsid"_s).toInt(), 13);
    EXPECT_EQ(grid->footerText(u"goodsid"_s), count);
    grid->sortBy(QString(), Qt::AscendingOrder);

    cancel = false;
    seen = 0;
    EXPECT_TRUE(w.showStatement(SlowCounting(3000)));
    EXPECT_GT(seen, 0);
    EXPECT_EQ(grid->footerText(u"goodsid"_s), u"记录:3000"_s);
    EXPECT_EQ(grid->value(0, u"goodsid"_s).toLongLong(), 1);
    EXPECT_EQ(grid->value(300, u"goodsid"_s).toLongLong(), 301);
    EXPECT_TRUE(prompt->done());
}

// A sort that fails leaves the rows in the order they claim and tells the cashier once; a
// search that fails in the worker empties the grid with one message.
TEST_F(QueryFixture, RowsThatStopEarlySaySo)
{
    TestWindow w(ctx, &searches);
    w.show();
    ctx.db().exec(u"create table t_many(goodsid integer, amount real)"_s);
    ctx.db().exec(u"insert into t_many with recursive n(i) as (select 1 union all "
                  "select i + 1 from n where i < 600) select i, 1 from n"_s);
    // Every line past the 400th fails while it is read (an integer overflow in SQLite).
    const SqlStatement failing{u"select goodsid, case when goodsid > 400 then "
                               "abs(-9223372036854775807 - 1) else amount end as amount "
                               "from t_many"_s,
                               {}};
    const SqlStatement totals{u"select goodsid, amount from t_many"_s, {}};
    ASSERT_TRUE(w.showStatement(failing, totals));
    DataGrid *grid = w.grid();
    prompt->expect(
        test::ScriptedPrompt::Kind::Error,
        u"提示"_s,
        u"列表没有读完，显示的只是前面的部分，合计仍是全部的。请重新查询，如果仍然失败，请联系技术支持。"_s);
    GridModel *model = grid->model();
    while (model->canFetchMore({}))
        model->fetchMore({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt->done());
    EXPECT_EQ(model->rowCount({}), 400); // the footer still counts all 600
}

// "导出" reads the rows again in the grid's worker thread: a read that fails there reaches the
// window as one plain message (the technical text goes to the log) and leaves no file; the grid
// keeps its rows.
TEST_F(QueryFixture, ExportThatFailsWhileReadingSaysSoOnceAndWritesNothing)
{
    TestWindow w(ctx, &searches);
    w.show();
    ctx.db().exec(u"create table t_many(goodsid integer, amount real)"_s);
    ctx.db().exec(u"insert into t_many with recursive n(i) as (select 1 union all "
                  "select i + 1 from n where i < 6000) select i, 1 from n"_s);
    // Every line past the 5,000th fails while it is read (an integer overflow in SQLite).
    const SqlStatement failing{u"select goodsid, case when goodsid > 5000 then "
                               "abs(-9223372036854775807 - 1) else amount end as amount "
                               "from t_many"_s,
                               {}};
    ASSERT_TRUE(
        w.showStatement(failing, SqlStatement{u"select goodsid, amount from t_many"_s, {}}));
    const int fetched = w.grid()->model()->fetchedRows();

    QTemporaryDir dir;
    const QString path = dir.filePath(u"明细.xlsx"_s);
    files->answer(path);
    prompt->expect(test::ScriptedPrompt::Kind::Error,
                   u"温馨提示"_s,
                   u"导出失败：读取数据时出错，请重新查询后再试"_s);
    QTest::mouseClick(find<QToolButton>(w, u"btn14"_s), Qt::LeftButton);
    EXPECT_TRUE(prompt->done());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(w.grid()->model()->fetchedRows(), fetched);
    EXPECT_EQ(w.grid()->footerText(u"goodsid"_s), u"记录:6000"_s);
}

TEST_F(QueryFixture, FailedSortKeepsTheRowsAndSaysSo)
{
    TestWindow w(ctx, &searches);
    w.show();
    DataGrid *grid = w.grid();
    QList<int> shown;
    for (int row = 0; row < grid->rowCount(); ++row)
        shown << grid->value(row, u"goodsid"_s).toInt();
    ASSERT_EQ(shown.size(), 6);
    const QString sum = grid->footerText(u"amount"_s);

    ctx.db().exec(u"drop view t_detail"_s); // the statement's view is gone from the file
    prompt->expect(
        test::ScriptedPrompt::Kind::Error,
        u"提示"_s,
        u"排序没有完成，列表仍按原来的顺序显示。请重试，如果仍然失败，请联系技术支持。"_s);
    grid->sortBy(u"amount"_s, Qt::DescendingOrder);
    EXPECT_TRUE(prompt->done());
    QList<int> after;
    for (int row = 0; row < grid->rowCount(); ++row)
        after << grid->value(row, u"goodsid"_s).toInt();
    EXPECT_EQ(after, shown);
    EXPECT_EQ(grid->footerText(u"amount"_s), sum);
    EXPECT_EQ(grid->view()->horizontalHeader()->sortIndicatorSection(), -1);

    prompt->expect(test::ScriptedPrompt::Kind::Error, u"提示"_s, kFailureText);
    w.search();
    EXPECT_TRUE(prompt->done());
    EXPECT_EQ(grid->rowCount(), 0);
}

// Puts a directory of stand-in programs first on PATH for one test.
struct PathScope
{
    QByteArray old = qgetenv("PATH");
    explicit PathScope(const QString &dir)
    {
        qputenv("PATH", dir.toLocal8Bit());
    }
    ~PathScope()
    {
        qputenv("PATH", old);
    }
};

TEST_F(QueryFixture, CalculatorStartsTheFirstOneFound)
{
    TestWindow w(ctx, &searches);
    w.show();
    const QString bin = home.file(u"bin"_s);
    QDir().mkpath(bin);
    {
        PathScope path(bin);
        prompt->expect(
            test::ScriptedPrompt::Kind::Info,
            u"提示"_s,
            u"没有找到计算器程序,请先安装一个计算器(如 gnome-calculator 或 galculator)"_s);
        QTest::mouseClick(find<QToolButton>(w, u"btn12"_s), Qt::LeftButton);
        EXPECT_TRUE(prompt->done());
    }
    const QString started = home.file(u"started"_s);
    for (const QString &name : {u"galculator"_s, u"qalculate-gtk"_s}) {
        QFile script(bin + u'/' + name);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho " + name.toUtf8() + " > '" + started.toLocal8Bit() + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    PathScope path(bin);
    QTest::mouseClick(find<QToolButton>(w, u"btn12"_s), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QFile::exists(started);
        },
        5000));
    EXPECT_EQ(test::ReadAll(started).trimmed(), QByteArray("galculator"));
}

} // namespace

// Receives the pages the help button asks the desktop to open.
class HelpCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url)
    {
        urls << url;
    }
};

TEST_F(QueryFixture, HelpOpensThePageOfTheWindow)
{
    HelpCatcher catcher;
    QDesktopServices::setUrlHandler(u"file"_s, &catcher, "open");
    TestWindow w(ctx, &searches);
    w.show();
    prompt->expect(
        test::ScriptedPrompt::Kind::Info, u"提示"_s, u"没有找到帮助文件 help/测试明细.html"_s);
    QTest::mouseClick(find<QToolButton>(w, u"btn10"_s), Qt::LeftButton);
    EXPECT_TRUE(prompt->done());
    EXPECT_TRUE(catcher.urls.isEmpty());

    QDir().mkpath(home.file(u"help"_s));
    QFile page(home.file(u"help/测试明细.html"_s));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    QTest::mouseClick(find<QToolButton>(w, u"btn10"_s), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(u"file"_s);
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.at(0).toLocalFile(), QFileInfo(page).absoluteFilePath());
}

#include "test_querywindow.moc"
