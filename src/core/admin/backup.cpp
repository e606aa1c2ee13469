#include "core/admin/backup.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/data/db.h"
#include "core/data/dialect.h"
#include "core/data/readonlydb.h"
#include "core/data/safefile.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

QAtomicInteger<int> g_holdCounter;

const QString kInUse =
    u"数据文件正被其它程序使用（可能是另一台收银机或另一个窗口），请关闭其它程序后再试。"_s;

void VacuumInto(const QSqlDatabase &db, const QString &target)
{
    QSqlQuery q(db);
    q.prepare(u"vacuum into :target"_s);
    q.bindValue(u":target"_s, target);
    if (!q.exec())
        throw DbError(u"无法复制数据文件: "_s + q.lastError().text().trimmed());
}

// SQLite found the file damaged where it needed to read it.
class DamagedFile : public DbError
{
public:
    using DbError::DbError;
};

// Holds the data file for this program alone, from before a copy until after the swap: it is
// left in rollback-journal mode under an exclusive lock, which SQLite grants only when no other
// connection (of this or any other process) has the file open, and which keeps every other
// connection from reading or writing it until released. Anything another till committed before
// is in the main file by then (switching out of WAL mode checkpoints it), and nothing can be
// committed afterwards, so nothing is lost when the file is replaced.
class ExclusiveHold
{
public:
    explicit ExclusiveHold(const QString &path)
        : m_name(u"morvique-hold-"_s + QString::number(g_holdCounter.fetchAndAddRelaxed(1)))
        , m_path(path)
    {
        if (!lock()) {
            if (m_damaged)
                throw DamagedFile(u"数据文件已损坏: "_s + path);
            throw UserError(kInUse);
        }
    }
    ~ExclusiveHold()
    {
        release();
    }
    ExclusiveHold(const ExclusiveHold &) = delete;
    ExclusiveHold &operator=(const ExclusiveHold &) = delete;

    QSqlDatabase db() const
    {
        return QSqlDatabase::database(m_name, false);
    }
    // Renames the finished copy over the held file while the lock still keeps everybody out,
    // and removes the logs that belonged to the old file.
    void swapIn(TempFile &copy, QFileDevice::Permissions permissions)
    {
        copy.renameOver(m_path, permissions);
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            QFile::remove(m_path + QLatin1StringView(suffix));
    }

private:
    bool lock()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        db.setDatabaseName(m_path);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=1000"_s);
        bool held = db.open();
        if (held) {
            QSqlQuery q(db);
            held = q.exec(u"pragma locking_mode = exclusive"_s)
                   && q.exec(u"pragma journal_mode = delete"_s) && q.next()
                   && q.value(0).toString().compare(u"delete"_s, Qt::CaseInsensitive) == 0;
            q.finish();
            held = held && q.exec(u"begin exclusive"_s) && q.exec(u"commit"_s);
            const QString code = q.lastError().nativeErrorCode();
            m_damaged = !held && (code == u"11"_s || code == u"26"_s);
        }
        db = QSqlDatabase();
        if (!held)
            release();
        return held;
    }
    void release()
    {
        if (!QSqlDatabase::contains(m_name))
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QString m_name;
    QString m_path;
    bool m_damaged = false;
};

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QFileDevice::Permissions PermissionsOf(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() ? fi.permissions() : QFileDevice::Permissions(kOwnerOnly);
}

bool SameFile(const QString &a, const QString &b)
{
    if (QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath())
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    if (!ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath())
        return true;
    struct stat sa = {};
    struct stat sb = {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0
           && ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

// Copies a file as it lies (for a damaged data file that SQLite cannot read whole).
void CopyBytes(const QString &source, const QString &dest)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(u"无法读取文件: "_s + source + u" ("_s + in.errorString() + u')');
    AtomicFile out(dest);
    out.setPermissions(kOwnerOnly);
    if (!out.open())
        throw FileError(out.errorString());
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw FileError(u"无法读取文件: "_s + source + u" ("_s + in.errorString() + u')');
        out.device().write(chunk);
    }
    if (!out.commit())
        throw FileError(out.errorString());
}

