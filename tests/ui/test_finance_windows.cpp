/*
 * GUI tests that drive the finance and customer windows by keyboard and mouse against a test
 * database, then check the rows the windows wrote. The shared fixture logs in user 1 and registers
 * the chooser windows by name, so a chooser box can open them and a test can answer them by the
 * same name. It also seeds one customer and the cash account. Every message box is scripted:
 * `prompt->expect` must be called before the action that shows it. `CustomerWindows` reuses the
 * same fixture under its own suite name.
 */
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "clicks.h"
#include "core/catalogue/customers.h"
#include "core/finance/accounts.h"
#include "core/finance/movements.h"
#include "modal.h"
#include "ui/admin/f_user_info.h"
#include "ui/catalogue/f_company_info.h"
#include "ui/catalogue/f_company_wh.h"
#include "ui/context/windowregistry.h"
#include "ui/finance/f_moneyeditor.h"
#include "ui/finance/f_qxjb.h"
#include "ui/finance/f_sz_detail.h"
#include "ui/finance/f_yh_detail.h"
#include "ui/widgets/categorypanel.h"
#include "ui/widgets/categorytree.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/listtools.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

struct FinanceWindows : test::WindowFixture
{
    // A fixed clock keeps "today" stable, both for the bills seeded that morning and for the
    // overview's listing of today's movements.
    FinanceWindows()
        : WindowFixture(QDateTime(QDate(2026, 5, 1), QTime(9, 0)))
    {}
    void SetUp() override
    {
        ctx.session().userId = 1;
        ctx.session().userName = u"系统管理员"_s;
        // `ChooseFirstRowOfNextChooser` later waits for these names, so each one must match the
        // object name of the chooser that opens.
        RegisterWindow<Tt_company_info>(ctx.windows(), u"Tt_company_info"_s);
        RegisterWindow<Tt_yh_detail>(ctx.windows(), u"Tt_yh_detail"_s);
        RegisterWindow<Tt_user_info>(ctx.windows(), u"Tt_user_info"_s);
        RegisterWindow<Tt_sz_detail>(ctx.windows(), u"Tt_sz_detail"_s);
        // Customer 张记 (id 1) starts owing nothing (`amountyf` 0), so a borrowing of 500 later
        // shows as exactly 500.
        Query(ctx.db(),
              u"insert into t_company_info(companyid, companyinfo, pym, khmc, amountyf, yfyjs) "
              "values(1, '张记', 'ZJ', '全部', 0, 0)"_s)
            .exec();
        // The cash account starts at 100. Borrowing 500 then gives 600, and the handover's net 400
        // gives 500.
        Accounts::Add(ctx.db(), ctx.session(), ctx.clock(), {u"现金"_s, u"100"_s, {}});
    }
    // Uses `EXPECT_NE` rather than `ASSERT_NE`, because gtest's fatal assertions only compile in
    // functions returning void. A missing widget is reported by name and then returned as null.
    template <typename T = QLineEdit> static T *child(QWidget &w, const QString &name)
    {
        auto *c = w.findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    // Answers the next chooser by pressing Enter on its grid's first row.
    static void ChooseFirstRowOfNextChooser(const QString &objectName)
    {
        // The handler runs once the modal dialog with this object name appears, and it is only
        // armed for that next dialog. It must therefore be set up before the key press that opens
        // the chooser.
        test::AnswerNextModal<QDialog>(
            [](QDialog *chooser) {
                auto *grid = chooser->findChild<DataGrid *>(u"grid"_s);
                // The user chooser names its grid `usersGrid`, not `grid`.
                if (!grid)
                    grid = chooser->findChild<DataGrid *>(u"usersGrid"_s);
                // A failed `ASSERT` here returns from the lambda only, leaving the chooser
                // unanswered.
                ASSERT_NE(grid, nullptr);
                ASSERT_GT(grid->rowCount(), 0);
                grid->setCurrentRow(0);
                QTest::keyClick(grid->view(), Qt::Key_Return);
            },
            objectName);
    }
    // Money columns are compared as doubles, so `real` lets a test write 600 instead of a
    // formatted string.
    double real(const QString &sql)
    {
        return ctx.db().scalar(sql).toDouble();
    }
};

// Walks the borrowing editor through the keyboard alone: each choice or Enter moves the focus to
// the next box, and the save button is pressed with Space.
TEST_F(FinanceWindows, BorrowingByKeyboardThroughTheThreeChoosers)
{
    Tt_dwjr editor(ctx);
    editor.show();
    QLineEdit *counterparty = child(editor, u"cxtxtdt1"_s);
    ASSERT_EQ(editor.focusWidget(), counterparty);

    // Nothing can be typed into a chooser box; Enter on it empty opens its chooser.
    QTest::keyClicks(counterparty, u"abc"_s);
    // The typed "abc" is dropped, so the box stays empty and Enter opens the chooser rather than
    // searching.
    EXPECT_TRUE(counterparty->text().isEmpty());
    ChooseFirstRowOfNextChooser(u"Tt_company_info"_s);
    QTest::keyClick(counterparty, Qt::Key_Return);
    EXPECT_EQ(counterparty->text(), u"张记"_s);

    QLineEdit *account = child(editor, u"cxtxtdt5"_s);
    ASSERT_EQ(editor.focusWidget(), account);
    ChooseFirstRowOfNextChooser(u"Tt_yh_detail"_s);
    QTest::keyClick(account, Qt::Key_Return);
    EXPECT_EQ(account->text(), u"现金"_s);

    QLineEdit *amount = child(editor, u"cxclcdt3"_s);
    ASSERT_EQ(editor.focusWidget(), amount);
    QTest::keyClicks(amount, u"500"_s);
    // Enter on the amount moves on to the handler box instead of saving.
    QTest::keyClick(amount, Qt::Key_Return);
    QLineEdit *handler = child(editor, u"cxtxtdt2"_s);
    ASSERT_EQ(editor.focusWidget(), handler);
    ChooseFirstRowOfNextChooser(u"Tt_user_info"_s);
    QTest::keyClick(handler, Qt::Key_Return);
    EXPECT_EQ(handler->text(), u"系统管理员"_s);

    QLineEdit *remark = child(editor, u"cxtxtdt3"_s);
    ASSERT_EQ(editor.focusWidget(), remark);
    remark->insert(u"周转"_s);
    QTest::keyClick(remark, Qt::Key_Return);
    auto *save = child<QPushButton>(editor, u"btnSave"_s);
    ASSERT_EQ(editor.focusWidget(), save);
    prompt->expect(Kind::Info, u"提示"_s, u"操作成功"_s);
    // Space clicks the focused button, so the whole entry needs no mouse.
    QTest::keyClick(save, Qt::Key_Space);
    EXPECT_EQ(editor.result(), QDialog::Accepted);

    // 100 in the account plus the 500 borrowed. The customer's payable becomes 500, and the
    // movement's item and remark join as 账户借入 + 周转.
    EXPECT_EQ(real(u"select amount from t_yh_detail where yhname='现金'"_s), 600);
    EXPECT_EQ(real(u"select amountyf from t_company_info where companyid=1"_s), 500);
    EXPECT_EQ(ctx.db().scalar(u"select szxm || bz from t_sz_detail"_s), u"账户借入周转"_s);
}

// Radio buttons rewrite the labels. Saving with no counterparty stops at the first check, keeps
// the dialog open and writes no `t_js_detail` row.
TEST_F(FinanceWindows, RadioButtonsRelabelAndARefusalKeepsTheEntries)
{
    Tt_dwjc editor(ctx);
    editor.show();
    auto *accountLabel = child<QLabel>(editor, u"cxlbl5"_s);
    EXPECT_EQ(accountLabel->text(), u"支出账户"_s);
    // rb2 turns "借出" into "收回" in both the account and the amount labels; rb1 turns it back.
    child<QRadioButton>(editor, u"rb2"_s)->click();
    EXPECT_EQ(accountLabel->text(), u"收回账户"_s);
    EXPECT_EQ(child<QLabel>(editor, u"cxlbl3"_s)->text(), u"收回金额"_s);
    child<QRadioButton>(editor, u"rb1"_s)->click();
    EXPECT_EQ(accountLabel->text(), u"借出账户"_s);

    // Validation in order: the counterparty first, focus on the box named.
    prompt->expect(Kind::Info, u"提示"_s, u"请选择有效【对方单位】"_s);
    child<QPushButton>(editor, u"btnSave"_s)->click();
    EXPECT_EQ(editor.focusWidget(), child(editor, u"cxtxtdt1"_s));
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(ctx.db().scalar(u"select count(*) from t_js_detail"_s), 0);
}

TEST_F(FinanceWindows, HandoverSettlesTheCashBox)
{
    // The previous balance of 200 is what the box held before these bills.
    Query(ctx.db(), u"update t_jbsz set QIANXIANGYUE=200"_s).exec();
    // Takings are 400 − 50 = 350, so the box holds 200 + 350 = 550 and the last bill number is 8.
    Query(ctx.db(),
          u"insert into t_bill_header(bseqid, ywlx, xjje, ssje, kdsl, fsrq) values "
          "(7, '零售出库', 400, 400, 1, '2026-05-01 08:00:00'), "
          "(8, '零售退回', -50, -50, 1, '2026-05-01 08:30:00')"_s)
        .exec();
    Tt_qxjb box(ctx);
    box.show();
    EXPECT_EQ(child(box, u"edBox"_s)->text(), u"550.00"_s);
    EXPECT_EQ(child(box, u"edTakings"_s)->text(), u"350.00"_s);
    EXPECT_EQ(child(box, u"edPrevious"_s)->text(), u"200.00"_s);
    EXPECT_EQ(child(box, u"edLastBill"_s)->text(), u"8"_s);
    EXPECT_EQ(child(box, u"edBills"_s)->text(), u"2"_s);
    QLineEdit *out = child(box, u"edOut"_s);
    ASSERT_EQ(box.focusWidget(), out);
    // The amount out is prefilled with the whole box and selected, so typed digits replace it. The
    // balance starts at 550 − 550 = 0.
    EXPECT_EQ(out->selectedText(), u"550.00"_s);
    EXPECT_EQ(child(box, u"edBalance"_s)->text(), u"0.00"_s);

    QTest::keyClicks(out, u"500"_s);
    QTest::keyClick(out, Qt::Key_Return);
    QLineEdit *in = child(box, u"edIn"_s);
    QTest::keyClicks(in, u"100"_s);
    // 550 − 500 + 100 = 150.
    EXPECT_EQ(child(box, u"edBalance"_s)->text(), u"150.00"_s);
    // An emptied box counts as 0.
    in->clear();
    child<QCheckBox>(box, u"chkBook"_s)->setChecked(true);
    QTest::keyClicks(in, u"100"_s);

    prompt->expect(Kind::Info, u"提示"_s, u"结算成功"_s);
    // F2 settles. The net out of 500 − 100 = 400 is stored as −400, 150 is carried as the new
    // previous balance, and both bills are marked as settled.
    QTest::keyClick(&box, Qt::Key_F2);
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_EQ(real(u"select amountck from t_qxjb"_s), -400);
    EXPECT_EQ(real(u"select QIANXIANGYUE from t_jbsz"_s), 150);
    EXPECT_EQ(real(u"select count(*) from t_bill_header where qxjb = FALSE"_s), 0);
    EXPECT_EQ(real(u"select amount from t_yh_detail where yhname='现金'"_s), 500);
}

TEST_F(FinanceWindows, OverviewShowsTodayGroupedWithSums)
{
    // Posts through the core function, bypassing the editors, so only the overview's listing and
    // grouping are under test.
    const auto post = [&](MovementKind kind, const QString &amount) {
        MovementInput in{kind, u"张记"_s, u"系统管理员"_s, u"现金"_s, amount, {}, {}};
        PostMovement(ctx.db(), ctx.session(), ctx.clock(), in);
    };
    post(MovementKind::Borrow, u"500"_s);
    post(MovementKind::Repay, u"200"_s);
    post(MovementKind::OtherIncome, u"30"_s);
    // Moves the clock back one day for one posting, then forward again, so that movement falls
    // outside today's listing.
    clock->advance(-86400);
    post(MovementKind::OtherExpense, u"9"_s); // yesterday: not listed
    clock->advance(86400);

    Tt_sz_detail overview(ctx, 1);
    overview.show();
    DataGrid *grid = overview.grid();
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->footerText(u"szxm"_s), u"记录:3"_s);
    // Income 500 borrowed + 30 other income = 530, and expense is the 200 repaid.
    EXPECT_EQ(grid->footerText(u"sr"_s), u"530.00"_s);
    EXPECT_EQ(grid->footerText(u"zc"_s), u"200.00"_s);
    // Display lines: one header and one footer per category around its rows.
    QAbstractItemModel *model = grid->view()->model();
    QStringList headers;
    int incomeHeader = -1;
    for (int line = 0; line < model->rowCount(); ++line) {
        const QString first = model->index(line, 0).data().toString();
        if (!first.startsWith(u"收支类别: "_s))
            continue;
        headers << first;
        if (first.endsWith(u"收入"_s))
            incomeHeader = line;
    }
    // Sorted so the check does not depend on which category's group comes first.
    headers.sort();
    EXPECT_EQ(headers, (QStringList{u"收支类别: 支出"_s, u"收支类别: 收入"_s}));
    // 3 rows plus a header and a footer for each of the 2 categories.
    EXPECT_EQ(model->rowCount(), 3 + 2 * 2);
    // The income group's footer (after its two rows) sums its own rows only.
    ASSERT_GE(incomeHeader, 0);
    // Column positions are fixed by the overview's layout; the header check below confirms that 6
    // is 收入.
    const int srColumn = 6;
    const int zcColumn = 8;
    EXPECT_EQ(model->headerData(srColumn, Qt::Horizontal).toString(), u"收入"_s);
    // Header at `incomeHeader`, its two rows at +1 and +2, and its footer at +3.
    EXPECT_EQ(model->index(incomeHeader + 3, srColumn).data().toString(), u"530.00"_s);
    EXPECT_EQ(model->index(incomeHeader + 3, zcColumn).data().toString(), u"0.00"_s);
}

