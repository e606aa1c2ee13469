#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class QWidget;

namespace mv {

class AppContext;

// The program's main window: menu, tool bar, navigation, function buttons, query list, report
// centre, start-up reminders, help area and the status bar that shows the operator session.
class Tt_main : public QMainWindow
{
    Q_OBJECT
public:
    explicit Tt_main(AppContext &ctx, QWidget *parent = nullptr);
    ~Tt_main() override;

    // The caption: shop name, "-", product name.
    QString captionText() const;
    // Shows the session in the status bar (panels 0, 1 and 3).
    void showSession();
    // Back to the state after a login: only navigation, the fixed buttons and, when the start-up
    // switch is on, the reminder panel.
    void resetNavigation();

    enum class Section { Sales, Members, System, Reports };
    void navigate(Section section);

    // Controls by caption, for the command table and for tests.
    QPushButton *button(const QString &caption) const;
    QAction *action(const QString &caption) const;
    QWidget *reminderPanel() const;
    QWidget *switchPanel() const;
    QWidget *queryList() const;
    QWidget *reportCentre() const;
    QWidget *helpArea() const;
    QLabel *statusPanel(int index) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildCentre();
    void buildStatusBar();
    void tick();
    QPushButton *addButton(QWidget *parent, const QString &caption, const QString &objectName);

    AppContext &m_ctx;
    QHash<QString, QPushButton *> m_buttons;
    QHash<QString, QAction *> m_actions;
    QList<QPushButton *> m_navDependent;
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
    QCheckBox *m_startupSwitch = nullptr;
    QList<QLabel *> m_panels;
    QTimer *m_clock = nullptr;
};

} // namespace mv
