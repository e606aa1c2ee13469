/*
 * Makes, checks and records backups of the data file or of a database server dump. RunAutomatic
 * drives both kinds: a callback writes the copy and reports any fault, and the result goes into an
 * ini record kept beside the copies. Next comes a manifest of row counts, the newest bill and the
 * journal head, and finally the older automatic copies are pruned. For the data file, the main
 * tables are counted before and after the copy, and the copy must pass integrity_check with counts
 * between the two. The config keeps the day of the last automatic run and a failure message that
 * TakePendingBackupFailure hands out once. ListBackups and its readers rely on the timestamp at
 * the start of each file name.
 */
#include "core/admin/autobackup.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include "core/admin/backup.h"
#include "core/admin/serverbackup.h"
#include "core/audit/backupcare.h"
#include "core/data/background.h"
#include "core/data/config.h"
#include "core/data/db.h"
#include "core/data/ini.h"
#include "core/data/readonlydb.h"
#include "core/data/safefile.h"
#include "core/error.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// One of SQLite's own checks run to the end: every line other than "ok" is a fault.
struct CheckOutcome
{
    bool ran = false;
    QStringList faults;
    // Filled from the query's last error after the rows run out, so faults read before a read
    // failure are still kept.
    QString readError; // the file could not be read to the end
};

CheckOutcome RunCheck(const QSqlDatabase &db, const QString &pragma)
{
    CheckOutcome out;
    QSqlQuery q(db);
    if (!q.exec(pragma))
        return out;
    out.ran = true;
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line != u"ok"_s)
            out.faults << line;
    }
    // An error met while stepping through the rows, for example an unreadable page, shows up here
    // and not in exec's result.
    if (q.lastError().isValid())
        out.readError = q.lastError().text().trimmed();
    return out;
}

// There is one record per backup folder, and each section is named after a backup's file name.
const QString kRecordName = u"备份检查记录.ini"_s;
// ListBackups compares the stored JIANCHA value with exactly this text to decide checkedOk.
const QString kPassed = u"通过"_s;

// The tables whose rows the check counts: the ones a shop cannot afford to lose.
const QStringList &MainTables()
{
    static const QStringList tables = {
        u"t_user_info"_s,
        u"t_jbsz"_s,
        u"t_member"_s,
        u"t_member_gz"_s,
        u"t_goods_info"_s,
        u"t_bill_header"_s,
        u"t_bill_detail"_s,
        u"t_store"_s,
        u"t_sz_detail"_s,
        u"t_company_info"_s,
    };
    return tables;
}

Ini Record(const QString &folder)
{
    return Ini(QDir(folder).filePath(kRecordName));
}

// Group 1 is the timestamp and group 2 is whatever follows it before the extension. For example,
// "2024-03-05 21-30-00自动备份.db" gives group 2 = "自动备份", which marks an automatic copy.
const QRegularExpression &BackupName(BackupFormat format = BackupFormat::DataFile)
{
    static const QRegularExpression file(
        u"^(\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2})(.*)\\.db$"_s);
    static const QRegularExpression dump(
        u"^(\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2})(.*)\\.dump$"_s);
    return format == BackupFormat::ServerDump ? dump : file;
}

// Only the newest automatic backups of a format stay; the others are removed oldest first.
void KeepNewestAutomatic(const QString &folder, int keep, BackupFormat format)
{
    QStringList automatic;
    // The names start with "yyyy-MM-dd HH-mm-ss", so sorting by name is oldest first. The filter
    // only admits automatic copies, so manual backups never count against keep.
    const QStringList names =
        QDir(folder).entryList({u"*自动备份"_s + BackupExtension(format)}, QDir::Files, QDir::Name);
    for (const QString &n : names) {
        if (BackupName(format).match(n).hasMatch())
            automatic << n;
    }
    // With keep 30 and 32 automatic copies, the two oldest are removed; a name leaves the list
    // even if its removal fails, so the loop always ends.
    while (automatic.size() > keep)
        QFile::remove(QDir(folder).filePath(automatic.takeFirst()));
}

// Counts in one read transaction, so that they belong to one moment.
TableCounts CountTables(const ReadOnlyDb &db)
{
    TableCounts counts;
    QSqlQuery begin(db.db());
    // The explicit transaction makes every count below read the same snapshot, even while the till
    // keeps writing.
    begin.exec(u"begin"_s);
    QStringList present;
    {
        QSqlQuery q(db.db());
        // MainTables holds lower-case names, so table names are lowered before comparing.
        if (!q.exec(u"select lower(name) from sqlite_master where type = 'table'"_s))
            throw DbError(u"无法读取数据表"_s);
        while (q.next())
            present << q.value(0).toString();
    }
    for (const QString &table : MainTables()) {
        // A missing table is left out of the counts rather than counted as 0; VerifyBackupCopy
        // then reads it as -1 and rejects the copy.
        if (!present.contains(table))
            continue;
        RequireIdentifier(table);
        counts.insert(table, db.scalar(u"select count(*) from "_s + table).toLongLong());
    }
    QSqlQuery end(db.db());
    end.exec(u"commit"_s);
    return counts;
}

} // namespace