TEST_F(FinanceWindows, AccountListGuardsTheCashAccountAndChoosesWithoutTheRight)
{
    Accounts::Add(ctx.db(), ctx.session(), ctx.clock(), {u"工行"_s, u"0"_s, {}});
    {
        // Mode 1 is the managing list: add is shown and pick is hidden. Row 0 is the cash account,
        // which refuses deletion before any question is asked.
        Tt_yh_detail list(ctx, 1);
        list.show();
        EXPECT_TRUE(child<QPushButton>(list, u"btnAdd"_s)->isVisible());
        EXPECT_FALSE(child<QPushButton>(list, u"btnPick"_s)->isVisible());
        list.grid()->setCurrentRow(0);
        prompt->expect(Kind::Info, u"提示"_s, u"\"现金\"账户不能删除"_s);
        child<QPushButton>(list, u"btnDelete"_s)->click();
        list.grid()->setCurrentRow(1);
        // Answered No, the account stays and the list keeps 2 rows; the next call answers with the
        // default and the row goes.
        prompt->expect(Kind::Question,
                       u"小提示"_s,
                       u"确定删除账户\"工行\"信息吗?"_s,
                       test::ScriptedPrompt::Answer::No);
        child<QPushButton>(list, u"btnDelete"_s)->click();
        EXPECT_EQ(list.grid()->rowCount(), 2);
        prompt->expect(Kind::Question, u"小提示"_s, u"确定删除账户\"工行\"信息吗?"_s);
        child<QPushButton>(list, u"btnDelete"_s)->click();
        EXPECT_EQ(list.grid()->rowCount(), 1);
    }
    // An operator without the right still chooses.
    Query(ctx.db(),
          u"insert into t_user_info(userid, userbh, name, bm) values(2, '2', '小李', '全部')"_s)
        .exec();
    ctx.session().userId = 2;
    ctx.session().userName = u"小李"_s;
    // User 2 has no rights row. Mode 14 opens the list as a chooser, where adding is hidden and
    // pick returns the current row's account.
    Tt_yh_detail chooser(ctx, 14);
    chooser.show();
    EXPECT_FALSE(child<QPushButton>(chooser, u"btnAdd"_s)->isVisible());
    EXPECT_TRUE(child<QPushButton>(chooser, u"btnPick"_s)->isVisible());
    child<QPushButton>(chooser, u"btnPick"_s)->click();
    EXPECT_EQ(chooser.pickedAccount(), u"现金"_s);
}

