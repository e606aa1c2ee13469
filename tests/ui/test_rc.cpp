/*
 * Tests the schedule list window, its entry editor and the reminder service against a fixture
 * whose clock starts at 09:29:58.400 on kToday and whose database holds five entries around that
 * day's edges. Each test opens Tt_rc in mode 1 (the list) or mode 2 (the popup of due entries).
 * Editors and popups are driven by AnswerNextModal callbacks, which run while the click that
 * opened them is still inside its modal loop. Prompts are scripted before the step that shows
 * them, and prompt->done() then checks that all of them were used. The reminder tests step the
 * shared clock between ReminderService::tick calls and count chimes on a player that only records
 * what it is asked to play.
 */
#include <functional>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "core/admin/schedule.h"
#include "core/data/datetime.h"
#include "devices/soundqueue.h"
#include "modal.h"
#include "scripted.h"
#include "testhome.h"
#include "ui/admin/f_rc.h"
#include "ui/admin/f_rc_wh.h"
#include "ui/app/fmain.h"
#include "ui/app/reminderservice.h"
#include "ui/context/appcontext.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/periodbar.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

using Kind = test::ScriptedPrompt::Kind;
using Answer = Prompt::Answer;

// Every fixture entry, period and clock setting in this file is measured from this day.
const QDate kToday(2026, 3, 9);

// Reads the bz column of each row in display order; entries added without text carry their own
// timestamp string there, so most checks compare timestamps.
QStringList Texts(const DataGrid *grid)
{
    QStringList out;
    for (int row = 0; row < grid->rowCount(); ++row)
        out << grid->value(row, u"bz"_s).toString();
    return out;
}

struct ScheduleFixture : test::WindowFixture
{
    // Starting 1.6 s before the 09:30:00 entry lets the reminder tests step across it; the editor
    // drops the milliseconds, so it shows 09:29:58.
    ScheduleFixture()
        : WindowFixture(QDateTime(kToday, QTime(9, 29, 58, 400)))
    {}

    void SetUp() override
    {
        // Windows are registered by name; the reminder test adds its own Tt_rc factory under the
        // same name so it can catch each popup.
        RegisterWindow<Tt_rc>(ctx.windows(), u"Tt_rc"_s);
        RegisterWindow<Tt_rc_wh>(ctx.windows(), u"Tt_rc_wh"_s);
        ctx.session().userId = 1;
        ctx.session().userName = u"系统管理员"_s;
        // One second before today, today's first and last seconds, 09:30 today and tomorrow's
        // first second: the "today" period must hold exactly the middle three.
        for (const char16_t *when : {u"2026-03-08 23:59:59",
                                     u"2026-03-09 00:00:00",
                                     u"2026-03-09 09:30:00",
                                     u"2026-03-09 23:59:59",
                                     u"2026-03-10 00:00:00"})
            add(QString::fromUtf16(when));
    }

    // Returns the new entry's id; with no text given, the time string is stored as the text.
    qint64 add(const QString &when, const QString &text = {})
    {
        return AddScheduleEntry(ctx.db(), ParseDateTime(when), text.isEmpty() ? when : text);
    }

    // Mode 1 is the list, mode 2 the due-entry popup; the window is shown so focus and visibility
    // checks behave as on screen.
    std::unique_ptr<Tt_rc> open(int mode = 1)
    {
        auto w = std::make_unique<Tt_rc>(ctx, mode);
        w->show();
        return w;
    }
};

TEST_F(ScheduleFixture, TodayListsMidnightThatTheStartupListLeavesOut)
{
    auto w = open();
    EXPECT_EQ(w->periodBar()->presetList()->currentIndex(), 0);
    EXPECT_EQ(w->periodBar()->period().start, QDateTime(kToday, QTime(0, 0)));
    EXPECT_EQ(w->periodBar()->period().end, QDateTime(kToday, QTime(23, 59, 59)));
    EXPECT_EQ(Texts(w->grid()),
              (QStringList{
                  u"2026-03-09 00:00:00"_s, u"2026-03-09 09:30:00"_s, u"2026-03-09 23:59:59"_s}));
    // The startup list of today's schedule holds two of the three entries listed above.
    EXPECT_EQ(StartupSchedule(ctx.db(), kToday).size(), 2);

    // A preset only sets the pickers; "查询" lists their period.
    w->periodBar()->applyPreset(1); // 昨天
    // Still three rows: the grid keeps today's list until the search button is pressed.
    EXPECT_EQ(w->grid()->rowCount(), 3);
    w->findChild<QPushButton *>(u"btnSearch"_s)->click();
    EXPECT_EQ(Texts(w->grid()), QStringList{u"2026-03-08 23:59:59"_s});

    // Only the first and last print-menu actions are checked.
    const QStringList menu = {w->printMenu()->actions().first()->text(),
                              w->printMenu()->actions().last()->text()};
    EXPECT_EQ(menu, (QStringList{u"<日程安排>设计"_s, u"<日程安排>打印"_s}));
}