const QStringList &BackupCountedTables()
{
    return MainTables();
}

// The defaults are on, at login, and keep 30. Only the exact text "退出" selects AtExit, and a keep
// below 1 (0 or -5, say) falls back to 30.
AutoBackupSettings ReadAutoBackupSettings(Config &config)
{
    AutoBackupSettings s;
    const Ini &ini = config.ini();
    s.enabled = ini.readBool(u"CONFIG"_s, u"ZIDONGBEIFEN"_s, true);
    s.moment = ini.readString(u"CONFIG"_s, u"ZIDONGBEIFENSHIJI"_s) == u"退出"_s
                   ? AutoBackupMoment::AtExit
                   : AutoBackupMoment::AtLogin;
    s.keep = ini.readInt(u"CONFIG"_s, u"BAOLIUBEIFEN"_s, 30);
    if (s.keep < 1)
        s.keep = 30;
    return s;
}

// An empty record is always due. So is any recorded day other than today, including a later one
// after the clock was set back.
bool AutomaticBackupDue(Config &config, const QDate &today)
{
    const QString last = config.ini().readString(u"CONFIG"_s, u"ZIDONGBEIFENRIQI"_s);
    return last != today.toString(u"yyyy-MM-dd"_s);
}

// The day is written whether or not the run succeeded, so a failure is not retried the same day. A
// success does not clear an earlier failure message.
void RecordAutomaticBackup(Config &config, const QDate &day, const AutoBackupResult &result)
{
    config.ini().writeString(u"CONFIG"_s, u"ZIDONGBEIFENRIQI"_s, day.toString(u"yyyy-MM-dd"_s));
    if (!result.ok)
        config.ini().writeString(u"CONFIG"_s, u"ZIDONGBEIFENSHIBAI"_s, result.message);
}

// An empty result means the copy is sound. The shop may write during the copy, so each table's
// count in the copy must lie between the counts before and after. With 1000 before and 1003 after,
// 1000–1003 passes; min and max also cover rows deleted meanwhile.
QString VerifyBackupCopy(const QString &copy, const TableCounts &lowest, const TableCounts &highest)
{
    ReadOnlyDb db(copy);
    if (!db.isOpen())
        return u"备份文件无法打开"_s;
    try {
        const CheckOutcome check = RunCheck(db.db(), u"pragma integrity_check"_s);
        if (!check.ran)
            return u"备份文件无法检查"_s;
        if (!check.faults.isEmpty())
            return u"备份文件已损坏（"_s + check.faults.first() + u"）"_s;
        // Only tables present in lowest are compared; a table found only in the copy is not
        // checked.
        const TableCounts counts = CountTables(db);
        for (auto it = lowest.cbegin(); it != lowest.cend(); ++it) {
            // A table absent from highest falls back to its lowest value, which narrows the range
            // to exactly that count.
            const qint64 low = std::min(it.value(), highest.value(it.key(), it.value()));
            const qint64 high = std::max(it.value(), highest.value(it.key(), it.value()));
            const qint64 got = counts.value(it.key(), -1);
            if (got < low || got > high)
                return u"备份文件的数据表%1有%2行，数据文件有%3行"_s.arg(it.key()).arg(got).arg(
                    low);
        }
    } catch (const Error &e) {
        return u"备份文件无法检查（"_s + e.message() + u"）"_s;
    }
    return {};
}

