/*
 * Finds the folder the program's modules live in and loads each module's shared library once per
 * process, handing out functions resolved from it. folder() returns the folder given to
 * setFolder() when one was given, and otherwise derives a folder from the program's own folder.
 * entry() loads a library under a lock and keeps it loaded until the process ends.
 */
#include "core/data/modules.h"

#include <map>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QMutex>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

Q_LOGGING_CATEGORY(lcModules, "morvique.modules")

QString &FolderOverride()
{
    // Empty means no folder was set, so setFolder with an empty string goes back to the derived
    // folder.
    static QString folder;
    return folder;
}

QString FileName(const QString &name)
{
    return u"libmorvique_"_s + name + u".so"_s;
}

} // namespace

QString Modules::folderFor(const QString &programFolder)
{
    // For a program in "/opt/x/bin" this is "/opt/x/lib/morvique/modules". It is used only when
    // the program's folder is named bin and that folder exists; otherwise the program's own folder
    // is used.
    const QString installed = QDir::cleanPath(programFolder + u"/../lib/morvique/modules"_s);
    if (QDir(programFolder).dirName() == u"bin"_s && QFileInfo(installed).isDir())
        return installed;
    return QDir::cleanPath(programFolder);
}

QString Modules::folder()
{
    const QString &set = FolderOverride();
    return set.isEmpty() ? folderFor(QCoreApplication::applicationDirPath()) : set;
}

void Modules::setFolder(const QString &folder)
{
    FolderOverride() = folder;
}

QFunctionPointer Modules::entry(const QString &name, const char *entry)
{
    static QMutex mutex;
    // Kept to the end: a module's code stays mapped (the objects it made may live that long).
    static std::map<QString, std::unique_ptr<QLibrary>> loaded;
    const QMutexLocker lock(&mutex);
    // operator[] makes an empty entry on the first ask. A library whose load failed stays in the
    // map, so later calls return null without trying to load it again.
    std::unique_ptr<QLibrary> &library = loaded[name];
    if (!library) {
        library = std::make_unique<QLibrary>(folder() + u'/' + FileName(name));
        if (!library->load())
            qCWarning(lcModules) << "module" << name << "not loaded:" << library->errorString();
    }
    if (!library->isLoaded())
        return nullptr;
    const QFunctionPointer f = library->resolve(entry);
    if (!f)
        qCWarning(lcModules) << "module" << name << "has no" << entry;
    return f;
}

} // namespace mv
