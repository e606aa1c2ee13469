#include "core/admin/serverbackup.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "core/data/dialect.h"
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
        throw UserError(failure + u"：无法启动 "_s + tool);
    p.closeWriteChannel();
    // A large shop's dump takes its time; there is no fixed limit.
    p.waitForFinished(-1);
    const QString errors = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw UserError(failure + u"：\n"_s + errors);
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
    const QString temp = destination + u".part"_s;
    QFile::remove(temp);
    try {
        Run(u"pg_dump"_s,
            {u"--format=custom"_s, u"--no-owner"_s, u"--file="_s + temp, u"--dbname="_s + conninfo},
            u"备份失败"_s);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(destination);
    if (!QFile::rename(temp, destination)) {
        QFile::remove(temp);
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

} // namespace mv