namespace {

// Counts are stored as "t_member=50000;t_store=12", the form ReadBackupManifest splits back apart.
void WriteManifest(Ini &record, const QString &name, const BackupManifest &m)
{
    QStringList counts;
    for (auto it = m.counts.cbegin(); it != m.counts.cend(); ++it)
        counts << it.key() + u'=' + QString::number(it.value());
    record.writeString(name, u"SHIJIAN"_s, m.time);
    record.writeString(name, u"BANBEN"_s, QString::number(m.revision));
    record.writeString(name, u"HANGSHU"_s, counts.join(u';'));
    record.writeString(name, u"ZUIXINDANHAO"_s, QString::number(m.newestBill));
    record.writeString(name, u"RIZHIXUHAO"_s, QString::number(m.head.seq));
    record.writeString(name, u"RIZHIHASH"_s, m.head.hash);
    record.writeString(name, u"RIZHISHIJIAN"_s, m.head.time);
}

// One automatic backup of either engine: makes the folder and the copy's name, lets `copy` write
// the copy at that path and return what its check found ("" when sound), records the check beside
// the copies, keeps the newest `keep` of them, and puts any failure into the operator's words.
AutoBackupResult RunAutomatic(const QString &folder,
                              const QDateTime &now,
                              int keep,
                              BackupFormat format,
                              const std::function<QString(const QString &path)> &copy,
                              const std::function<BackupManifest(const QString &path)> &manifest)
{
    AutoBackupResult result;
    Ini record = Record(folder);
    try {
        if (!EnsureBackupFolder(folder))
            throw FileError(u"无法创建备份文件夹 "_s + QDir::toNativeSeparators(folder));
        result.path = BackupFilePath(folder, now, BackupReason::Automatic, format);
        const QString fault = copy(result.path);
        const QString name = QFileInfo(result.path).fileName();
        // A faulty copy is deleted, yet its fault stays in the record under its name. The throw
        // turns it into the operator message below.
        if (!fault.isEmpty()) {
            QFile::remove(result.path);
            record.writeString(name, u"JIANCHA"_s, fault);
            throw Error(fault);
        }
        record.writeString(name, u"JIANCHA"_s, kPassed);
        // A manifest failure is swallowed and leaves result.ok true.
        try {
            WriteManifest(record, name, manifest(result.path));
        } catch (const Error &) {
            // A sound copy stays a good backup without its manifest.
        }
        result.ok = true;
    } catch (const ServerToolError &) {
        // The dump tool's own words are no help to the operator.
        result.ok = false;
        result.message = u"自动备份失败：无法导出数据库服务器的数据，请检查服务器能否连接。"_s;
        return result;
    } catch (const Error &e) {
        result.ok = false;
        result.message = u"自动备份失败："_s + e.message();
        return result;
    } catch (const std::exception &e) {
        result.ok = false;
        result.message = u"自动备份失败："_s + QString::fromLocal8Bit(e.what());
        return result;
    }
    // Pruning happens only after a success: a failed run returns early, so a run of failures never
    // removes older good copies.
    KeepNewestAutomatic(folder, keep, format);
    return result;
}

TableCounts CountTablesOf(const QString &dataPath)
{
    ReadOnlyDb src(dataPath);
    if (!src.isOpen())
        throw DbError(u"无法打开数据文件: "_s + src.error());
    return CountTables(src);
}

} // namespace

AutoBackupResult RunAutomaticBackup(const QString &dataPath,
                                    const QString &folder,
                                    const QDateTime &now,
                                    int keep,
                                    AutoBackupPace pace)
{
    // When yielding to the till, the BackgroundPriority object is held for the whole run and
    // released when the function returns.
    std::optional<BackgroundPriority> background;
    if (pace == AutoBackupPace::YieldToTill)
        background.emplace();
    return RunAutomatic(
        folder,
        now,
        keep,
        BackupFormat::DataFile,
        [&](const QString &path) {
            RemoveStaleBackupTemporaries(dataPath, folder);
            // These counts and the second CountTablesOf call, made after the copy, bracket the
            // copy for VerifyBackupCopy.
            const TableCounts before = CountTablesOf(dataPath);
            if (pace == AutoBackupPace::YieldToTill)
                BackupDataFileInSteps(dataPath, path);
            else
                BackupDataFile(dataPath, path);
            return VerifyBackupCopy(path, before, CountTablesOf(dataPath));
        },
        [&](const QString &path) {
            return ManifestOfCopy(path, now);
        });
}

AutoBackupResult RunAutomaticServerBackup(const QString &address,
                                          const QString &folder,
                                          const QDateTime &now,
                                          int keep)
{
    // A server dump is judged only by CheckServerDump; no table counts are compared.
    return RunAutomatic(
        folder,
        now,
        keep,
        BackupFormat::ServerDump,
        [&](const QString &path) {
            BackupServerData(address, path);
            return CheckServerDump(path);
        },
        [&](const QString &) {
            // The dump is the server's data of a moment ago: its figures are read just after.
            return ManifestOfServer(address, now);
        });
}

// The failure is cleared as it is read, so each one is handed out once.
QString TakePendingBackupFailure(Config &config)
{
    const QString failure = config.ini().readString(u"CONFIG"_s, u"ZIDONGBEIFENSHIBAI"_s);
    if (!failure.isEmpty())
        config.ini().writeString(u"CONFIG"_s, u"ZIDONGBEIFENSHIBAI"_s, QString());
    return failure;
}