QString Required(const QString &path, const QString &what)
{
    return u"所选文件不能用于恢复：%1。\n%2"_s.arg(what, QDir::toNativeSeparators(path));
}

} // namespace

QString BackupTimeStamp(const QDateTime &at)
{
    return at.toString(u"yyyy-MM-dd HH-mm-ss"_s);
}

QString BackupExtension(BackupFormat format)
{
    return format == BackupFormat::ServerDump ? u".dump"_s : u".db"_s;
}

BackupFormat BackupFormatOf(const QString &dataSource)
{
    return IsServerAddress(dataSource) ? BackupFormat::ServerDump : BackupFormat::DataFile;
}

QString
BackupFilePath(const QString &folder, const QDateTime &at, BackupReason reason, BackupFormat format)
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
    case BackupReason::Automatic:
        suffix = u"自动备份"_s;
        break;
    }
    return folder + u'/' + BackupTimeStamp(at) + suffix + BackupExtension(format);
}

QString WithDataFileSuffix(const QString &name)
{
    return WithBackupExtension(name, BackupFormat::DataFile);
}

QString WithBackupExtension(const QString &name, BackupFormat format)
{
    const QString extension = BackupExtension(format);
    return name.endsWith(extension, Qt::CaseInsensitive) ? name : name + extension;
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

void CheckBackupDestination(const QString &dataPath, const QString &rawDest)
{
    const QString dest = rawDest.trimmed();
    if (dest.isEmpty())
        throw UserError(u"没有备份文件名"_s);
    if (QFileInfo(dest).isDir())
        throw UserError(
            u"“%1”是一个文件夹，请输入备份文件名。"_s.arg(QDir::toNativeSeparators(dest)));
    if (dataPath.trimmed().isEmpty())
        return;
    const QString data = dataPath.trimmed();
    for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s, u"-journal"_s}) {
        if (SameFile(dest, data + suffix))
            throw UserError(
                u"不能备份到正在使用的数据文件上（这会毁掉数据），请另选一个文件名。\n"_s
                + QDir::toNativeSeparators(dest));
    }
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
    CheckBackupDestination(db.path(), dest);
    const QFileInfo target(dest);
    RemoveStaleTemporaries(target.absolutePath());
    TempFile slot(target.absolutePath(), u"backup"_s);
    Query(db, u"vacuum into :target"_s).bind(u"target"_s, slot.path()).exec();
    slot.renameOver(target.absoluteFilePath(), kOwnerOnly);
}

namespace {

// A backup of the data file at `source` (not the one in use) into `rawDest`: checked, copied by
// `copy` from a read-only connection into an owner-only temporary beside the destination, and
// renamed into place only when complete.
void BackupFileThrough(const QString &source,
                       const QString &rawDest,
                       const std::function<void(const ReadOnlyDb &, const QString &)> &copy)
{
    const QString dest = rawDest.trimmed();
    CheckBackupDestination(source, dest);
    if (!QFileInfo(source).isFile())
        throw DbError(u"数据文件不存在: "_s + source);
    const QFileInfo target(dest);
    RemoveStaleTemporaries(target.absolutePath());
    TempFile slot(target.absolutePath(), u"backup"_s);
    {
        ReadOnlyDb src(source);
        if (!src.isOpen())
            throw DbError(u"无法打开数据文件: "_s + src.error());
        copy(src, slot.path());
    }
    slot.renameOver(target.absoluteFilePath(), kOwnerOnly);
}

} // namespace

void BackupDataFile(const QString &source, const QString &rawDest)
{
    BackupFileThrough(source, rawDest, [](const ReadOnlyDb &src, const QString &into) {
        VacuumInto(src.db(), into);
    });
}

