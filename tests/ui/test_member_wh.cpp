/*
 * Drives the member editor Tt_member_wh through its boxes, level drop-down, photo panel and Save
 * button, then reads the result back with FindMemberByCard or LoadMember. open(mode, memberId)
 * sets the member before the window is first shown. Helpers find boxes by object name and pick
 * levels through the drop-down's popup. Refusals are checked by queueing the expected prompt
 * before the click, then checking where focus landed and that no row was written. In these tests
 * 金卡 fills a discount of 85 and 普通卡 a discount of 100.
 */
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "clicks.h"
#include "core/admin/password.h"
#include "core/members/birthdays.h"
#include "core/members/members.h"
#include "test_member_fixture.h"
#include "ui/members/f_member_dj.h"
#include "ui/members/f_member_wh.h"
#include "ui/members/levelbox.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/photopanel.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

struct MemberEditor : test::MemberWindowTest
{
    // Uses EXPECT, so a missing name is reported and null is returned to the caller.
    static QLineEdit *box(QWidget &w, const QString &name)
    {
        auto *b = w.findChild<QLineEdit *>(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }
    static LevelBox *levelBox(QWidget &w)
    {
        // Returns null when the window has no cbbLevel.
        return w.findChild<LevelBox *>(u"cbbLevel"_s);
    }
    // Chooses a level from the drop-down's opened list.
    static void chooseLevel(QWidget &w, const QString &name)
    {
        LevelBox *levels = levelBox(w);
        const int index = levels->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        // Picks through the opened popup instead of setting the index, the same path a user takes,
        // which also fills the discount.
        test::ChooseFromPopup(levels, index);
    }
    std::unique_ptr<Tt_member_wh> open(int mode, qint64 memberId = 0)
    {
        // setMemberId runs before show, so the member is set before the window first appears.
        auto w = std::make_unique<Tt_member_wh>(ctx, mode);
        w->setMemberId(memberId);
        w->show();
        return w;
    }
    QString jpegFile()
    {
        // Writes a 40 × 30 JPEG as face.jpg in home for the file chooser to hand back.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = home.file(u"face.jpg"_s);
        image.save(path, "JPG");
        return path;
    }
};

TEST_F(MemberEditor, AddsMembersWithOpeningBalancesAndKeepsThemForTheNext)
{
    auto w = open(1);
    EXPECT_EQ(w->focusWidget(), levelBox(*w));
    EXPECT_EQ(box(*w, u"edtDiscount"_s)->text(), u"0"_s);
    EXPECT_EQ(box(*w, u"edtAge"_s)->text(), u"0"_s);
    // No birthday is assumed: the box starts empty.
    EXPECT_TRUE(box(*w, u"edtBirthday"_s)->text().isEmpty());
    EXPECT_FALSE(box(*w, u"edtPoints"_s)->isReadOnly());
    EXPECT_TRUE(box(*w, u"edtPointsRedeemed"_s)->isReadOnly());
    // The opening balances look writable (white), unlike the read-only boxes beside them.
    const auto background = [&](const QString &name) {
        const QImage shot = box(*w, name)->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2);
    };
    for (const QString &name : {u"edtPoints"_s, u"edtWallet"_s, u"edtVisitsLeft"_s})
        EXPECT_EQ(background(name), QColor(Qt::white)) << name.toStdString();
    EXPECT_NE(background(u"edtPointsRedeemed"_s), QColor(Qt::white));