// The list is newest first by reversed name order. A blank or missing folder gives an empty list,
// and files not matching the name pattern are skipped. A backup with no record gets an empty check
// and counts as unchecked.
QList<BackupEntry> ListBackups(const QString &folder, BackupFormat format)
{
    QList<BackupEntry> out;
    const QDir dir(folder);
    if (folder.trimmed().isEmpty() || !dir.exists())
        return out;
    const Ini record = Record(folder);
    const QStringList names =
        dir.entryList({u"*"_s + BackupExtension(format)}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = BackupName(format).match(name);
        if (!m.hasMatch())
            continue;
        BackupEntry e;
        e.path = dir.filePath(name);
        e.at = QDateTime::fromString(m.captured(1), u"yyyy-MM-dd HH-mm-ss"_s);
        e.size = QFileInfo(e.path).size();
        e.automatic = m.captured(2) == u"自动备份"_s;
        e.check = record.readString(name, u"JIANCHA"_s);
        e.checkedOk = e.check == kPassed;
        out << e;
    }
    return out;
}

// Only data-file backups are searched, newest first; the first one whose check passed wins.
std::optional<BackupEntry> LastGoodBackup(const QString &folder)
{
    for (const BackupEntry &e : ListBackups(folder)) {
        if (e.checkedOk)
            return e;
    }
    return std::nullopt;
}

// The manifest's time is the run's `now`, not the file's time. The newest bill is 0 when the table
// is empty. Without a t_journal table, or with no rows in it, the head keeps its default values.
BackupManifest ManifestOfCopy(const QString &copy, const QDateTime &now)
{
    ReadOnlyDb db(copy);
    if (!db.isOpen())
        throw DbError(u"无法打开备份文件: "_s + db.error());
    BackupManifest m;
    m.time = now.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    m.revision = db.scalar(u"pragma user_version"_s).toInt();
    m.counts = CountTables(db);
    m.newestBill = db.scalar(u"select coalesce(max(bseqid), 0) from t_bill_header"_s).toLongLong();
    if (db.scalar(
              u"select count(*) from sqlite_master where type = 'table' and name = 't_journal'"_s)
            .toInt()
        > 0) {
        QSqlQuery q(db.db());
        if (!q.exec(u"select seq, hash, czrq from t_journal order by seq desc limit 1"_s))
            throw DbError(u"无法读取备份文件的营业日志"_s);
        if (q.next())
            m.head = {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
    }
    return m;
}

// A section without SHIJIAN means no manifest. Count pairs with no '=', or with '=' first, are
// skipped.
std::optional<BackupManifest> ReadBackupManifest(const QString &backupPath)
{
    const QFileInfo info(backupPath);
    const Ini record = Record(info.absolutePath());
    const QString name = info.fileName();
    const QString time = record.readString(name, u"SHIJIAN"_s);
    if (time.isEmpty())
        return std::nullopt;
    BackupManifest m;
    m.time = time;
    m.revision = record.readString(name, u"BANBEN"_s).toInt();
    for (const QString &pair :
         record.readString(name, u"HANGSHU"_s).split(u';', Qt::SkipEmptyParts)) {
        const qsizetype at = pair.indexOf(u'=');
        if (at > 0)
            m.counts.insert(pair.left(at), pair.mid(at + 1).toLongLong());
    }
    m.newestBill = record.readString(name, u"ZUIXINDANHAO"_s).toLongLong();
    m.head.seq = record.readString(name, u"RIZHIXUHAO"_s).toLongLong();
    m.head.hash = record.readString(name, u"RIZHIHASH"_s);
    m.head.time = record.readString(name, u"RIZHISHIJIAN"_s);
    return m;
}

QList<JournalHead> BackupJournalHeads(const QString &folder)
{
    QList<JournalHead> heads;
    QList<BackupEntry> backups = ListBackups(folder);
    backups += ListBackups(folder, BackupFormat::ServerDump);
    // Both formats are merged and sorted newest first; the loop below walks them in reverse, so
    // the heads come out oldest first.
    std::sort(backups.begin(), backups.end(), [](const BackupEntry &a, const BackupEntry &b) {
        return a.at > b.at;
    });
    for (auto it = backups.crbegin(); it != backups.crend(); ++it) {
        const std::optional<BackupManifest> m = ReadBackupManifest(it->path);
        // Backups without a manifest, or whose journal head has sequence 0, add nothing.
        if (m && m->head.seq > 0)
            heads << m->head;
    }
    return heads;
}

// An empty result means the file passed quick_check. When both appear, a reported fault takes
// precedence over a read error.
QString QuickCheckDataFile(const QString &dataPath)
{
    ReadOnlyDb db(dataPath);
    if (!db.isOpen())
        return u"数据文件无法打开（"_s + db.error() + u"）"_s;
    const CheckOutcome check = RunCheck(db.db(), u"pragma quick_check"_s);
    if (!check.ran)
        return u"数据文件无法检查"_s;
    if (!check.readError.isEmpty() && check.faults.isEmpty())
        return u"数据文件无法读取（"_s + check.readError + u"）"_s;
    if (!check.faults.isEmpty())
        return u"数据文件已损坏（"_s + check.faults.first() + u"）"_s;
    return {};
}

} // namespace mv