namespace {

// SQLite's connection under a QtSql connection to a data file.
sqlite3 *HandleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// A connection of our own to a file being written, through SQLite's C API.
class RawFile
{
public:
    explicit RawFile(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(),
                            &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr)
            != SQLITE_OK)
            fail(u"无法写入备份文件"_s);
    }
    ~RawFile()
    {
        sqlite3_close(m_db);
    }
    RawFile(const RawFile &) = delete;
    RawFile &operator=(const RawFile &) = delete;
    sqlite3 *handle() const
    {
        return m_db;
    }
    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(u"无法写入备份文件"_s);
    }
    [[noreturn]] void fail(const QString &what) const
    {
        throw DbError(what + u": "_s + QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "?"));
    }

private:
    sqlite3 *m_db = nullptr;
};

void CopyInSteps(const ReadOnlyDb &src, const QString &dest, int pagesPerStep, int pauseMs)
{
    sqlite3 *source = HandleOf(src.db());
    if (!source)
        throw DbError(u"无法复制数据文件: 不是数据文件的连接"_s);
    // One read transaction over the whole copy: every slice reads the same moment of the file,
    // and what other connections commit meanwhile (into the log) does not restart the copy.
    QSqlQuery begin(src.db());
    if (!begin.exec(u"begin"_s) || !begin.exec(u"select count(*) from sqlite_master"_s))
        throw DbError(u"无法复制数据文件: "_s + begin.lastError().text().trimmed());
    begin.finish();
    {
        RawFile out(dest);
        // The copy is a temporary file until it is checked and renamed into place (which syncs
        // it): no journal and no syncs while it is written.
        out.exec("pragma journal_mode=off");
        out.exec("pragma synchronous=off");
        sqlite3_backup *backup = sqlite3_backup_init(out.handle(), "main", source, "main");
        if (!backup)
            out.fail(u"无法复制数据文件"_s);
        int rc = SQLITE_OK;
        for (;;) {
            rc = sqlite3_backup_step(backup, std::max(1, pagesPerStep));
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                break;
            if (pauseMs > 0)
                usleep(useconds_t(pauseMs) * 1000);
        }
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw DbError(u"无法复制数据文件: "_s + QString::fromUtf8(sqlite3_errstr(rc)));
    }
    {
        // The pages came from a file in WAL mode, and so did its header: opened afresh, the copy
        // is turned into an ordinary file, as a restore and a check from read-only media expect.
        RawFile out(dest);
        out.exec("select count(*) from sqlite_master");
        out.exec("pragma journal_mode=delete");
    }
    QSqlQuery end(src.db());
    end.exec(u"commit"_s);
}

} // namespace

void BackupDataFileInSteps(const QString &source,
                           const QString &rawDest,
                           int pagesPerStep,
                           int pauseMs)
{
    BackupFileThrough(source, rawDest, [&](const ReadOnlyDb &src, const QString &into) {
        CopyInSteps(src, into, pagesPerStep, pauseMs);
    });
}

QStringList RequiredTables()
{
    static const QStringList tables = [] {
        QStringList out;
        QFile f(u":/schema.sql"_s);
        if (f.open(QIODevice::ReadOnly)) {
            static const QRegularExpression re(u"create\\s+table\\s+(\\w+)"_s,
                                               QRegularExpression::CaseInsensitiveOption);
            const QString text = QString::fromUtf8(f.readAll());
            for (auto it = re.globalMatch(text); it.hasNext();)
                out << it.next().captured(1).toLower();
        }
        // Created by the upgrade when missing.
        out.removeAll(u"t_buy_tj"_s);
        out.removeAll(u"t_rc"_s);
        if (out.isEmpty())
            out = {u"t_user_info"_s, u"t_jbsz"_s, u"t_member"_s};
        return out;
    }();
    return tables;
}

