#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/admin/rights.h"
#include "ui/context/windowopening.h"

class QUrl;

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
    WindowOpening opening = {}; // the target's mode; none for a window without modes
    QString target = {};        // window name in the registry
};

const QList<Command> &Commands();

// The vendor's pages.
QUrl WebsiteUrl();
QUrl FeedbackUrl();

} // namespace mv
