#pragma once

#include <QString>
#include <QStringList>

class QUrl;
class QWidget;

namespace mv {

class Prompt;

// Starts the desktop's own programs and pages. The context owns the one the windows use; tests
// put a recording stand-in in its place.
class DesktopLauncher
{
public:
    virtual ~DesktopLauncher() = default;
    // Full path of a program on PATH, or empty.
    virtual QString findExecutable(const QString &name) const;
    virtual bool startDetached(const QString &program, const QStringList &arguments);
    virtual bool openUrl(const QUrl &url);
};

// What "计算器" and "记事本" look for on PATH, in order of preference.
const QStringList &CalculatorPrograms();
const QStringList &TextEditorPrograms();

// "计算" and "计算器": starts the first calculator found, or says that none is installed.
void StartCalculator(DesktopLauncher &launcher, Prompt &prompt, QWidget *parent);
// "帮助": opens help/<page>.html of the program's folder in the browser, or says it is missing.
void OpenHelpPage(DesktopLauncher &launcher, Prompt &prompt, QWidget *parent, const QString &page);
// "记事本": the first text editor found; else the desktop opens a new empty text file; else it
// says that none is installed.
void StartTextEditor(DesktopLauncher &launcher, Prompt &prompt, QWidget *parent);

} // namespace mv
