#pragma once

#include <memory>

#include <QDateTime>
#include <QHash>
#include <QMainWindow>

#include "ui/context/helpboard.h"

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

namespace mv {
class BackupAgeLabel;
}
class QWidget;

namespace mv {

class AppContext;
class ReminderModel;
struct Command;
struct CommandControl;

// The program's main window: menu, tool bar, navigation, function buttons, query list, report
// centre, start-up reminders, help area and the status bar that shows the operator session.
// Every command runs through the command table (commands.h).
class Tt_main : public QMainWindow, public HelpBoard
{
    Q_OBJECT
public:
    // When the menus, tool bar and panels are made: at once, or with the first login (the
    // program's start, so that the login window comes up without waiting for them).
    enum class Build { Now, AtFirstLogin };
    explicit Tt_main(AppContext &ctx, QWidget *parent = nullptr, Build build = Build::Now);
    ~Tt_main() override;

    // The login cycle, run at the first start and at every change of operator: read config.ini,
    // set the caption, open the login modally, then reset the navigation, show the session and
    // load the start-up reminders. Leaving the login without logging in keeps the previous
    // session. Returns false when no operator is logged in afterwards (at the first start: the
    // program should end).
    bool startSession();
    // Hides the window, runs the login cycle again and shows the window; when "退出" was chosen
    // in the login, it stays hidden and programEndRequested() is emitted instead.
    void changeOperator();
    // After a login with the initial password: asks to change it now and opens the password
    // window (the operator may put it off until the next login).
    void askForNewPassword();

    // Runs one command of the table as started from `from` (its question, right, window).
    void runCommand(const Command &command, const CommandControl &from);
    // Commands whose window is not registered are disabled, with a tooltip saying so.
    void updateAvailability();

    // The caption: shop name, "-", product name.
    QString captionText() const;
    // Shows the session in the status bar (panels 0, 1 and 3).
    void showSession();
    // How old the newest good backup is, in the status bar (red after a day without one).
    void refreshBackupAge();
    // Back to the state after a login: only navigation, the fixed buttons and, when the start-up
    // switch is on, the reminder panel; no help box.
    void resetNavigation();
    // Fills the reminder grids (birthdays of the next three days, today's schedule).
    void loadReminders();
    void clearReminders();
    // Reads today's schedule again when the reminders are shown; runs whenever a window saves
    // or deletes schedule entries, so the "今日日程安排" tab stays in step.
    void reloadSchedule();

    enum class Section { Sales, Members, System, Reports };
    void navigate(Section section);

    // HelpBoard: the open window's usage notes over the help area.
    void showHelp(const QString &caption) override;
    void hideHelp(const QString &caption) override;

    // Controls by caption, for the command table and for tests. Tool buttons are "tool:" + caption.
    QPushButton *button(const QString &caption) const;
    QAction *action(const QString &caption) const;
    // The menu item, tool button or button of a command control.
    QObject *control(const CommandControl &control) const;
    QWidget *reminderPanel() const;
    QWidget *switchPanel() const;
    QWidget *queryList() const;
    QWidget *reportCentre() const;
    QWidget *helpArea() const;
    QWidget *helpBox(const QString &caption) const;
    QLabel *statusPanel(int index) const;
    BackupAgeLabel *backupAgePanel() const
    {
        return m_backupAge;
    }
    QTableView *scheduleGrid() const;
    QTableView *birthdayGrid() const;
    QLabel *birthdayFooter() const;

signals:
    // The operator chose "退出" in the login: the program ends at once, without the exit
    // question and the backup offer.
    void programEndRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Makes the menus, tool bar, panels and status bar (once).
    void ensureBuilt();
    void buildMenus();
    void buildToolBar();
    void buildCentre();
    void buildHelpArea(QWidget *parent);
    void buildStatusBar();
    void connectCommands();
    void tick();
    QPushButton *addButton(QWidget *parent, const QString &caption, const QString &objectName);
    void openWindow(const Command &command);
    void openUrl(const QUrl &url);

    AppContext &m_ctx;
    bool m_quitChosen = false; // the last login ended with "退出"
    QHash<QString, QPushButton *> m_buttons;
    QHash<QString, QAction *> m_actions;
    QList<QPushButton *> m_navDependent;
    QHash<QString, QWidget *> m_helpBoxes;
    QWidget *m_functionPanel = nullptr;
    QWidget *m_reminderPanel = nullptr;
    QWidget *m_switchPanel = nullptr;
    QWidget *m_queryList = nullptr;
    QLabel *m_queryHeader = nullptr;
    QWidget *m_reportCentre = nullptr;
    QWidget *m_helpArea = nullptr;
    QTabWidget *m_reminderTabs = nullptr;
    QTableView *m_scheduleGrid = nullptr;
    QTableView *m_birthdayGrid = nullptr;
    QLabel *m_birthdayFooter = nullptr;
    ReminderModel *m_scheduleModel = nullptr;
    ReminderModel *m_birthdayModel = nullptr;
    QCheckBox *m_startupSwitch = nullptr;
    bool m_built = false;
    QList<QLabel *> m_panels;
    QTimer *m_clock = nullptr;
    BackupAgeLabel *m_backupAge = nullptr;
    QDateTime m_backupAgeAt; // when it was last read
};

} // namespace mv