// Enter on the list neither activates the row nor moves off it. A double click activates it and
// tries to open the overview, which user 2 may not open.
TEST_F(FinanceWindows, EnterOnTheAccountListKeepsTheFocusWhileDoubleClickOpens)
{
    // An operator without the overview's right: opening it would show the refusal.
    Query(ctx.db(),
          u"insert into t_user_info(userid, userbh, name, bm) values(2, '2', '小李', '全部')"_s)
        .exec();
    ctx.session().userId = 2;
    Tt_yh_detail list(ctx, 1);
    list.show();
    list.grid()->setCurrentRow(0);
    QSignalSpy activated(list.grid(), &DataGrid::rowActivated);
    QTest::keyClick(list.grid()->view(), Qt::Key_Return);
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(list.grid()->currentRow(), 0);

    // Must be set before the double click, since opening the overview shows the refusal
    // synchronously.
    prompt->expect(Kind::Info, u"提示"_s, u"您没有[收支一览表]权限，请联系系统管理赋予权限"_s);
    const QModelIndex cell = list.grid()->view()->model()->index(0, 1);
    const QPoint at = list.grid()->view()->visualRect(cell).center();
    // The single click first makes the cell current, so the double click lands on row 0.
    QTest::mouseClick(list.grid()->view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.grid()->view()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(activated.count(), 1);
}

} // namespace