void ValidateDataFile(const QString &rawPath)
{
    const QString path = rawPath.trimmed();
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists())
        throw UserError(Required(path, u"文件不存在"_s));
    if (!fi.isFile() || fi.size() == 0)
        throw UserError(Required(path, u"文件是空的"_s));

    ReadOnlyDb src(path);
    if (!src.isOpen())
        throw UserError(Required(path, u"无法打开该文件"_s));
    try {
        try {
            src.scalar(u"select count(*) from sqlite_master"_s);
        } catch (const DbError &) {
            throw UserError(Required(path, u"它不是本系统的数据文件"_s));
        }
        // A cut-off copy can pass the quick check (missing pages read as empty); its page count
        // tells. A log with content may legitimately hold pages beyond the main file's end.
        const QFileInfo wal(path + u"-wal"_s);
        if (!(wal.exists() && wal.size() > 0)) {
            const qint64 pages = src.scalar(u"pragma page_count"_s).toLongLong();
            const qint64 pageSize = src.scalar(u"pragma page_size"_s).toLongLong();
            if (pages * pageSize > fi.size())
                throw UserError(Required(path, u"文件不完整（被截断）"_s));
        }
        const QString check = src.scalar(u"pragma quick_check"_s).toString();
        if (check != u"ok"_s)
            throw UserError(Required(path, u"文件已损坏"_s));

        QStringList present;
        QSqlQuery q(src.db());
        if (!q.exec(u"select lower(name) from sqlite_master where type = 'table'"_s))
            throw UserError(Required(path, u"它不是本系统的数据文件"_s));
        while (q.next())
            present << q.value(0).toString();
        QStringList missing;
        for (const QString &table : RequiredTables()) {
            if (!present.contains(table))
                missing << table;
        }
        if (missing.contains(u"t_user_info"_s) || missing.contains(u"t_jbsz"_s)
            || missing.size() > 5)
            throw UserError(Required(path, u"它不是本系统的数据文件"_s));
        if (!missing.isEmpty())
            throw UserError(Required(path, u"缺少数据表 "_s + missing.join(u", "_s)));

        QSqlQuery stamp(src.db());
        if (stamp.exec(u"select * from t_jbsz limit 1"_s) && stamp.next()
            && stamp.record().indexOf(u"BBH"_s) >= 0) {
            const QString text = stamp.value(u"BBH"_s).toString().trimmed();
            bool ok = true;
            if (!text.isEmpty())
                text.toInt(&ok);
            if (!ok)
                throw UserError(Required(path, u"数据库版本号“%1”不是数字"_s.arg(text)));
        }
    } catch (const DbError &) {
        throw UserError(Required(path, u"无法读取该文件"_s));
    }
}