    box(*w, u"edtCard"_s)->setText(u"8001"_s);
    chooseLevel(*w, u"金卡"_s);
    EXPECT_EQ(box(*w, u"edtDiscount"_s)->text(), u"85"_s);
    box(*w, u"edtName"_s)->setText(u"张三"_s);
    box(*w, u"edtMobile"_s)->setText(u"13800001111"_s);
    box(*w, u"edtPassword"_s)->setText(u"1234"_s);
    box(*w, u"edtPasswordAgain"_s)->setText(u"1234"_s);
    box(*w, u"edtPoints"_s)->setText(u"100"_s);
    box(*w, u"edtWallet"_s)->setText(u"250.5"_s);
    box(*w, u"edtVisitsLeft"_s)->setText(u"6"_s);
    // Month 13 is invalid, so Save refuses with the format prompt, moves focus to the box and
    // writes nothing.
    box(*w, u"edtBirthday"_s)->setText(u"1990-13-01"_s);
    prompt->expect(
        Kind::Info, u"提示"_s, u"出生日期请按“年-月-日”输入，如1990-05-01；不知道可以不填"_s);
    button(*w, u"btnSave"_s)->click();
    EXPECT_EQ(w->focusWidget(), box(*w, u"edtBirthday"_s));
    EXPECT_FALSE(FindMemberByCard(ctx.db(), u"8001"_s));
    // A one-digit month and day are accepted and stored as a date.
    box(*w, u"edtBirthday"_s)->setText(u"1990-5-2"_s);
    files->answer(jpegFile());
    // choosePicture takes the path queued on the file chooser.
    w->photoPanel()->choosePicture();
    // Switching tabs here lets the test check that a successful save returns to the first tab.
    w->findChild<QTabWidget *>(u"pgcntrl1"_s)->setCurrentIndex(1);

    prompt->expect(Kind::Info, u"提示"_s, u"会员张三新增成功"_s);
    button(*w, u"btnSave"_s)->click();
    const auto first = FindMemberByCard(ctx.db(), u"8001"_s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->level, u"金卡"_s);
    EXPECT_DOUBLE_EQ(first->discount, 85);
    EXPECT_DOUBLE_EQ(first->points, 100);
    EXPECT_DOUBLE_EQ(first->wallet, 250.5);
    EXPECT_EQ(first->uses, 6);
    // filedOn is the clock's day, not a typed value.
    EXPECT_EQ(first->filedOn, QDate(2026, 5, 1));
    EXPECT_EQ(first->photo.kind, PhotoKind::Jpeg);
    EXPECT_EQ(first->photo.data, test::ReadAll(home.file(u"face.jpg"_s)));
    // An age of 0 is stored as 0, unlike the emptied age of the next member, which is stored as no
    // value.
    EXPECT_EQ(first->age, 0);
    EXPECT_EQ(first->birthDate, QDate(1990, 5, 2));

    // The editor stays open: the member's own boxes are emptied, the rest kept for the next.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->findChild<QTabWidget *>(u"pgcntrl1"_s)->currentIndex(), 0);
    EXPECT_EQ(w->focusWidget(), box(*w, u"edtName"_s));
    for (const QString &name : {u"edtCard"_s, u"edtName"_s, u"edtAge"_s, u"edtMobile"_s})
        EXPECT_TRUE(box(*w, name)->text().isEmpty()) << name.toStdString();
    EXPECT_TRUE(levelBox(*w)->currentText().isEmpty());
    EXPECT_EQ(box(*w, u"edtDiscount"_s)->text(), u"0"_s);
    EXPECT_EQ(box(*w, u"edtPassword"_s)->text(), u"1234"_s);
    // The password and opening balances carry over, which is why the second member gets wallet
    // 250.5 and 6 uses without retyping.
    EXPECT_EQ(box(*w, u"edtWallet"_s)->text(), u"250.5"_s);
    EXPECT_FALSE(w->photoPanel()->hasPhoto());