TEST_F(ScheduleFixture, NewEditAndDeleteKeepTheMainWindowsTodayTabInStep)
{
    Tt_main main(ctx);
    // loadReminders fills the main window's today tab; its model is kept to watch it follow the
    // schedule window's changes.
    main.loadReminders();
    const QAbstractItemModel *today = main.scheduleGrid()->model();
    ASSERT_EQ(today->rowCount(), 2);
    auto w = open();

    // New: the editor starts at the current time with the focus in the text.
    bool editorChecked = false;
    // The callback runs once the next Tt_rc_wh opens modally, so editorChecked is read only after
    // the click that opens it returns.
    test::AnswerNextModal<Tt_rc_wh>([&](Tt_rc_wh *editor) {
        EXPECT_EQ(editor->mode(), 1);
        EXPECT_EQ(editor->timeEdit()->dateTime(), QDateTime(kToday, QTime(9, 29, 58)));
        EXPECT_EQ(editor->focusWidget(), editor->textEdit());
        // Enter in the time box moves on to the text.
        editor->timeEdit()->setFocus();
        EXPECT_EQ(editor->focusWidget(), editor->timeEdit());
        QTest::keyClick(editor->timeEdit(), Qt::Key_Return);
        EXPECT_EQ(editor->focusWidget(), editor->textEdit());
        editor->timeEdit()->setDateTime(QDateTime(kToday, QTime(15, 0)));
        editor->textEdit()->insertPlainText(u"给王女士回电"_s);
        editorChecked = true;
        editor->findChild<QPushButton *>(u"btnSave"_s)->click();
    });
    // Queued before the click because the success prompt is shown during it.
    prompt->expect(Kind::Info, u"提示"_s, u"操作成功"_s);
    w->findChild<QPushButton *>(u"btnAdd"_s)->click();
    ASSERT_TRUE(editorChecked);
    // The window lists the whole schedule with the new entry current; the tab lists today.
    EXPECT_EQ(w->grid()->rowCount(), 6);
    EXPECT_EQ(w->grid()->currentValue(u"bz"_s).toString(), u"给王女士回电"_s);
    EXPECT_EQ(w->grid()->currentValue(u"txtime"_s).toString(), u"2026-03-09 15:00:00"_s);
    EXPECT_EQ(today->rowCount(), 3);
    // Today's tab first held 09:30 and 23:59:59, so the 15:00 entry lands between them in row 1;
    // column 2 holds its text.
    EXPECT_EQ(today->index(1, 2).data().toString(), u"给王女士回电"_s);

    // Edit: the editor shows the current row; the list keeps its rows.
    editorChecked = false;
    test::AnswerNextModal<Tt_rc_wh>([&](Tt_rc_wh *editor) {
        EXPECT_EQ(editor->mode(), 2);
        EXPECT_EQ(editor->timeEdit()->dateTime(), QDateTime(kToday, QTime(15, 0)));
        EXPECT_EQ(editor->textEdit()->toPlainText(), u"给王女士回电"_s);
        editor->timeEdit()->setDateTime(QDateTime(kToday.addDays(1), QTime(8, 0)));
        editor->textEdit()->setPlainText(u"给王女士回电\n带上价目表"_s);
        editorChecked = true;
        // Saves through the method rather than the button, so both routes are exercised.
        editor->save();
    });
    prompt->expect(Kind::Info, u"提示"_s, u"操作成功"_s);
    w->findChild<QPushButton *>(u"btnEdit"_s)->click();
    ASSERT_TRUE(editorChecked);
    EXPECT_EQ(w->grid()->rowCount(), 6);
    EXPECT_EQ(w->grid()->currentValue(u"bz"_s).toString(), u"给王女士回电\n带上价目表"_s);
    // The entry now falls tomorrow, so today's tab drops back to two rows while the window keeps
    // all six.
    EXPECT_EQ(today->rowCount(), 2); // moved to tomorrow

    // Delete: asked first; No keeps it.
    const qint64 id = w->currentEntryId();
    prompt->expect(Kind::Question, u"小提示"_s, u"确定删除日程吗？"_s, Answer::No);
    w->findChild<QPushButton *>(u"btnDelete"_s)->click();
    // The entry is still found by its id after answering No.
    EXPECT_EQ(FindScheduleEntry(ctx.db(), id).id, id);
    // Rows are in time order: 03-08 23:59:59, 03-09 00:00:00, then 03-09 09:30:00 in row 2.
    w->grid()->setCurrentRow(2); // today 09:30
    prompt->expect(Kind::Question, u"小提示"_s, u"确定删除日程吗？"_s, Answer::Yes);
    w->findChild<QPushButton *>(u"btnDelete"_s)->click();
    EXPECT_EQ(w->grid()->rowCount(), 5);
    EXPECT_FALSE(Texts(w->grid()).contains(u"2026-03-09 09:30:00"_s));
    // Only 23:59:59 is left in today's tab.
    EXPECT_EQ(today->rowCount(), 1);
    EXPECT_TRUE(prompt->done());
}

