/*
 * Tests the member list Tt_member as a management list (mode 1) and as a picker (modes 2 and 3):
 * searching, the birthday reminder, picking, the operation buttons and deleting. SetUp adds three
 * members, one with a stopped card and one whose card holds a percent sign. Windows that operation
 * buttons open are replaced by registerStandIn, which records into opened how each was opened and
 * accepts it on the next event loop turn, so the modal call returns to the test.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "clicks.h"
#include "core/data/config.h"
#include "test_member_fixture.h"
#include "ui/app/commands.h"
#include "ui/members/f_member.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/searchstrip.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

// Stands in for the windows of the operation panel that other parts provide: it records the mode
// it was opened with and the member it found in its opener.
struct OpenedWith
{
    int mode = 0;
    QString card;
    qint64 memberId = 0;
    // Grows by one for every opening, so an unchanged count proves that nothing opened.
    int count = 0;
};

struct MemberList : test::MemberWindowTest
{
    OpenedWith opened;

    void SetUp() override
    {
        MemberWindowTest::SetUp();
        Db &db = ctx.db();
        // Card 8002 is stopped, and card 9%01 shows whether the search treats % as plain text.
        test::AddMemberRow(db, {1, u"8001"_s, u"张三"_s, u"金卡"_s, false, {}, u"13800001111"_s});
        test::AddMemberRow(db, {2, u"8002"_s, u"李四"_s, u"金卡"_s, true, {}, u"13900002222"_s});
        test::AddMemberRow(db, {3, u"9%01"_s, u"王五"_s, u"普通卡"_s, false, {}, u"13800003333"_s});
    }
    void registerStandIn(const QString &name)
    {
        // The zero timer accepts the dialog once its modal loop runs, so control comes back to the
        // test at once.
        ctx.windows().add(name,
                          [this](AppContext &c, const WindowOpening &opening, QWidget *parent) {
                              const int mode = opening.mode;
                              auto w = std::make_unique<QDialog>(parent);
                              w->setObjectName(u"standIn"_s);
                              opened.mode = mode;
                              opened.card = opening.value.toString();
                              // The record id carried by the opening is the current member's id.
                              opened.memberId = opening.recordId();
                              ++opened.count;
                              QTimer::singleShot(0, w.get(), &QDialog::accept);
                              (void)c;
                              return std::unique_ptr<QDialog>(std::move(w));
                          });
    }
    // The picker text goes into the search box before the window shows, so the list opens already
    // filtered.
    std::unique_ptr<Tt_member> open(int mode, const QString &pickerText = {})
    {
        auto w = std::make_unique<Tt_member>(ctx, mode);
        w->setSearchText(pickerText);
        w->show();
        return w;
    }
    static QStringList cards(Tt_member &w)
    {
        QStringList out;
        for (int i = 0; i < w.grid()->rowCount(); ++i)
            out << w.grid()->value(i, u"card"_s).toString();
        return out;
    }
    // Selects the search mode by its caption, types the text and presses Return to run the search.
    void search(Tt_member &w, const QString &mode, const QString &text)
    {
        SearchStrip *strip = w.searchStrip();
        strip->setCurrentMode(strip->modeIndex(mode));
        strip->textBox()->setText(text);
        QTest::keyClick(strip->textBox(), Qt::Key_Return);
    }
};

TEST_F(MemberList, ManagementListSearchesAndRemembersTheMode)
{
    // The stored lookup mode is restored as the current search mode when the list opens.
    ctx.config().setLookupMode(u"MEMBERCHAXUN"_s, u"按[手机]"_s);
    auto w = open(1);
    EXPECT_EQ(cards(*w), (QStringList{u"8001"_s, u"8002"_s, u"9%01"_s}));
    EXPECT_EQ(w->searchStrip()->modeList()->currentText(), u"按[手机]"_s);
    EXPECT_EQ(w->focusWidget(), w->searchStrip()->textBox());
    EXPECT_FALSE(w->operationButton(u"会员选择"_s)->isVisible());
    QStringList menu;
    for (QAction *a : w->findChild<QMenu *>(u"pm1"_s)->actions())
        menu << a->text();
    EXPECT_TRUE(menu.contains(u"<会员信息>设计"_s));
    EXPECT_TRUE(menu.contains(u"<会员信息>打印"_s));

    // Searching by mobile for 138 matches two of the three members.
    QTest::keyClicks(w->searchStrip()->textBox(), u"138"_s);
    QTest::keyClick(w->searchStrip()->textBox(), Qt::Key_Return);
    EXPECT_EQ(cards(*w), (QStringList{u"8001"_s, u"9%01"_s}));

    // A percent sign is plain text.
    search(*w, u"按[卡号]"_s, u"%"_s);
    // Only the card holding % matches, so the sign is not a wildcard.
    EXPECT_EQ(cards(*w), QStringList{u"9%01"_s});
    // rb2 is checked before the name search; the spaces around the name are trimmed, and one
    // member matches.
    w->searchStrip()->findChild<QRadioButton *>(u"rb2"_s)->setChecked(true);
    search(*w, u"按[会员]"_s, u" 李四 "_s);
    EXPECT_EQ(cards(*w), QStringList{u"8002"_s});

    QComboBox *modes = w->searchStrip()->modeList();
    // Choosing another mode by key stores it in the config at once and clears the text box.
    test::ChooseByKey(modes, 1);
    EXPECT_EQ(ctx.config().lookupMode(u"MEMBERCHAXUN"_s), u"按[会员]"_s);
    EXPECT_TRUE(w->searchStrip()->textBox()->text().isEmpty());
}

TEST_F(MemberList, BirthdayReminderOnNewYearsEve)
{
    Db &db = ctx.db();
    db.exec(u"delete from t_member"_s);
    test::AddMemberRow(db, {1, u"B1"_s, u"一"_s, u"金卡"_s, false, u"1990-01-02 00:00:00"_s});
    test::AddMemberRow(db, {2, u"B2"_s, u"二"_s, u"金卡"_s, false, u"1985-12-31 00:00:00"_s});
    test::AddMemberRow(db, {3, u"B3"_s, u"三"_s, u"金卡"_s, false, u"2000-01-01 00:00:00"_s});
    test::AddMemberRow(db, {4, u"B4"_s, u"四"_s, u"金卡"_s, false, u"2000-01-03 00:00:00"_s});
    // The clock is moved to the last day of the year, so a three-day window crosses into the next
    // year.
    clock->set(QDateTime(QDate(2026, 12, 31), QTime(10, 0)));
    auto w = open(1);
    auto *remind = w->findChild<QToolButton *>(u"btn15"_s);
    ASSERT_NE(remind, nullptr);
    EXPECT_EQ(remind->toolTip(), u"三天内会员生日提醒"_s);
    remind->click();
    // Birthdays on the last day of the year and the first two days of the next are listed in the
    // order they come; the third day of the new year falls outside.
    EXPECT_EQ(cards(*w), (QStringList{u"B2"_s, u"B3"_s, u"B1"_s}));
    // An ordinary search lists members again.
    search(*w, u"按[卡号]"_s, u"B"_s);
    EXPECT_EQ(cards(*w).size(), 4);
}

TEST_F(MemberList, PickerRefusesStoppedCardsAndReturnsTheMember)
{
    // The padded picker text still lists all three members.
    auto w = open(2, u" 13 "_s);
    EXPECT_EQ(cards(*w).size(), 3);
    EXPECT_TRUE(w->operationButton(u"会员选择"_s)->isVisible());
    // In picking mode the grid, not the search box, takes the focus.
    EXPECT_EQ(w->focusWidget(), w->grid()->view());

    w->grid()->setCurrentRow(1);
    prompt->expect(Kind::Info, u"提示"_s, u"会员卡8002已经停用"_s);
    // Return on a stopped card shows the message and keeps the window open, with no pick and the
    // same row current.
    QTest::keyClick(w->grid()->view(), Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->pickedMember());
    EXPECT_EQ(w->grid()->currentRow(), 1);

    // Any typed key picks, in the sale and the return window alike.
    w->grid()->setCurrentRow(0);
    QTest::keyClick(w->grid()->view(), Qt::Key_A);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    ASSERT_TRUE(w->pickedMember());
    // The picked member carries the fixed balances written by AddMemberRow.
    const PickedMember m = *w->pickedMember();
    EXPECT_EQ(m.memberId, 1);
    EXPECT_EQ(m.card, u"8001"_s);
    EXPECT_EQ(m.name, u"张三"_s);
    EXPECT_EQ(m.level, u"金卡"_s);
    EXPECT_DOUBLE_EQ(m.points, 12.5);
    EXPECT_DOUBLE_EQ(m.discount, 85);
    EXPECT_DOUBLE_EQ(m.wallet, 300);
    EXPECT_EQ(m.uses, 4);

    // Mode 3 picks the same way, here through the pick button.
    auto ret = open(3, u"王"_s);
    EXPECT_EQ(cards(*ret), QStringList{u"9%01"_s});
    ret->operationButton(u"会员选择"_s)->click();
    EXPECT_EQ(ret->pickedMember()->card, u"9%01"_s);

    auto none = open(2, u"没有这个人"_s);
    // With an empty grid the pick button asks for a selection instead of picking.
    prompt->expect(Kind::Info, u"提示"_s, u"请单击选择一个会员！"_s);
    none->operationButton(u"会员选择"_s)->click();
    EXPECT_FALSE(none->pickedMember());
}

TEST_F(MemberList, PickerHidesThePanelWithoutTheRight)
{
    ctx.session().userId = 77; // holds no rights
    auto w = open(2);
    EXPECT_FALSE(w->findChild<QWidget *>(u"operationPanel"_s)->isVisible());
    QTableView *view = w->grid()->view();
    const QPoint at = view->visualRect(view->model()->index(0, 1)).center();
    // The click makes the row current, then the double click on it picks the member while the
    // operation panel is hidden.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(w->pickedMember());
    EXPECT_EQ(w->pickedMember()->card, u"8001"_s);
}

TEST_F(MemberList, OperationButtonsOpenTheirWindowsOnTheCurrentMember)
{
    {
        // Without the windows the buttons are unavailable, as on the main window.
        auto w = open(1);
        // Before any window is registered, the buttons are disabled and carry the shared
        // unavailable tooltip.
        QPushButton *recharge = w->operationButton(u"会员充值"_s);
        EXPECT_FALSE(recharge->isEnabled());
        EXPECT_EQ(recharge->toolTip(), kUnavailableTip);
    }
    registerStandIn(u"Tt_member_cz"_s);
    registerStandIn(u"Tt_member_gz"_s);
    auto w = open(1);
    // Each balance button opens its window with its own mode, 1 to 6, and the current member's
    // card and id.
    const struct
    {
        QString caption;
        int mode;
    } balance[] = {{u"会员充值"_s, 1},
                   {u"积分调整"_s, 2},
                   {u"现金奖励"_s, 3},
                   {u"积分转换"_s, 4},
                   {u"会员过户"_s, 5},
                   {u"次数充值"_s, 6}};
    for (const auto &b : balance) {
        w->grid()->setCurrentRow(0);
        w->operationButton(b.caption)->click();
        EXPECT_EQ(opened.mode, b.mode) << b.caption.toStdString();
        EXPECT_EQ(opened.card, u"8001"_s);
        EXPECT_EQ(opened.memberId, 1);
        // A stopped card is refused before the window opens.
        const int before = opened.count;
        // Row 1 holds the stopped card.
        w->grid()->setCurrentRow(1);
        prompt->expect(Kind::Info, u"提示"_s, u"会员卡8002已经停用"_s);
        w->operationButton(b.caption)->click();
        EXPECT_EQ(opened.count, before);
    }

    w->grid()->setCurrentRow(2);
    // The follow-up button opens its window with mode 1 on the third member.
    w->operationButton(u"会员跟踪"_s)->click();
    EXPECT_EQ(opened.mode, 1);
    EXPECT_EQ(opened.card, u"9%01"_s);
    ctx.session().userId = 77;
    const int before = opened.count;
    // A user without the right gets a message naming it, and no window opens.
    prompt->expect(Kind::Info, u"提示"_s, u"您没有[会员跟踪]权限，请联系系统管理员赋予权限"_s);
    w->operationButton(u"会员跟踪"_s)->click();
    EXPECT_EQ(opened.count, before);

    // With an empty list nothing opens and nothing is asked.
    search(*w, u"按[卡号]"_s, u"无此卡"_s);
    // The administrator is restored, so only the empty list keeps these three buttons from opening
    // or asking anything.
    ctx.session().userId = 1;
    w->operationButton(u"会员充值"_s)->click();
    w->operationButton(u"修改"_s)->click();
    w->operationButton(u"删除"_s)->click();
    EXPECT_EQ(opened.count, before);
}

TEST_F(MemberList, DeleteAsksAndKeepsTheJournal)
{
    // A journal entry for card 8001 shows afterwards that deleting the member keeps its journal.
    ctx.db().exec(u"insert into t_member_gz (card, cznr, xfqb) values ('8001', '会员充值', 50)"_s);
    auto w = open(1);
    w->grid()->setCurrentRow(0);
    // No keeps all three rows; Yes removes the member and reloads the list.
    prompt->expect(Kind::Question, u"小提示"_s, u"确定删除会员:张三吗？"_s, Prompt::Answer::No);
    w->operationButton(u"删除"_s)->click();
    EXPECT_EQ(cards(*w).size(), 3);
    prompt->expect(Kind::Question, u"小提示"_s, u"确定删除会员:张三吗？"_s, Prompt::Answer::Yes);
    w->operationButton(u"删除"_s)->click();
    EXPECT_EQ(cards(*w), (QStringList{u"8002"_s, u"9%01"_s}));
    EXPECT_EQ(count(u"select count(*) from t_member_gz where card='8001'"_s), 1);
}

} // namespace