    box(*w, u"edtCard"_s)->setText(u"8002"_s);
    chooseLevel(*w, u"普通卡"_s);
    box(*w, u"edtName"_s)->setText(u"李四"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"会员李四新增成功"_s);
    button(*w, u"btnSave"_s)->click();
    const auto second = FindMemberByCard(ctx.db(), u"8002"_s);
    ASSERT_TRUE(second);
    EXPECT_DOUBLE_EQ(second->wallet, 250.5);
    EXPECT_EQ(second->uses, 6);
    EXPECT_DOUBLE_EQ(second->discount, 100);
    EXPECT_TRUE(second->photo.isEmpty());
    EXPECT_TRUE(second->age == std::nullopt);
    // A birthday left empty is stored empty and never reminded of.
    EXPECT_TRUE(box(*w, u"edtBirthday"_s)->text().isEmpty());
    // The empty birthday box leaves csrq NULL.
    EXPECT_TRUE(ctx.db().scalar(u"select csrq from t_member where card='8002'"_s).isNull());
    QStringList reminded;
    // Of the two members, only the one with a birthday appears among the reminders.
    for (const BirthdayMember &m : UpcomingBirthdays(ctx.db(), QDate(2026, 5, 1)))
        reminded << m.card;
    EXPECT_TRUE(reminded.contains(u"8001"_s));
    EXPECT_FALSE(reminded.contains(u"8002"_s));
    const QString hash =
        ctx.db().scalar(u"select xfmm from t_member where card='8002'"_s).toString();
    // The column holds a hash, checked with VerifyPassword instead of being compared as text.
    EXPECT_TRUE(VerifyPassword(hash, u"1234"_s));
}

TEST_F(MemberEditor, RefusesInputAndWritesNothing)
{
    // Card 8001 already exists, so the duplicate-card refusal can be reached.
    test::AddMemberRow(ctx.db(), {1, u"8001"_s, u"张三"_s});
    auto w = open(3);
    QLineEdit *card = box(*w, u"edtCard"_s);

    // Enter in an empty card box says so and stays there.
    card->setFocus();
    prompt->expect(Kind::Info, u"提示"_s, u"请输入会员卡号"_s);
    QTest::keyClick(card, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), card);

    prompt->expect(Kind::Info, u"提示"_s, u"请选择输入会员卡号"_s);
    // Save checks the card before the level, and checks for a duplicate card only once both are
    // given.
    button(*w, u"btnSave"_s)->click();
    card->setText(u"8001"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"请选择输入会员等级名称"_s);
    button(*w, u"btnSave"_s)->click();
    EXPECT_EQ(w->focusWidget(), levelBox(*w));

    chooseLevel(*w, u"金卡"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"系统中存在相同的卡号，请重新输入新卡号"_s);
    button(*w, u"btnSave"_s)->click();
    EXPECT_EQ(w->focusWidget(), card);

    card->setText(u"8003"_s);
    // Non-digit text in the age box is refused.
    box(*w, u"edtAge"_s)->setText(u"二十"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"年龄只能输入整数，请重新输入"_s);
    button(*w, u"btnSave"_s)->click();
    EXPECT_EQ(w->focusWidget(), box(*w, u"edtAge"_s));

    box(*w, u"edtAge"_s)->setText(u"20"_s);
    // A thousands separator makes the wallet amount non-numeric.
    box(*w, u"edtWallet"_s)->setText(u"1,000"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"电子钱包金额必须是数字，请重新输入"_s);
    button(*w, u"btnSave"_s)->click();
    // Only the seeded row remains after every refusal.
    EXPECT_EQ(count(u"select count(*) from t_member"_s), 1);
}