namespace {

// Runs the customer tests on the finance fixture, under a suite name of their own.
struct CustomerWindows : FinanceWindows
{};

TEST_F(CustomerWindows, EditorAddsCopiesAndRefusesADuplicateName)
{
    Tt_company_info list(ctx, Tt_company_info::Manage);
    list.show();
    ASSERT_EQ(list.grid()->rowCount(), 1);
    {
        // In New mode a duplicate name is refused and the entry is kept for correcting.
        Tt_company_wh editor(ctx, Tt_company_wh::New, &list);
        editor.show();
        QLineEdit *name = child(editor, u"edName"_s);
        ASSERT_EQ(editor.focusWidget(), name);
        name->insert(u"张记"_s);
        child(editor, u"edClass"_s)->setText(u"全部"_s);
        child(editor, u"edRemark"_s)->setText(u"老客户"_s);
        prompt->expect(Kind::Info, u"提示"_s, u"\"张记\"已经存在,请重新输入"_s);
        child<QPushButton>(editor, u"btnSave"_s)->click();
        EXPECT_EQ(name->text(), u"张记"_s);

        // After a successful save the editor clears the name and address for the next customer,
        // but keeps the category and the remark.
        name->setText(u"李记"_s);
        child(editor, u"edAddress"_s)->setText(u"文一路"_s);
        prompt->expect(Kind::Info, u"提示"_s, u"操作成功！"_s);
        child<QPushButton>(editor, u"btnSave"_s)->click();
        // Stays open for the next: the category and the remark are kept.
        EXPECT_TRUE(editor.isVisible());
        EXPECT_TRUE(name->text().isEmpty());
        EXPECT_TRUE(child(editor, u"edAddress"_s)->text().isEmpty());
        EXPECT_EQ(child(editor, u"edClass"_s)->text(), u"全部"_s);
        EXPECT_EQ(child(editor, u"edRemark"_s)->text(), u"老客户"_s);
    }
    // The list does not reload by itself after the nested editor saved; refresh shows 李记 and sets
    // row 0 for the copy.
    list.grid()->refresh();
    list.grid()->setCurrentRow(0);
    Tt_company_wh copy(ctx, Tt_company_wh::Copy, &list);
    // The copy is opened with the current row's id and loads its fields. Saving it unchanged adds
    // a second 张记 row, where a new entry with that name was refused.
    copy.setOpening(WindowOpening(Tt_company_wh::Copy).withId(list.currentValue(u"companyid"_s)));
    copy.show();
    EXPECT_EQ(child(copy, u"edName"_s)->text(), u"张记"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"操作成功！"_s);
    child<QPushButton>(copy, u"btnSave"_s)->click();
    EXPECT_EQ(copy.result(), QDialog::Accepted);
    EXPECT_EQ(ctx.db().scalar(u"select count(*) from t_company_info where companyinfo='张记'"_s),
              2);
}

TEST_F(CustomerWindows, PrintMenuOffersBothReports)
{
    Tt_company_info list(ctx, Tt_company_info::Manage);
    list.show();
    QStringList items;
    // Separators are skipped so only the design and print entries are compared, in menu order.
    for (QAction *a : list.tools()->printMenu()->actions())
        if (!a->isSeparator())
            items << a->text();
    EXPECT_EQ(items,
              (QStringList{u"<客户信息表>设计"_s,
                           u"<客户联系表>设计"_s,
                           u"<客户信息表>打印"_s,
                           u"<客户联系表>打印"_s}));
}

// "分类操作" shows and hides the category editing beside the tree; a category added there is in
// the tree at once (the window opens afresh) and a click on it lists its customers.
TEST_F(CustomerWindows, CategoryOperationsToggleTheEditingBesideTheTree)
{
    // 王记 belongs to category 同行, which is not in the tree until the test adds it.
    Query(ctx.db(),
          u"insert into t_company_info(companyid, companyinfo, pym, khmc) "
          "values(2, '王记', 'WJ', '同行')"_s)
        .exec();
    Tt_company_info list(ctx, Tt_company_info::Manage);
    list.show();
    auto *toggle = child<QPushButton>(list, u"btnClassOps"_s);
    EXPECT_EQ(toggle->text(), u"分类操作"_s);
    EXPECT_TRUE(list.categories()->isVisible());
    EXPECT_FALSE(list.categories()->editingShown());
    toggle->click();
    EXPECT_TRUE(list.categories()->editingShown());

    auto *add = child<QPushButton>(list, u"btnClassAdd"_s);
    // Clicked once before the fields are filled and once after. The second click adds the
    // category, refreshes the tree and hides the editing again.
    add->click();
    child(list, u"edt11"_s)->setText(u"同行"_s);
    child(list, u"edt17"_s)->setText(u"全部"_s);
    add->click();
    CategoryTree *tree = list.categories()->tree();
    ASSERT_NE(tree->findNode(u"同行"_s), nullptr);
    EXPECT_FALSE(list.categories()->editingShown());
    // Before any tree click the list shows both customers; clicking 同行 narrows it to 王记, and 全部
    // widens it again.
    EXPECT_EQ(list.grid()->rowCount(), 2);
    test::ClickItem(tree, tree->findNode(u"同行"_s));
    ASSERT_EQ(list.grid()->rowCount(), 1);
    EXPECT_EQ(list.grid()->currentValue(u"companyinfo"_s).toString(), u"王记"_s);
    test::ClickItem(tree, tree->findNode(u"全部"_s));
    EXPECT_EQ(list.grid()->rowCount(), 2);
}

// As a chooser the list keeps its editing, its categories and the contacts: a counterparty can be
// added or corrected without leaving the editor. "客户选择" is the chooser's alone.
TEST_F(CustomerWindows, TheChooserKeepsEverythingAndOnlyItOffersTheChoice)
{
    // The same checks run for the managing mode and both chooser modes. Only `btnPick` and the
    // title differ between them.
    for (int mode : {int(Tt_company_info::Manage),
                     int(Tt_company_info::FirstPicker),
                     int(Tt_company_info::LastPicker)}) {
        Tt_company_info list(ctx, mode);
        list.show();
        const bool chooser = mode != Tt_company_info::Manage;
        for (const QString &name : {u"btnAdd"_s,
                                    u"btnChange"_s,
                                    u"btnDelete"_s,
                                    u"btnCopy"_s,
                                    u"btnClassOps"_s,
                                    u"contactsGrid"_s,
                                    u"btnContactAdd"_s})
            EXPECT_TRUE(child<QWidget>(list, name)->isVisible())
                << mode << " " << name.toStdString();
        EXPECT_EQ(child<QWidget>(list, u"btnPick"_s)->isVisible(), chooser) << mode;
        if (chooser) {
            EXPECT_EQ(list.windowTitle(), u"客户选择"_s);
        }
    }
}

TEST_F(CustomerWindows, DeletingAsksAndTakesTheContacts)
{
    // One contact for customer 1 lets the test show that deleting the customer also empties
    // `t_company_fz`.
    Customers::AddContact(ctx.db(), 1, u"张记"_s, {});
    Tt_company_info list(ctx, Tt_company_info::Manage);
    list.show();
    EXPECT_EQ(child<QLabel>(list, u"lblContacts"_s)->text(), u"\"张记\"联系信息:"_s);
    EXPECT_EQ(list.contactsGrid()->rowCount(), 1);
    prompt->expect(Kind::Question, u"小提示"_s, u"确定删除\"张记\"信息吗?"_s);
    child<QPushButton>(list, u"btnDelete"_s)->click();
    EXPECT_EQ(list.grid()->rowCount(), 0);
    EXPECT_EQ(list.contactsGrid()->rowCount(), 0);
    EXPECT_EQ(ctx.db().scalar(u"select count(*) from t_company_fz"_s), 0);
}

} // namespace
