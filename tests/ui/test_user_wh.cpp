/*
 * Tests the staff editor `Tt_user_wh` in mode 1, adding, and mode 2, editing, one user given by
 * id. The tests check the stored fields, which boxes are cleared after an add, the duplicate-name
 * rule, the validation messages together with the box that gets focus, and the Enter key order.
 * The department box is filled only through a picker that the window opens by the registered name
 * "Tt_flwh". `FakeDepartmentPicker` stands in for that picker.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "test_user_fixture.h"
#include "ui/admin/f_user_wh.h"
#include "ui/widgets/pickers.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

using Kind = test::ScriptedPrompt::Kind;

struct UserEditor : test::UserWindowFixture
{
    std::unique_ptr<Tt_user_wh> window;

    // `userId` is used by mode 2. The adding tests leave it at 0.
    Tt_user_wh &open(int mode, qint64 userId = 0)
    {
        window = std::make_unique<Tt_user_wh>(ctx, mode, userId, nullptr);
        window->show();
        return *window;
    }
    QLineEdit *edit(const QString &name)
    {
        auto *w = window->findChild<QLineEdit *>(name);
        if (!w)
            ADD_FAILURE() << "no box " << name.toStdString();
        return w;
    }
    void save()
    {
        window->findChild<QPushButton *>(u"btnSave"_s)->click();
    }
    void fill(const QString &name, const QString &dept, const QString &number)
    {
        edit(u"edtName"_s)->setText(name);
        edit(u"edtDept"_s)->setText(dept);
        edit(u"edtNumber"_s)->setText(number);
    }
};

TEST_F(UserEditor, AddingKeepsNumberDepartmentAndRemarkForTheNextUser)
{
    Tt_user_wh &w = open(1);
    EXPECT_EQ(w.windowTitle(), u"新增"_s);
    EXPECT_EQ(w.helpBox(), u"用户维护"_s);
    EXPECT_EQ(w.findChild<QLabel *>(u"lblNotice"_s)->text(), u"注意:新增用户默认密码是：“888”"_s);

    fill(u"赵六"_s, u"前台"_s, u"60"_s);
    w.findChild<QComboBox *>(u"cbbSex"_s)->setCurrentText(u"女"_s);
    edit(u"edtAge"_s)->setText(u"28"_s);
    edit(u"edtIdCard"_s)->setText(u"110101199801010000"_s);
    edit(u"edtPosition"_s)->setText(u"店长"_s);
    edit(u"edtWage"_s)->setText(u"3500.5"_s);
    edit(u"edtAllowance"_s)->setText(u"200"_s);
    edit(u"edtRemark"_s)->setText(u"50% 提成 'A'"_s);
    w.findChild<QDateEdit *>(u"dtpBirth"_s)->setDate(QDate(1998, 1, 1));
    prompt->expect(Kind::Info, u"提示"_s, u"操作成功"_s);
    save();
    EXPECT_TRUE(w.saved());

    // The new user is stored with id 5, the next id after the fixture's 4. The start date defaults
    // to the fixture clock's day, 2026-03-09.
    const std::optional<UserRecord> stored = LoadUser(ctx.db(), 5);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->fields.name, u"赵六"_s);
    EXPECT_EQ(stored->fields.sex, u"女"_s);
    EXPECT_EQ(stored->fields.age, 28);
    EXPECT_EQ(stored->fields.birthDate, QDate(1998, 1, 1));
    EXPECT_EQ(stored->fields.startDate, QDate(2026, 3, 9));
    EXPECT_DOUBLE_EQ(stored->fields.wage, 3500.5);
    EXPECT_EQ(stored->fields.remark, u"50% 提成 'A'"_s);

    // Cleared for the next user; number, department and remark stay.
    EXPECT_TRUE(edit(u"edtName"_s)->text().isEmpty());
    EXPECT_TRUE(edit(u"edtIdCard"_s)->text().isEmpty());
    EXPECT_TRUE(edit(u"edtPosition"_s)->text().isEmpty());
    EXPECT_EQ(w.findChild<QComboBox *>(u"cbbSex"_s)->currentIndex(), -1);
    // Age, wage and allowance are reset to "0" rather than emptied, and the sex box loses its
    // selection (index -1).
    EXPECT_EQ(edit(u"edtAge"_s)->text(), u"0"_s);
    EXPECT_EQ(edit(u"edtWage"_s)->text(), u"0"_s);
    EXPECT_EQ(edit(u"edtAllowance"_s)->text(), u"0"_s);
    EXPECT_EQ(edit(u"edtNumber"_s)->text(), u"60"_s);
    EXPECT_EQ(edit(u"edtDept"_s)->text(), u"前台"_s);
    EXPECT_EQ(edit(u"edtRemark"_s)->text(), u"50% 提成 'A'"_s);
    EXPECT_EQ(w.focusWidget(), edit(u"edtName"_s));

    // The same number again is fine; the same name is not.
    edit(u"edtName"_s)->setText(u"孙七"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"操作成功"_s);
    save();
    // 张三 already exists, so this save is refused. The position box is empty afterwards, and the
    // count shows that no row was added.
    edit(u"edtName"_s)->setText(u"张三"_s);
    edit(u"edtPosition"_s)->setText(u"学徒"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"\"张三\"已经存在,请重新输入"_s);
    save();
    EXPECT_TRUE(edit(u"edtPosition"_s)->text().isEmpty());
    // Two rows share number "60" (赵六 and 孙七), while 张三 stays unique.
    EXPECT_EQ(count(u"select count(*) from t_user_info where userbh='60'"_s), 2);
    EXPECT_EQ(count(u"select count(*) from t_user_info where name='张三'"_s), 1);
}

TEST_F(UserEditor, RefusalsFocusTheBoxAndSaveNothing)
{
    Tt_user_wh &w = open(1);
    // Each case breaks exactly one box. `fill` and the three setters rewrite every box on each
    // pass, so earlier cases do not carry over.
    const struct
    {
        QString name, dept, number, age, wage, allowance;
        QString message;
        QString focus;
    } cases[] = {
        {{}, u"前台"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"请输入员工姓名"_s, u"edtName"_s},
        {u"甲"_s, {}, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"请输入员工部门"_s, u"edtDept"_s},
        {u"甲"_s, u"前台"_s, u" "_s, u"0"_s, u"0"_s, u"0"_s, u"请输入员工编号"_s, u"edtNumber"_s},
        {u"甲"_s,
         u"前台"_s,
         u"1"_s,
         u"二十"_s,
         u"0"_s,
         u"0"_s,
         u"年龄请输入0到150之间的整数"_s,
         u"edtAge"_s},
        {u"甲"_s,
         u"前台"_s,
         u"1"_s,
         u"0"_s,
         u"1,000"_s,
         u"0"_s,
         u"基本工资请输入不小于0的数字"_s,
         u"edtWage"_s},
        {u"甲"_s,
         u"前台"_s,
         u"1"_s,
         u"0"_s,
         u"0"_s,
         u"-5"_s,
         u"津贴请输入不小于0的数字"_s,
         u"edtAllowance"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        fill(c.name, c.dept, c.number);
        edit(u"edtAge"_s)->setText(c.age);
        edit(u"edtWage"_s)->setText(c.wage);
        edit(u"edtAllowance"_s)->setText(c.allowance);
        prompt->expect(Kind::Info, u"提示"_s, c.message);
        save();
        EXPECT_EQ(w.focusWidget(), edit(c.focus));
    }
    EXPECT_FALSE(w.saved());
    // The count covers the fixture's three users plus the administrator, so all four refusals left
    // the table unchanged.
    EXPECT_EQ(count(u"select count(*) from t_user_info"_s), 4);
}

TEST_F(UserEditor, EditingShowsTheRowAndSavesItWithoutTheDuplicateTest)
{
    Query(ctx.db(),
          u"update t_user_info set jbgz=1234.5, jt=0.1, sex='男', age=30, "
          "csrq='1996-05-04 00:00:00', sgrq=null where userid=2"_s)
        .exec();
    Tt_user_wh &w = open(2, 2);
    EXPECT_EQ(w.windowTitle(), u"修改"_s);
    EXPECT_EQ(edit(u"edtName"_s)->text(), u"张三"_s);
    EXPECT_EQ(edit(u"edtDept"_s)->text(), u"美发部"_s);
    EXPECT_EQ(edit(u"edtNumber"_s)->text(), u"20"_s);
    // Money is shown with two decimals: 1234.5 becomes "1234.50" and 0.1 becomes "0.10".
    EXPECT_EQ(edit(u"edtWage"_s)->text(), u"1234.50"_s);
    EXPECT_EQ(edit(u"edtAllowance"_s)->text(), u"0.10"_s);
    EXPECT_EQ(w.findChild<QComboBox *>(u"cbbSex"_s)->currentText(), u"男"_s);
    EXPECT_EQ(w.findChild<QDateEdit *>(u"dtpBirth"_s)->date(), QDate(1996, 5, 4));
    // A null start date is shown as the clock's day.
    EXPECT_EQ(w.findChild<QDateEdit *>(u"dtpStart"_s)->date(), QDate(2026, 3, 9));

    edit(u"edtName"_s)->setText(u"李四"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"操作成功"_s);
    save();
    // In edit mode the duplicate-name test is skipped, so two users now share the name 李四.
    EXPECT_EQ(count(u"select count(*) from t_user_info where name='李四'"_s), 2);
    EXPECT_EQ(edit(u"edtName"_s)->text(), u"李四"_s); // nothing is cleared when editing
}

// A department picker stand-in that hands back one name.
class FakeDepartmentPicker : public QDialog, public CategoryPicker
{
public:
    FakeDepartmentPicker(std::optional<QString> choice, QWidget *parent)
        : QDialog(parent)
        , m_choice(std::move(choice))
    {}
    // The picker returns at once without showing anything: Accepted when a choice was given,
    // Rejected when it was not.
    int exec() override
    {
        return m_choice ? Accepted : Rejected;
    }
    std::optional<QString> pickedCategory() const override
    {
        return m_choice;
    }

private:
    std::optional<QString> m_choice;
};

TEST_F(UserEditor, EnterWalksTheBoxesAndOpensTheDepartmentPickerOnAnEmptyBox)
{
    QList<int> modes;
    std::optional<QString> choice = u"烫染组"_s;
    // The factory records the mode it is opened with and copies the current `choice` into each new
    // picker, so the later `reset` affects only pickers opened after it.
    ctx.windows().add(u"Tt_flwh"_s,
                      [&](AppContext &, const WindowOpening &opening, QWidget *parent) {
                          const int mode = opening.mode;
                          modes << mode;
                          return std::unique_ptr<QDialog>(new FakeDepartmentPicker(choice, parent));
                      });
    Tt_user_wh &w = open(1);
    EXPECT_EQ(w.focusWidget(), edit(u"edtName"_s));
    edit(u"edtName"_s)->setText(u"周八"_s);
    QTest::keyClick(edit(u"edtName"_s), Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), edit(u"edtDept"_s));
    // Typing does not fill the department; Enter on the empty box picks one.
    QTest::keyClicks(edit(u"edtDept"_s), u"abc"_s);
    // The department box ignores typed keys, and only the picker fills it.
    EXPECT_TRUE(edit(u"edtDept"_s)->text().isEmpty());
    QTest::keyClick(edit(u"edtDept"_s), Qt::Key_Return);
    // Enter on the empty box opens the picker once, in mode 1. The chosen name fills the box and
    // focus moves on to the sex box.
    EXPECT_EQ(modes, QList<int>{1});
    EXPECT_EQ(edit(u"edtDept"_s)->text(), u"烫染组"_s);
    EXPECT_EQ(w.focusWidget(), w.findChild<QComboBox *>(u"cbbSex"_s));

    // On a filled box Enter just moves on.
    edit(u"edtDept"_s)->setFocus();
    QTest::keyClick(edit(u"edtDept"_s), Qt::Key_Return);
    // Enter on the filled box moves on without opening the picker.
    EXPECT_EQ(modes.size(), 1);
    // A picker closed without a choice leaves the box as it is.
    choice.reset();
    w.findChild<QToolButton *>(u"btnDept"_s)->click();
    EXPECT_EQ(edit(u"edtDept"_s)->text(), u"烫染组"_s);

    // The remaining boxes in order, then "保存".
    const QStringList order = {u"cbbSex"_s,
                               u"edtAge"_s,
                               u"edtIdCard"_s,
                               u"dtpBirth"_s,
                               u"edtPosition"_s,
                               u"edtNumber"_s,
                               u"edtWage"_s,
                               u"edtAllowance"_s,
                               u"edtRemark"_s,
                               u"dtpStart"_s,
                               u"btnSave"_s};
    w.findChild<QWidget *>(order.first())->setFocus();
    // Each Return moves focus to the next name in `order`, ending on the save button.
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(w.focusWidget(), Qt::Key_Return);
        EXPECT_EQ(w.focusWidget()->objectName(), order.at(i));
    }
}

} // namespace