TEST_F(ScheduleFixture, SavingAnEntryDeletedMeanwhileFails)
{
    auto w = open();
    ASSERT_GT(w->grid()->rowCount(), 0);
    const qint64 id = w->currentEntryId();
    bool editorChecked = false;
    test::AnswerNextModal<Tt_rc_wh>([&](Tt_rc_wh *editor) {
        // Another computer deletes the entry while it is being edited.
        DeleteScheduleEntry(ctx.db(), id);
        editor->textEdit()->setPlainText(u"改期"_s);
        editorChecked = true;
        editor->save();
        // A failed save leaves the editor open; reject closes it so the Edit click can return.
        EXPECT_TRUE(editor->isVisible());
        editor->reject();
    });
    prompt->expect(Kind::Error, u"提示"_s, u"操作失败"_s);
    w->findChild<QPushButton *>(u"btnEdit"_s)->click();
    ASSERT_TRUE(editorChecked);
    EXPECT_EQ(FindScheduleEntry(ctx.db(), id).id, 0);
    // The failed save must not have written the new text back as a fresh row either.
    EXPECT_EQ(ctx.db().scalar(u"select count(*) from t_rc where bz='改期'"_s).toInt(), 0);
    EXPECT_TRUE(prompt->done());
}

TEST_F(ScheduleFixture, EditAndDeleteDoNothingOnAnEmptyList)
{
    auto w = open();
    // A single day a month back, on which no entry falls.
    w->periodBar()->setPeriod(DayPeriod(kToday.addDays(-30), kToday.addDays(-30)));
    w->search();
    ASSERT_EQ(w->grid()->rowCount(), 0);
    // Any prompt or editor here would fail the test (the scripted prompt expects none).
    w->findChild<QPushButton *>(u"btnEdit"_s)->click();
    w->findChild<QPushButton *>(u"btnDelete"_s)->click();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ScheduleFixture, AlarmModeListsTheDueEntries)
{
    // A second entry in the same second as 09:30:00.
    add(u"2026-03-09 09:30:00"_s, u"同一秒的第二条"_s);
    // 600 ms into that second, so both entries are due now.
    clock->set(QDateTime(kToday, QTime(9, 30, 0, 600)));
    auto atSecond = open(2);
    EXPECT_EQ(Texts(atSecond->grid()),
              (QStringList{u"2026-03-09 09:30:00"_s, u"同一秒的第二条"_s}));

    // One second old, so not due by the clock; passed to setAlarmEntries it is listed anyway, and
    // alone.
    const qint64 late = add(u"2026-03-09 09:29:59"_s, u"前一秒"_s);
    auto given = std::make_unique<Tt_rc>(ctx, 2);
    given->setAlarmEntries({late});
    given->show();
    EXPECT_EQ(Texts(given->grid()), QStringList{u"前一秒"_s});
}

// Records paths instead of playing; isStopped always answers true.
class RecordingPlayer : public SoundPlayer
{
public:
    void play(const QString &path) override
    {
        played.append(path);
    }
    bool isStopped() const override
    {
        return true;
    }
    int chimes() const
    {
        // filter matches substrings, so any recorded path containing msg.wav counts as a chime.
        return int(played.filter(u"msg.wav"_s).size());
    }
    QStringList played;
};