TEST_F(MemberEditor, LevelBoxIsChosenNotTyped)
{
    auto w = open(1);
    LevelBox *levels = levelBox(*w);
    levels->setFocus();
    // Typed letters are not taken, so the box stays empty.
    QTest::keyClicks(levels->lineEdit(), u"abc"_s);
    EXPECT_TRUE(levels->currentText().isEmpty());

    // Enter in the empty box opens the level picker, which hands back a level.
    test::AnswerNextModal<QDialog>(
        [](QDialog *list) {
            // The picker is caught as a QDialog by the name Tt_member_dj, then cast to its class
            // to reach its grid.
            auto *picker = static_cast<Tt_member_dj *>(list);
            // Row 1 is 普通卡, whose discount of 100 fills edtDiscount.
            picker->grid()->setCurrentRow(1);
            QTest::keyClick(picker->grid()->view(), Qt::Key_Return);
        },
        u"Tt_member_dj"_s);
    QTest::keyClick(levels->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(levels->currentText(), u"普通卡"_s);
    EXPECT_EQ(box(*w, u"edtDiscount"_s)->text(), u"100"_s);
    EXPECT_EQ(w->focusWidget(), box(*w, u"edtName"_s));

    // With a level, Enter moves on; Backspace empties the box.
    levels->setFocus();
    QTest::keyClick(levels->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), box(*w, u"edtName"_s));
    levels->setFocus();
    QTest::keyClick(levels->lineEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(levels->currentText().isEmpty());
}

TEST_F(MemberEditor, ChangeKeepsPasswordAndBalancesAndClosesAfterSaving)
{
    MemberInput in;
    in.card = u"8001"_s;
    in.level = u"金卡"_s;
    in.discount = u"85"_s;
    in.name = u"张三"_s;
    in.password = in.passwordAgain = u"1234"_s;
    in.wallet = u"88.8"_s;
    in.points = u"7"_s;
    in.photoJpeg = test::ReadAll(jpegFile());
    // Added directly with a photo, so the editor opens on stored data; the counters are set by SQL
    // afterwards.
    const qint64 id = AddMember(ctx.db(), in, QDate(2025, 1, 1));
    // Keeps the stored hash to show that Save leaves the password alone.
    const QString hash = ctx.db().scalar(u"select xfmm from t_member"_s).toString();
    ctx.db().exec(u"update t_member set czcs=2, xfcs=5, ydjf=30"_s);

    auto w = open(2, id);
    EXPECT_EQ(box(*w, u"edtCode"_s)->text(), QString::number(id));
    EXPECT_EQ(box(*w, u"edtName"_s)->text(), u"张三"_s);
    // The password box opens empty, and saving with it empty keeps the old hash.
    EXPECT_TRUE(box(*w, u"edtPassword"_s)->text().isEmpty());
    EXPECT_EQ(box(*w, u"edtWallet"_s)->text(), u"88.80"_s);
    EXPECT_EQ(box(*w, u"edtPoints"_s)->text(), u"7"_s);
    EXPECT_EQ(box(*w, u"edtPointsRedeemed"_s)->text(), u"30"_s);
    EXPECT_EQ(box(*w, u"edtTopUps"_s)->text(), u"2"_s);
    EXPECT_EQ(box(*w, u"edtVisitsUsed"_s)->text(), u"5"_s);
    EXPECT_TRUE(box(*w, u"edtWallet"_s)->isReadOnly());
    EXPECT_TRUE(w->photoPanel()->hasPhoto());

    box(*w, u"edtName"_s)->setText(u"张三丰"_s);
    // The clock is moved so the filing date can be seen to follow the save day.
    clock->set(QDateTime(QDate(2026, 6, 2), QTime(11, 0)));
    button(*w, u"btnSave"_s)->click();
    // In this mode Save accepts and closes the dialog, whereas the add-mode editor stayed open.
    EXPECT_EQ(w->result(), QDialog::Accepted);
    const auto m = LoadMember(ctx.db(), id);
    EXPECT_EQ(m->name, u"张三丰"_s);
    // pym follows the new name: zsf for 张三丰.
    EXPECT_EQ(m->pym, u"zsf"_s);
    EXPECT_EQ(m->filedOn, QDate(2026, 6, 2));
    EXPECT_DOUBLE_EQ(m->wallet, 88.8);
    EXPECT_EQ(ctx.db().scalar(u"select xfmm from t_member"_s).toString(), hash);
    EXPECT_EQ(m->photo.data, in.photoJpeg);

    // "清除图片" in change mode clears the stored picture at once.
    auto again = open(2, id);
    again->photoPanel()->clearPicture();
    // The row is read straight after clearPicture, without Save: jpg is NULL and jpgbs is an empty
    // string.
    Query q(ctx.db(), u"select jpg, jpgbs from t_member"_s);
    ASSERT_TRUE(q.first());
    EXPECT_TRUE(q.value(u"jpg"_s).isNull());
    EXPECT_EQ(q.value(u"jpgbs"_s).toString(), u""_s);
}

} // namespace
