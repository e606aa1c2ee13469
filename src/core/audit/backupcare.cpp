/*
 * Checks kept backups: the age of the newest backup that passed its check, a manifest of row
 * counts and journal head read from a database, the comparison of two manifests, and a restore
 * drill. DrillBackup repeats the restore's steps into a temporary folder. It then compares the
 * copy's manifest with the one stored beside the backup and verifies the journal against the
 * recorded head. Each problem is collected as text, and ok means none were found. RunRestoreDrill
 * drills the first automatic backup ListBackups returns.
 */
#include "core/audit/backupcare.h"

#include <algorithm>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/audit/journal.h"
#include "core/data/db.h"
#include "core/data/sqltext.h"
#include "core/error.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// A backup exactly 24 hours old already counts as stale.
constexpr qint64 kStaleSeconds = 24 * 3600;

QString HeadText(const JournalHead &head)
{
    // Sequence 0 means an empty journal; otherwise the sequence and the first 12 characters of the
    // hash are shown.
    return head.seq == 0
               ? u"无记录"_s
               : u"第 "_s + QString::number(head.seq) + u" 条（"_s + head.hash.left(12) + u"…）"_s;
}

} // namespace

QString BackupAge::text() const
{
    const QString caption = u"最近一次通过检查的备份: "_s;
    if (!at)
        return caption + u"无"_s;
    return caption + QString::number(hours) + u" 小时前"_s;
}

BackupAge LastGoodBackupAge(const QString &folder, BackupFormat format, const QDateTime &now)
{
    BackupAge age;
    // Only the first checked entry in ListBackups order is used. Example: a backup 25.5 hours old
    // gives 91800 seconds, hours 25, stale true. With no checked entry, at stays empty.
    for (const BackupEntry &e : ListBackups(folder, format)) {
        if (!e.checkedOk)
            continue;
        age.at = e.at;
        // A backup stamped after `now` counts as 0 hours rather than negative.
        const qint64 seconds = std::max<qint64>(0, e.at.secsTo(now));
        age.hours = seconds / 3600;
        age.stale = seconds >= kStaleSeconds;
        break;
    }
    return age;
}

BackupManifest ManifestOfServer(const QString &address, const QDateTime &now)
{
    Db db;
    db.openReadOnly(address);
    BackupManifest m;
    m.time = now.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    m.revision = db.schemaRevision();
    const QStringList present = db.tableNames();
    Transaction read(db, Transaction::Mode::Deferred);
    for (const QString &table : BackupCountedTables()) {
        // A missing table gets no key; CompareManifests then shows its count as -1.
        if (!present.contains(table, Qt::CaseInsensitive))
            continue;
        // The table name is concatenated into the SQL text, so it is checked as an identifier
        // first.
        RequireIdentifier(table);
        m.counts.insert(table, db.scalar(u"select count(*) from "_s + table).toLongLong());
    }
    // coalesce turns an empty bill table into 0.
    m.newestBill = db.scalar(u"select coalesce(max(bseqid), 0) from t_bill_header"_s).toLongLong();
    if (present.contains(u"t_journal"_s, Qt::CaseInsensitive))
        m.head = CurrentJournalHead(db);
    read.commit();
    return m;
}

QStringList CompareManifests(const BackupManifest &kept, const BackupManifest &found)
{
    QStringList out;
    if (kept.revision != found.revision)
        out << u"数据版本 清单为 %1，备份中为 %2"_s.arg(kept.revision).arg(found.revision);
    // The union of both key sets is compared, so a table on only one side is reported with -1 for
    // the other side.
    QStringList tables = kept.counts.keys();
    for (const QString &t : found.counts.keys())
        if (!tables.contains(t))
            tables << t;
    for (const QString &t : std::as_const(tables)) {
        const qint64 a = kept.counts.value(t, -1);
        const qint64 b = found.counts.value(t, -1);
        if (a != b)
            out << u"数据表 %1 清单为 %2 行，备份中为 %3 行"_s.arg(t).arg(a).arg(b);
    }
    if (kept.newestBill != found.newestBill)
        out << u"最新单号 清单为 %1，备份中为 %2"_s.arg(kept.newestBill).arg(found.newestBill);
    if (!(kept.head == found.head))
        out << u"营业日志末条 清单为 %1，备份中为 %2"_s.arg(HeadText(kept.head),
                                                            HeadText(found.head));
    return out;
}

QString DrillResult::summary() const
{
    const QString took = u"用时 %1 秒"_s.arg(QString::number(elapsedMs / 1000.0, 'f', 1));
    // An empty path means no backup was drilled, as in RunRestoreDrill's no-backup result, so only
    // the problems are shown.
    if (backup.isEmpty())
        return problems.join(u'\n');
    const QString name = QFileInfo(backup).fileName();
    if (ok)
        return u"恢复演练通过：备份 %1 可以恢复，数字与清单一致（%2 条营业日志，最新单号 %3）；%4。"_s
            .arg(name)
            .arg(found.head.seq)
            .arg(found.newestBill)
            .arg(took);
    return u"恢复演练未通过：备份 %1\n"_s.arg(name) + problems.join(u'\n') + u"\n"_s + took
           + u"。"_s;
}

DrillResult DrillBackup(const QString &backupPath, const QDateTime &now)
{
    QElapsedTimer timer;
    timer.start();
    DrillResult r;
    r.backup = backupPath;
    r.manifest = ReadBackupManifest(backupPath);
    // Every return goes through finish, so ok and the elapsed time are always set from the final
    // problem list.
    const auto finish = [&]() {
        r.ok = r.problems.isEmpty();
        r.elapsedMs = timer.elapsed();
        return r;
    };
    if (!r.manifest)
        r.problems << u"备份旁没有清单，无法核对它的数字"_s;

    QTemporaryDir temp;
    if (!temp.isValid()) {
        r.problems << u"无法创建临时文件夹"_s;
        return finish();
    }
    const QString copy = QDir(temp.path()).filePath(u"drill.db"_s);
    try {
        // The restore's own steps, into the temporary file: the check of the source, the copy.
        ValidateDataFile(backupPath);
        BackupDataFile(backupPath, copy);
        const QString fault = VerifyBackupCopy(copy, {}, {});
        // A copy that fails verification stops the drill before any manifest is read from it.
        if (!fault.isEmpty()) {
            r.problems << fault;
            return finish();
        }
        r.found = ManifestOfCopy(copy, now);
        if (r.manifest)
            r.problems << CompareManifests(*r.manifest, r.found);
        Db db;
        db.openReadOnly(copy);
        // A recorded head is checked only when the manifest has one with a sequence above 0.
        const QList<JournalHead> heads = r.manifest && r.manifest->head.seq > 0
                                             ? QList<JournalHead>{r.manifest->head}
                                             : QList<JournalHead>{};
        const JournalReport journal = VerifyJournal(db, heads);
        for (const JournalFinding &f : journal.findings)
            r.problems << f.text;
    } catch (const Error &e) {
        r.problems << e.message();
    }
    return finish();
}

DrillResult RunRestoreDrill(const QString &folder, const QDateTime &now)
{
    // ListBackups order decides which automatic backup is drilled; manual ones are skipped.
    for (const BackupEntry &e : ListBackups(folder)) {
        if (e.automatic)
            return DrillBackup(e.path, now);
    }
    DrillResult none;
    none.problems << u"备份文件夹中没有自动备份，无法演练恢复"_s;
    return none;
}

} // namespace mv
