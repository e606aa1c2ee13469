#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/admin/rights.h"

class QUrl;

class QWidget;

namespace mv {

// The main window's commands as one table: which controls run each command, the right it tests,
// the refusal it shows, and the window it opens with which mode.

enum class ControlKind { Menu, Tool, Button };

// One control that runs a command. Function, query and report buttons are named by their exact
// captions, trailing blanks included, as the main window registers them.
struct CommandControl
{
    ControlKind kind;
    QString caption;
    // Asked (caption "提示", Yes/No) before the command runs; empty when nothing is asked.
    QString question = {};
};

enum class CommandAction {
    OpenWindow,     // test the right, then open `target` modally with `mode`
    ChangeOperator, // log in again
    Calculator,
    Notepad,
    Website,
    Feedback,
    UserGuide,
    Exit, // close the main window (with its confirmation)
};

struct CommandGuard
{
    QString right; // empty: no test
    RefusalWording wording = RefusalWording::Manager;
    QString refusalName;
    // The operator named "系统管理员" passes without the right.
    bool administratorExempt = false;

    QString refusal() const
    {
        return RefusalText(wording, refusalName);
    }
};

struct Command
{
    CommandAction action;
    QList<CommandControl> controls;
    CommandGuard guard = {};
    int mode = kNoMode;
    QString target = {}; // window name in the registry

    static constexpr int kNoMode = 0;
};

const QList<Command> &Commands();

// Shown on the controls of a command whose window this build does not have.
inline const QString kUnavailableTip = QStringLiteral("此功能尚未安装");

// What "计算器" and "记事本" look for on PATH, in order of preference.
const QStringList &CalculatorPrograms();
const QStringList &TextEditorPrograms();
// The vendor's pages.
QUrl WebsiteUrl();
QUrl FeedbackUrl();

// Starts the desktop's own programs and pages. Tests put a recording stand-in in its place.
class DesktopLauncher
{
public:
    virtual ~DesktopLauncher() = default;
    // Full path of a program on PATH, or empty.
    virtual QString findExecutable(const QString &name) const;
    virtual bool startDetached(const QString &program, const QStringList &arguments);
    virtual bool openUrl(const QUrl &url);
};

class Prompt;

// The launcher of the real desktop, for windows that are not handed another.
DesktopLauncher &SystemLauncher();
// "计算" and "计算器": starts the first calculator found, or says that none is installed.
void StartCalculator(DesktopLauncher &launcher, Prompt &prompt, QWidget *parent);
// "帮助": opens help/<page>.html of the program's folder in the browser, or says it is missing.
void OpenHelpPage(DesktopLauncher &launcher, Prompt &prompt, QWidget *parent, const QString &page);

} // namespace mv
