#include "core/admin/backup.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include "core/data/db.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

QAtomicInteger<int> g_sourceCounter;

QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// fsync through a read-only descriptor (works for folders as well).
bool SyncPath(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A reserved, still empty file beside the final one. SQLite writes the copy into it (an empty
// file is accepted as a VACUUM target); it is then renamed over the final name in one step, or
// removed again when anything fails on the way.
class TempSlot
{
public:
    explicit TempSlot(const QString &folder)
        : m_file(folder + u"/.morvique-XXXXXX.tmp"_s)
    {
        if (!m_file.open())
            throw DbError(u"无法在文件夹中写入文件: "_s + folder + u" ("_s + m_file.errorString()
                          + u')');
        m_file.close();
    }
    QString path() const
    {
        return m_file.fileName();
    }
    // Flushes the copy to disk, then renames it over `dest` (replacing it) and flushes the folder,
    // so that after a power cut the name points either at the old file or at the whole new one.
    void renameOver(const QString &dest, QFileDevice::Permissions permissions)
    {
        const QString from = path();
        if (!QFile::setPermissions(from, permissions))
            throw DbError(u"无法设置文件权限: "_s + from);
        if (!SyncPath(from))
            throw DbError(u"无法写入磁盘: "_s + from + u" ("_s + ErrnoText() + u')');
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(dest).constData()) != 0)
            throw DbError(u"无法替换文件: "_s + dest + u" ("_s + ErrnoText() + u')');
        m_file.setAutoRemove(false);
        SyncPath(QFileInfo(dest).absolutePath());
    }

private:
    QTemporaryFile m_file;
};

QVariant Scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(q.lastError().text().trimmed() + u" ["_s + sql + u']');
    return q.next() ? q.value(0) : QVariant();
}

void VacuumInto(const QSqlDatabase &db, const QString &target)
{
    QSqlQuery q(db);
    q.prepare(u"vacuum into :target"_s);
    q.bindValue(u":target"_s, target);
    if (!q.exec())
        throw DbError(u"无法复制数据文件: "_s + q.lastError().text().trimmed());
}

// A read-only connection of its own to a file that the program does not have open.
class SourceConnection
{
public:
    explicit SourceConnection(const QString &path)
        : m_name(u"morvique-source-"_s + QString::number(g_sourceCounter.fetchAndAddRelaxed(1)))
        , m_wal(path + u"-wal"_s)
        , m_shm(path + u"-shm"_s)
        , m_hadLog(QFile::exists(m_wal) || QFile::exists(m_shm))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"_s);
        if (!db.open())
            m_error = db.lastError().text().trimmed();
    }
    ~SourceConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        // A read-only connection to a file in WAL mode creates an empty log and index that it
        // cannot remove when it closes; do not leave them behind in the operator's folder.
        if (!m_hadLog && QFileInfo(m_wal).size() == 0) {
            QFile::remove(m_wal);
            QFile::remove(m_shm);
        }
    }
    SourceConnection(const SourceConnection &) = delete;
    SourceConnection &operator=(const SourceConnection &) = delete;

    bool isOpen() const
    {
        return m_error.isEmpty();
    }
    const QString &error() const
    {
        return m_error;
    }
    QSqlDatabase db() const
    {
        return QSqlDatabase::database(m_name, false);
    }

private:
    QString m_name;
    QString m_wal;
    QString m_shm;
    bool m_hadLog;
    QString m_error;
};

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QFileDevice::Permissions PermissionsOf(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() ? fi.permissions() : QFileDevice::Permissions(kOwnerOnly);
}

// Puts the finished copy in place of the closed data file. When `mustBeUnused`, the file must not
// be open anywhere else: SQLite removes the write-ahead log when the last connection closes, so a
// log that is still there after ours closed belongs to another connection, which would go on
// writing into the replaced file and lose its work.
void ReplaceClosedFile(TempSlot &slot, const QString &path, bool mustBeUnused)
{
    const QString wal = path + u"-wal"_s;
    const QString shm = path + u"-shm"_s;
    if (mustBeUnused && QFile::exists(wal))
        throw DbError(u"数据文件正被其它程序使用: "_s + path);
    // A leftover log of the old file would otherwise be replayed into the new one.
    if ((QFile::exists(wal) && !QFile::remove(wal)) || (QFile::exists(shm) && !QFile::remove(shm)))
        throw DbError(u"无法删除旧的日志文件: "_s + path);
    slot.renameOver(path, PermissionsOf(path));
}

// Fails at once, instead of after the copy, when another connection holds the write lock.
void RequireNoWriter(Db &db)
{
    const QString previous = db.scalar(u"pragma busy_timeout"_s).toString();
    db.exec(u"pragma busy_timeout = 250"_s);
    bool busy = false;
    try {
        db.exec(u"begin immediate"_s);
        db.exec(u"rollback"_s);
    } catch (const DbError &) {
        busy = true;
    }
    db.exec(u"pragma busy_timeout = "_s + QString::number(previous.toInt()));
    if (busy)
        throw DbError(u"数据文件正被其它程序使用: "_s + db.path());
}