void RestoreDataFile(Db &db, const QString &rawSource, const QString &rawDataPath)
{
    const QString source = rawSource.trimmed();
    if (rawDataPath.trimmed().isEmpty())
        throw DbError(u"没有数据文件路径"_s);
    const QString dataPath = QFileInfo(rawDataPath.trimmed()).absoluteFilePath();
    ValidateDataFile(source);
    if (SameFile(source, dataPath))
        throw UserError(u"所选文件就是正在使用的数据文件，不能用它恢复自己。"_s);

    const QString folder = QFileInfo(dataPath).absolutePath();
    RemoveStaleTemporaries(folder);
    TempFile slot(folder, u"restore"_s);
    {
        ReadOnlyDb src(source);
        if (!src.isOpen())
            throw DbError(u"无法打开恢复文件: "_s + src.error());
        VacuumInto(src.db(), slot.path());
    }

    const bool wasOpen = db.isOpen();
    const QString openPath = db.path();
    db.close();
    try {
        if (QFileInfo(dataPath).isFile()) {
            try {
                ExclusiveHold hold(dataPath);
                hold.swapIn(slot, PermissionsOf(dataPath));
            } catch (const DamagedFile &) {
                // A damaged file cannot be locked through SQLite. SQLite removes the log when
                // the last connection closes: one still there belongs to another connection.
                if (QFile::exists(dataPath + u"-wal"_s))
                    throw UserError(kInUse);
                slot.renameOver(dataPath, PermissionsOf(dataPath));
                QFile::remove(dataPath + u"-shm"_s);
                QFile::remove(dataPath + u"-journal"_s);
            }
        } else {
            slot.renameOver(dataPath, kOwnerOnly);
        }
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

QString RestoreWithSafetyCopy(Db &db,
                              const QString &source,
                              const QString &dataPath,
                              const QString &backupFolder,
                              const QDateTime &now,
                              const StageCallback &stage)
{
    // Nothing is copied or replaced for a file that could not be used anyway.
    ValidateDataFile(source);
    if (!EnsureBackupFolder(backupFolder))
        throw FileError(u"无法创建备份文件夹: "_s + backupFolder);
    if (stage)
        stage(SafetyStage::SafetyCopy);
    const QString safety = BackupFilePath(backupFolder, now, BackupReason::BeforeRestore);
    try {
        BackupDataFile(db, safety);
    } catch (const DbError &) {
        // A damaged file cannot be read through the database; keep it as it lies instead, with
        // its log, so that nothing of it is lost.
        if (db.isOpen() && !db.path().isEmpty() && QFileInfo(db.path()).isFile()) {
            CopyBytes(db.path(), safety);
            const QFileInfo wal(db.path() + u"-wal"_s);
            if (wal.exists() && wal.size() > 0)
                CopyBytes(wal.absoluteFilePath(), safety + u"-wal"_s);
        } else {
            throw;
        }
    }
    if (stage)
        stage(SafetyStage::Replace);
    RestoreDataFile(db, source, dataPath);
    return safety;
}

void CompactDataFile(Db &db)
{
    if (!db.isOpen())
        throw DbError(u"数据文件未打开"_s);
    const QString openPath = db.path();
    const QString path = QFileInfo(openPath).absoluteFilePath();
    const QString folder = QFileInfo(path).absolutePath();
    RemoveStaleTemporaries(folder);
    TempFile slot(folder, u"compact"_s);

    db.close();
    try {
        ExclusiveHold hold(path);
        VacuumInto(hold.db(), slot.path());
        hold.swapIn(slot, PermissionsOf(path));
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

QString CompactWithSafetyCopy(Db &db,
                              const QString &backupFolder,
                              const QDateTime &now,
                              const StageCallback &stage)
{
    if (!EnsureBackupFolder(backupFolder))
        throw FileError(u"无法创建备份文件夹: "_s + backupFolder);
    if (stage)
        stage(SafetyStage::SafetyCopy);
    const QString safety = BackupFilePath(backupFolder, now, BackupReason::BeforeCompaction);
    BackupDataFile(db, safety);
    if (stage)
        stage(SafetyStage::Replace);
    CompactDataFile(db);
    return safety;
}

void RemoveStaleBackupTemporaries(const QString &dataPath, const QString &backupFolder)
{
    if (!dataPath.trimmed().isEmpty()) {
        const QString path = QFileInfo(dataPath.trimmed()).absoluteFilePath();
        RemoveStaleTemporaries(QFileInfo(path).absolutePath());
        // A compaction or restore interrupted while it held the file leaves the spent journal of
        // its lock behind; SQLite never reads one whose magic number is blanked. One with its
        // magic number is a live journal that SQLite rolls back at the next opening.
        QFile journal(path + u"-journal"_s);
        if (journal.open(QIODevice::ReadOnly)) {
            const QByteArray head = journal.read(8);
            journal.close();
            if (head.count('\0') == head.size())
                journal.remove();
        }
    }
    if (!backupFolder.trimmed().isEmpty())
        RemoveStaleTemporaries(backupFolder.trimmed());
}

} // namespace mv
