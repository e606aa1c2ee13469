/*
 * Decides where the program reads and writes its files. chooseHome and shippedFor decide for any
 * given executable folder; home and shipped feed them the running executable's folder. home is
 * worked out again on every call, so file, configFile, defaultDataFile, resource and prepareHome
 * all follow an override set before the call. resource prefers the home folder's copy, and
 * copyShippedTemplates seeds the home's prints folder from the shipped one.
 */
#include "core/data/apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString kShareFolder = u"share/morvique"_s;

// Only a folder named bin qualifies: /usr/local/bin gives /usr/local/share plus kShareFolder when
// that folder exists, and anything else gives an empty string.
QString InstalledShare(const QString &programFolder)
{
    const QDir dir(programFolder);
    if (dir.dirName() != u"bin"_s)
        return {};
    const QString share = QDir::cleanPath(programFolder + u"/../"_s + kShareFolder);
    return QFileInfo(share).isDir() ? share : QString();
}

// Folders of the system's own programs: nothing there belongs to the shop's user.
bool IsSystemFolder(const QString &programFolder)
{
    static const QString kSystemRoots[] = {
        u"/usr"_s, u"/bin"_s, u"/sbin"_s, u"/lib"_s, u"/lib64"_s, u"/opt"_s, u"/snap"_s};
    const QString path = QDir::cleanPath(programFolder);
    // Matching the root itself or the root plus a slash makes /opt/x count while /optx does not.
    for (const QString &root : kSystemRoots)
        if (path == root || path.startsWith(root + u'/'))
            return true;
    // A folder outside those roots still counts when it is a bin folder with an installed share
    // folder beside it.
    return !InstalledShare(programFolder).isEmpty();
}

bool IsWritableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

QString AppPaths::chooseHome(const QString &programFolder, const QString &userFolder)
{
    const bool writable = IsWritableFolder(programFolder);
    const QDir dir(programFolder);
    // Existing data wins over the system-folder test, so a writable folder that already holds
    // config.ini or data.db keeps serving as home.
    if (writable && (dir.exists(u"config.ini"_s) || dir.exists(u"data.db"_s)))
        return programFolder;
    if (!writable || IsSystemFolder(programFolder))
        return userFolder;
    return programFolder;
}

QString AppPaths::shippedFor(const QString &programFolder)
{
    const QString share = InstalledShare(programFolder);
    return share.isEmpty() ? programFolder : share;
}

QString AppPaths::userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Morvique"_s;
}

QString AppPaths::home()
{
    const QString env = qEnvironmentVariable("MORVIQUE_HOME");
    // A relative value is resolved against the current working directory, so it depends on where
    // the program was started.
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(env).absolutePath());
    return chooseHome(QCoreApplication::applicationDirPath(), userDataFolder());
}

QString AppPaths::file(const QString &name)
{
    return home() + u'/' + name;
}

QString AppPaths::configFile()
{
    return file(u"config.ini"_s);
}

QString AppPaths::defaultDataFile()
{
    return file(u"data.db"_s);
}

QString AppPaths::shipped()
{
    return shippedFor(QCoreApplication::applicationDirPath());
}

QString AppPaths::resource(const QString &name)
{
    const QString own = file(name);
    // Existence is checked on each call, so a copy the owner adds later takes over at once.
    if (QFileInfo::exists(own))
        return own;
    return shipped() + u'/' + name;
}

bool AppPaths::prepareHome(QString *folder)
{
    const QString path = home();
    if (folder)
        *folder = path;
    // mkpath also succeeds on an existing folder, so the writability check is what reports a
    // read-only home. The folder is reported even on failure.
    return QDir().mkpath(path) && IsWritableFolder(path);
}

int AppPaths::copyShippedTemplates(const QString &shippedFolder, const QString &homeFolder)
{
    const QDir from(shippedFolder + u"/prints"_s);
    const QString to = homeFolder + u"/prints"_s;
    // When the shipped and home prints folders are the same folder, nothing is copied onto itself.
    if (!from.exists() || QFileInfo(from.path()) == QFileInfo(to))
        return 0;
    const QStringList names = from.entryList({u"*.html"_s}, QDir::Files, QDir::Name);
    if (names.isEmpty() || !QDir().mkpath(to))
        return 0;
    int copied = 0;
    for (const QString &name : names) {
        const QString target = to + u'/' + name;
        // Existing files are skipped and failed copies pass silently, so the count covers new
        // files only.
        if (QFileInfo::exists(target))
            continue;
        // The shipped copy is read-only when installed; the owner's copy is theirs to edit.
        if (QFile::copy(from.filePath(name), target)) {
            // Owner read and write, everyone else read only.
            QFile::setPermissions(
                target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            ++copied;
        }
    }
    return copied;
}

} // namespace mv
