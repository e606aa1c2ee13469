/*
 * Tests the password-change window through a fixture that opens it, types into its three password
 * boxes and presses its save button. The single test walks the window from masked input and
 * Enter-driven focus through a wrong old password and a mismatched repeat to a successful change,
 * checked against the stored hash.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/admin/login.h"
#include "core/admin/password.h"
#include "test_user_fixture.h"
#include "ui/admin/f_mm.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

using Kind = test::ScriptedPrompt::Kind;

struct PasswordWindow : test::UserWindowFixture
{
    std::unique_ptr<Tt_mm> window;

    Tt_mm &open()
    {
        // Each call builds a fresh window, replacing any earlier one.
        window = std::make_unique<Tt_mm>(ctx, nullptr);
        window->show();
        return *window;
    }
    QLineEdit *edit(const QString &name)
    {
        return window->findChild<QLineEdit *>(name);
    }
    void type(const QString &oldPassword, const QString &first, const QString &second)
    {
        for (const auto &[box, text] : {std::pair{u"edtOld"_s, oldPassword},
                                        std::pair{u"edtNew"_s, first},
                                        std::pair{u"edtRepeat"_s, second}}) {
            // Cleared first because keyClicks appends to whatever text the box already holds.
            edit(box)->clear();
            QTest::keyClicks(edit(box), text);
        }
    }
    void save()
    {
        window->findChild<QPushButton *>(u"btnSave"_s)->click();
    }
};

TEST_F(PasswordWindow, ChecksTheOldPasswordAndTheRepeatThenStoresTheHash)
{
    Tt_mm &w = open();
    for (const QString &box : {u"edtOld"_s, u"edtNew"_s, u"edtRepeat"_s})
        EXPECT_EQ(edit(box)->echoMode(), QLineEdit::Password);

    // Enter moves from box to box and on to "保存".
    EXPECT_EQ(w.focusWidget(), edit(u"edtOld"_s));
    QTest::keyClick(edit(u"edtOld"_s), Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), edit(u"edtNew"_s));
    QTest::keyClick(edit(u"edtNew"_s), Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), edit(u"edtRepeat"_s));
    QTest::keyClick(edit(u"edtRepeat"_s), Qt::Key_Return);
    EXPECT_EQ(w.focusWidget()->objectName(), u"btnSave"_s);

    type(u"999"_s, u"abc"_s, u"abc"_s);
    // The expected prompt is queued before the click that raises it.
    prompt->expect(Kind::Info, u"提示"_s, u"原密码输入错误，请重新输入！"_s);
    save();
    EXPECT_EQ(w.focusWidget(), edit(u"edtOld"_s));

    type(u"888"_s, u"abc"_s, u"abd"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"两次密码输入不一致，请重新输入！"_s);
    save();
    EXPECT_EQ(w.focusWidget(), edit(u"edtNew"_s));
    // A failed repeat check leaves the old password valid.
    EXPECT_TRUE(Authenticate(ctx.db(), u"1"_s, kDefaultUserPassword));

    // Surrounding spaces on the old password and on the repeat are expected to be ignored, and the
    // quote and percent sign must be stored as typed.
    type(u" 888 "_s, u"ab'c%"_s, u"ab'c% "_s);
    prompt->expect(Kind::Info, u"提示"_s, u"密码更新成功，下次登录即时生效"_s);
    // Typed through the keyboard's Enter on "保存".
    edit(u"edtRepeat"_s)->setFocus();
    QTest::keyClick(edit(u"edtRepeat"_s), Qt::Key_Return);
    // Focus is now on the save button, so this Enter presses it.
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(prompt->done());
    EXPECT_FALSE(Authenticate(ctx.db(), u"1"_s, kDefaultUserPassword));
    EXPECT_TRUE(Authenticate(ctx.db(), u"1"_s, u"ab'c%"_s));
    const QString stored =
        ctx.db().scalar(u"select pass from t_user_info where userid=1"_s).toString();
    // The column must hold a hash, never the plain new password.
    EXPECT_FALSE(stored.contains(u"ab'c%"_s));
}

} // namespace
