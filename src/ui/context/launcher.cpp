/*
 * Starts desktop programs and opens help pages through a DesktopLauncher, so tests can record the
 * calls. Each starter tries its candidates in order. It returns at the first success, and only
 * when all fail does it tell the operator through Prompt.
 */
#include "ui/context/launcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "core/data/apppaths.h"
#include "ui/context/captions.h"
#include "ui/context/prompt.h"

using namespace Qt::StringLiterals;

namespace mv {

// Built once on first use; the order of the list is the order in which the programs are tried.
const QStringList &CalculatorPrograms()
{
    static const QStringList programs = {
        u"gnome-calculator"_s, u"kcalc"_s, u"galculator"_s, u"qalculate-gtk"_s};
    return programs;
}

const QStringList &TextEditorPrograms()
{
    static const QStringList programs = {
        u"gedit"_s, u"gnome-text-editor"_s, u"kate"_s, u"mousepad"_s, u"xed"_s};
    return programs;
}

QString DesktopLauncher::findExecutable(const QString &name) const
{
    return QStandardPaths::findExecutable(name);
}

bool DesktopLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool DesktopLauncher::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void StartCalculator(DesktopLauncher &launcher, Prompt &prompt, QWidget *parent)
{
    // A program that is found but fails to start does not stop the search; the next one is tried.
    for (const QString &name : CalculatorPrograms()) {
        const QString path = launcher.findExecutable(name);
        if (!path.isEmpty() && launcher.startDetached(path, {}))
            return;
    }
    prompt.info(parent,
                kTip,
                u"没有找到计算器程序,请先安装一个计算器(如 gnome-calculator 或 galculator)"_s);
}

void OpenHelpPage(DesktopLauncher &launcher, Prompt &prompt, QWidget *parent, const QString &page)
{
    // For page "sale" this looks for help/sale.html among the program's resources.
    const QString name = u"help/"_s + page + u".html"_s;
    const QString file = AppPaths::resource(name);
    // The file must exist and the desktop must accept the URL; otherwise the operator is told the
    // file is missing.
    if (QFileInfo(file).isFile() && launcher.openUrl(QUrl::fromLocalFile(file)))
        return;
    prompt.info(parent, kTip, u"没有找到帮助文件 "_s + name);
}

namespace {

// An empty text file for "记事本" when only xdg-open is there to open it.
QString NewTextFile()
{
    const QDir home(QDir::homePath());
    QString path = home.filePath(u"新建文本文档.txt"_s);
    // The first free name wins: 新建文本文档.txt, then 新建文本文档(2).txt, (3) and so on.
    for (int n = 2; QFile::exists(path); ++n)
        path = home.filePath(u"新建文本文档(%1).txt"_s.arg(n));
    QFile f(path);
    // Opening for writing creates the empty file. On failure an empty path is returned, and the
    // caller falls through to its message.
    if (!f.open(QIODevice::WriteOnly))
        return {};
    return path;
}

} // namespace

void StartTextEditor(DesktopLauncher &launcher, Prompt &prompt, QWidget *parent)
{
    for (const QString &name : TextEditorPrograms()) {
        const QString path = launcher.findExecutable(name);
        if (!path.isEmpty() && launcher.startDetached(path, {}))
            return;
    }
    // No editor we know of: let the desktop open a new empty text file.
    const QString opener = launcher.findExecutable(u"xdg-open"_s);
    // Without xdg-open, no file is created.
    if (!opener.isEmpty()) {
        const QString file = NewTextFile();
        if (!file.isEmpty() && launcher.startDetached(opener, {file}))
            return;
    }
    // Shown when no editor started and the xdg-open fallback did not start either.
    prompt.info(parent, kTip, u"没有找到文本编辑器,请先安装一个文本编辑器(如 gedit 或 mousepad)"_s);
}

} // namespace mv