// A clock stepping over due entries, with ticks late, early and twice within a second: each
// entry is announced once, with one chime and one popup listing it.
TEST_F(ScheduleFixture, ReminderServiceAnnouncesEachDueEntryOnce)
{
    add(u"2026-03-09 09:31:00"_s, u"九点三十一"_s);
    QList<QStringList> popups;
    // Each popup the service opens goes through this factory, which arms a callback for it that
    // records its rows and rejects it so the tick can return.
    ctx.windows().add(u"Tt_rc"_s,
                      [&](AppContext &c, const WindowOpening &opening, QWidget *parent) {
                          const int mode = opening.mode;
                          auto w = std::make_unique<Tt_rc>(c, mode, parent);
                          test::AnswerNextModal<Tt_rc>([&popups](Tt_rc *popup) {
                              EXPECT_EQ(popup->mode(), 2);
                              popups << Texts(popup->grid());
                              popup->reject();
                          });
                          return w;
                      });
    RecordingPlayer player;
    SoundQueue sounds(player, home.path());
    ReminderService service(ctx, sounds);
    QWidget sale;
    // Moves the shared clock by msecs, runs one service tick with sale as the parent, and returns
    // the chime count so far.
    const auto tick = [&](int msecs) {
        clock->set(clock->now().addMSecs(msecs));
        service.tick(&sale);
        return player.chimes();
    };
    EXPECT_EQ(tick(0), 0);    // 09:29:58.4
    EXPECT_EQ(tick(1000), 0); // 09:29:59.4
    // 700 ms crosses 09:30:00, so the 09:30:00 entry is announced with one chime.
    EXPECT_EQ(tick(700), 1);  // 09:30:00.1
    EXPECT_EQ(tick(800), 1);  // 09:30:00.9, the same second again
    EXPECT_EQ(popups, QList<QStringList>{{u"2026-03-09 09:30:00"_s}});

    // The check fails for a tick (the view is missing) and catches up on the next one.
    ctx.db().exec(u"drop view t_rc_cx"_s);
    // The 60.5 s jump passes the 09:31:00 entry, but the failing check announces nothing.
    EXPECT_EQ(tick(60500), 1); // 09:31:01.4
    // Recreated with the three columns it had: ID, txtime and bz.
    ctx.db().exec(u"create view t_rc_cx as select ID, txtime, bz from t_rc"_s);
    EXPECT_EQ(tick(1000), 2); // 09:31:02.4, late for 09:31:00 and still announced
    EXPECT_EQ(tick(1000), 2);
    EXPECT_EQ(popups.size(), 2);
    EXPECT_EQ(popups.last(), QStringList{u"九点三十一"_s});
}

// While a popup is open the sale window's timer goes on ticking: no second popup opens over
// it, and what fell due meanwhile is announced once it is closed.
TEST_F(ScheduleFixture, ReminderServiceWaitsForAnOpenPopup)
{
    add(u"2026-03-09 09:30:30"_s, u"半分"_s);
    RecordingPlayer player;
    SoundQueue sounds(player, home.path());
    ReminderService service(ctx, sounds);
    QWidget sale;
    int opened = 0;
    // Runs inside the first popup, moves the clock past 09:30:30 and ticks again, as the sale
    // window's timer would while the popup is open.
    test::AnswerNextModal<Tt_rc>([&](Tt_rc *popup) {
        ++opened;
        EXPECT_EQ(Texts(popup->grid()), QStringList{u"2026-03-09 09:30:00"_s});
        clock->set(QDateTime(kToday, QTime(9, 30, 45)));
        // Closes a second popup, should one open over this one.
        bool nested = false;
        // Every 10 ms, closes any modal other than this popup and flags it, so a nested popup
        // cannot hang the test.
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal != popup) {
                nested = true;
                modal->close();
            }
        });
        closer.start();
        // Ticks while the popup is still open, so 09:30:30 is already due during this call.
        service.tick(&sale);
        EXPECT_FALSE(nested);
        popup->reject();
    });
    // At 09:30:01 only the 09:30:00 entry is due.
    clock->set(QDateTime(kToday, QTime(9, 30, 1)));
    service.tick(&sale);
    EXPECT_EQ(opened, 1);
    // The nested tick added no chime and no popup.
    EXPECT_EQ(player.chimes(), 1);

    test::AnswerNextModal<Tt_rc>([&](Tt_rc *popup) {
        ++opened;
        EXPECT_EQ(Texts(popup->grid()), QStringList{u"半分"_s});
        popup->reject();
    });
    // After the popup closes, the next tick announces 09:30:30, which fell due while the popup was
    // open.
    clock->set(QDateTime(kToday, QTime(9, 30, 46)));
    service.tick(&sale);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(player.chimes(), 2);
}

} // namespace