bool SamePath(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

QString BackupTimeStamp(const QDateTime &at)
{
    return at.toString(u"yyyy-MM-dd HH-mm-ss"_s);
}

QString BackupFilePath(const QString &folder, const QDateTime &at, BackupReason reason)
{
    QString suffix;
    switch (reason) {
    case BackupReason::Plain:
        break;
    case BackupReason::BeforeRestore:
        suffix = u"恢复前的备份"_s;
        break;
    case BackupReason::BeforeCompaction:
        suffix = u"优化前的备份"_s;
        break;
    }
    return folder + u'/' + BackupTimeStamp(at) + suffix + u".db"_s;
}

QString WithDataFileSuffix(const QString &name)
{
    return name.endsWith(u".db"_s, Qt::CaseInsensitive) ? name : name + u".db"_s;
}

bool EnsureBackupFolder(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    if (QFileInfo(folder).isDir())
        return true;
    // One level only, as the shop expects: a folder under a missing parent is an error.
    return QDir().mkdir(folder);
}

void BackupDataFile(Db &db, const QString &rawDest)
{
    const QString dest = rawDest.trimmed();
    if (!db.isOpen()) {
        // After a restore the connection stays closed; the file can still be copied.
        if (db.path().isEmpty())
            throw DbError(u"数据文件未打开"_s);
        BackupDataFile(db.path(), dest);
        return;
    }
    if (dest.isEmpty())
        throw DbError(u"没有备份文件名"_s);
    const QFileInfo target(dest);
    TempSlot slot(target.absolutePath());
    Query(db, u"vacuum into :target"_s).bind(u"target"_s, slot.path()).exec();
    slot.renameOver(target.absoluteFilePath(), kOwnerOnly);
}

void BackupDataFile(const QString &source, const QString &rawDest)
{
    const QString dest = rawDest.trimmed();
    if (dest.isEmpty())
        throw DbError(u"没有备份文件名"_s);
    if (!QFileInfo(source).isFile())
        throw DbError(u"数据文件不存在: "_s + source);
    const QFileInfo target(dest);
    TempSlot slot(target.absolutePath());
    {
        SourceConnection src(source);
        if (!src.isOpen())
            throw DbError(u"无法打开数据文件: "_s + src.error());
        VacuumInto(src.db(), slot.path());
    }
    slot.renameOver(target.absoluteFilePath(), kOwnerOnly);
}

void ValidateDataFile(const QString &rawPath)
{
    const QString path = rawPath.trimmed();
    const UserError refused(u"不是有效的数据文件: "_s + path);
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isFile() || fi.size() == 0)
        throw refused;

    SourceConnection src(path);
    if (!src.isOpen())
        throw refused;
    try {
        const QSqlDatabase db = src.db();
        Scalar(db, u"select count(*) from sqlite_master"_s);
        // A cut-off copy can pass the quick check (missing pages read as empty); its page count
        // tells. A log with content may legitimately hold pages beyond the main file's end.
        const QFileInfo wal(path + u"-wal"_s);
        if (!(wal.exists() && wal.size() > 0)) {
            const qint64 pages = Scalar(db, u"pragma page_count"_s).toLongLong();
            const qint64 pageSize = Scalar(db, u"pragma page_size"_s).toLongLong();
            if (pages * pageSize > fi.size())
                throw refused;
        }
        if (Scalar(db, u"pragma quick_check"_s).toString() != u"ok"_s)
            throw refused;
        const qint64 tables = Scalar(db,
                                     u"select count(*) from sqlite_master where type = 'table' "
                                     "and name in ('t_user_info', 't_jbsz')"_s)
                                  .toLongLong();
        if (tables != 2)
            throw refused;
    } catch (const DbError &) {
        throw refused;
    }
}

void RestoreDataFile(Db &db, const QString &rawSource, const QString &rawDataPath)
{
    const QString source = rawSource.trimmed();
    if (rawDataPath.trimmed().isEmpty())
        throw DbError(u"没有数据文件路径"_s);
    const QString dataPath = QFileInfo(rawDataPath.trimmed()).absoluteFilePath();
    ValidateDataFile(source);

    TempSlot slot(QFileInfo(dataPath).absolutePath());
    {
        SourceConnection src(source);
        if (!src.isOpen())
            throw DbError(u"无法打开恢复文件: "_s + src.error());
        VacuumInto(src.db(), slot.path());
    }

    const bool wasOpen = db.isOpen();
    const QString openPath = db.path();
    const bool ownsDataFile = wasOpen && SamePath(openPath, dataPath);
    db.close();
    try {
        ReplaceClosedFile(slot, dataPath, ownsDataFile);
    } catch (...) {
        if (wasOpen) {
            try {
                db.open(openPath);
            } catch (const DbError &) {
                // Reported through the original failure.
            }
        }
        throw;
    }
}

void CompactDataFile(Db &db)
{
    if (!db.isOpen())
        throw DbError(u"数据文件未打开"_s);
    const QString openPath = db.path();
    const QString path = QFileInfo(openPath).absoluteFilePath();
    RequireNoWriter(db);

    TempSlot slot(QFileInfo(path).absolutePath());
    Query(db, u"vacuum into :target"_s).bind(u"target"_s, slot.path()).exec();
    db.close();
    try {
        ReplaceClosedFile(slot, path, true);
    } catch (...) {
        try {
            db.open(openPath);
        } catch (const DbError &) {
            // Reported through the original failure.
        }
        throw;
    }
    db.open(openPath);
}

} // namespace mv
