#include "core/admin/serverbackup.h"

#include <algorithm>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "core/data/db.h"
#include "core/data/dialect.h"
#include "core/data/safefile.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The newest of the server's tools, found on the PATH or where Debian keeps them.
QString Tool(const QString &name)
{
    QStringList folders;
    const QDir lib(u"/usr/lib/postgresql"_s);
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) {
        return a.toInt() > b.toInt();
    });
    for (const QString &v : std::as_const(versions))
        folders << lib.filePath(v + u"/bin"_s);
    QString found = QStandardPaths::findExecutable(name, folders);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        throw UserError(u"没有找到数据库工具 "_s + name + u"，请安装 postgresql-client"_s);
    return found;
}

QString Quoted(const QString &value)
{
    QString out = value;
    out.replace(u'\\', u"\\\\"_s);
    out.replace(u'\'', u"\\'"_s);
    return u'\'' + out + u'\'';
}

void Run(const QString &tool, const QStringList &arguments, const QString &failure)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(Tool(tool), arguments);
    if (!p.waitForStarted(10000))
        throw ServerToolError(failure + u"：无法启动 "_s + tool);
    p.closeWriteChannel();
    // A large shop's dump takes its time; there is no fixed limit.
    p.waitForFinished(-1);
    const QString errors = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw ServerToolError(failure + u"：\n"_s + errors);
}

} // namespace

QString ServerConnectionString(const QString &address)
{
    const ServerAddress a = ParseServerAddress(address);
    QStringList parts;
    if (!a.host.isEmpty())
        parts << u"host="_s + Quoted(a.host);
    if (a.port > 0)
        parts << u"port="_s + QString::number(a.port);
    if (!a.database.isEmpty())
        parts << u"dbname="_s + Quoted(a.database);
    if (!a.user.isEmpty())
        parts << u"user="_s + Quoted(a.user);
    for (const QString &option : a.options.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = option.indexOf(u'=');
        parts << option.left(eq) + u'=' + Quoted(option.mid(eq + 1));
    }
    return parts.join(u' ');
}

void BackupServerData(const QString &address, const QString &destination)
{
    const QString conninfo = ServerConnectionString(address);
    const QFileInfo target(destination);
    // The dump tool writes into a temporary file of ours: created for the owner alone before the
    // tool writes a byte of the shop's data into it, held by this process while it is written,
    // and swept at the next start when the backup was interrupted.
    RemoveStaleTemporaries(target.absolutePath());
    std::unique_ptr<TempFile> temp;
    try {
        temp = std::make_unique<TempFile>(target.absolutePath(), u"dump"_s);
    } catch (const FileError &e) {
        throw UserError(u"备份失败："_s + e.message());
    }
    Run(u"pg_dump"_s,
        {u"--format=custom"_s,
         u"--no-owner"_s,
         u"--file="_s + temp->path(),
         u"--dbname="_s + conninfo},
        u"备份失败"_s);
    try {
        temp->renameOver(target.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner);
    } catch (const FileError &) {
        throw UserError(u"备份失败：无法写入 "_s + destination);
    }
}

void RestoreServerData(const QString &address, const QString &source)
{
    if (!QFileInfo(source).isFile())
        throw UserError(u"恢复失败：备份文件不存在 "_s + source);
    Run(u"pg_restore"_s,
        {u"--clean"_s,
         u"--if-exists"_s,
         u"--no-owner"_s,
         u"--single-transaction"_s,
         u"--exit-on-error"_s,
         u"--dbname="_s + ServerConnectionString(address),
         source},
        u"恢复失败"_s);
}

QString CheckServerDump(const QString &dump)
{
    if (!QFileInfo(dump).isFile())
        return u"备份文件不存在 "_s + QDir::toNativeSeparators(dump);
    try {
        // The tool reads the whole table of contents: a file cut short or not a dump fails.
        Run(u"pg_restore"_s, {u"--list"_s, u"--file=/dev/null"_s, dump}, u"不是完整的数据库备份"_s);
    } catch (const UserError &e) {
        return e.message();
    }
    return {};
}

QString RestoreServerWithSafetyCopy(Db &db,
                                    const QString &source,
                                    const QString &backupFolder,
                                    const QDateTime &now,
                                    const StageCallback &stage)
{
    const QString address = db.path();
    if (!db.isServer())
        throw UserError(u"恢复失败：当前使用的不是数据库服务器"_s);
    if (!QFileInfo(source).isFile())
        throw UserError(u"恢复失败：备份文件不存在 "_s + QDir::toNativeSeparators(source));
    if (!CheckServerDump(source).isEmpty())
        throw UserError(u"所选文件不能用于恢复：它不是完整的数据库备份。\n"_s + source);
    if (!EnsureBackupFolder(backupFolder))
        throw UserError(u"恢复失败：无法创建备份文件夹 "_s
                        + QDir::toNativeSeparators(backupFolder));
    if (stage)
        stage(SafetyStage::SafetyCopy);
    const QString safety =
        BackupFilePath(backupFolder, now, BackupReason::BeforeRestore, BackupFormat::ServerDump);
    BackupServerData(address, safety);
    if (stage)
        stage(SafetyStage::Replace);
    // Our own statements must not hold anything the restore replaces.
    db.close();
    try {
        RestoreServerData(address, source);
    } catch (...) {
        try {
            db.open(address);
        } catch (const DbError &) {
            // The server went away as well; the next window to use it reports that.
        }
        throw;
    }
    return safety;
}

} // namespace mv
