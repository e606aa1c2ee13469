#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include "core/admin/backup.h"
#include "core/audit/journal.h"

namespace mv {

class Config;

// When the daily automatic backup is made.
enum class AutoBackupMoment { AtLogin, AtExit };

// The automatic backup's settings in config.ini, section CONFIG: ZIDONGBEIFEN (on, default 1),
// ZIDONGBEIFENSHIJI ("退出" for at exit, anything else at the first login of the day),
// BAOLIUBEIFEN (how many automatic backups are kept, default 30).
struct AutoBackupSettings
{
    bool enabled = true;
    AutoBackupMoment moment = AutoBackupMoment::AtLogin;
    int keep = 30;
};
AutoBackupSettings ReadAutoBackupSettings(Config &config);

// Row counts of the main tables (those present in the file).
using TableCounts = QMap<QString, qint64>;
// The main tables a backup's check and manifest count.
const QStringList &BackupCountedTables();

// The outcome of one automatic backup.
struct AutoBackupResult
{
    bool ok = false;
    QString path;    // the copy (removed again when its check failed)
    QString message; // what went wrong, for the operator
};

// Whether today's automatic backup is still to be made on this computer (one a day; an attempt
// that failed counts as well, and is reported at the next login). Kept in config.ini, section
// CONFIG, key ZIDONGBEIFENRIQI.
bool AutomaticBackupDue(Config &config, const QDate &today);

// Makes the automatic backup of the data file at `dataPath` into `folder` through a connection
// of its own (so it may run on a worker thread): an online copy, then its check — the copy is
// opened, passes PRAGMA integrity_check and holds the same number of rows in each main table as
// the data file had at the time of the copy. Keeps the newest `keep` automatic backups and
// records the result beside them; a copy that fails its check is removed, never kept in place
// of a good one. Touches nothing but the backup folder (config.ini is the caller's: see
// RecordAutomaticBackup).
//
// `pace`: YieldToTill (the backup at login, made while the cashier works) runs the thread in the
// background (BackgroundPriority) and copies a slice at a time (BackupDataFileInSteps); Straight
// (the backup at exit, which the operator waits for) copies at full speed.
enum class AutoBackupPace { YieldToTill, Straight };
AutoBackupResult RunAutomaticBackup(const QString &dataPath,
                                    const QString &folder,
                                    const QDateTime &now,
                                    int keep,
                                    AutoBackupPace pace = AutoBackupPace::YieldToTill);

// The same for a shop on a database server: a dump of the server (pg_dump, which reads one
// consistent snapshot and keeps no till waiting) into `folder`, checked by reading it back whole
// with the restore tool; kept and recorded the same way, its manifest read from the server just
// after the dump. Safe to run on a worker thread.
AutoBackupResult RunAutomaticServerBackup(const QString &address,
                                          const QString &folder,
                                          const QDateTime &now,
                                          int keep);

// Checks any backup copy as above against `expected` row counts (empty: only the integrity
// check). "" when it is sound, else what is wrong.
QString
VerifyBackupCopy(const QString &copy, const TableCounts &lowest, const TableCounts &highest);

// Remembers that today's automatic backup was made, and a failure until an operator has seen it
// (config.ini, CONFIG, ZIDONGBEIFENSHIBAI).
void RecordAutomaticBackup(Config &config, const QDate &day, const AutoBackupResult &result);
// A failed automatic backup not yet shown to an operator, removed by taking it ("" when none).
QString TakePendingBackupFailure(Config &config);

// One backup file of the backup folder, for the backup window's list.
struct BackupEntry
{
    QString path;
    QDateTime at;
    qint64 size = 0;
    bool automatic = false;
    // "通过" when its check passed, the failure's text when it failed, "" when never checked.
    QString check;
    bool checkedOk = false;
};
// The backups in `folder` (files named by their time stamp) of one format, newest first.
QList<BackupEntry> ListBackups(const QString &folder, BackupFormat format = BackupFormat::DataFile);
// The newest backup whose check passed.
std::optional<BackupEntry> LastGoodBackup(const QString &folder);

// What an automatic backup of a data file keeps beside it (in the folder's check record): when it
// was made, the data's revision, the row counts of the main tables, the newest bill number and
// the money journal's head in the copy. Cutting off the newest journal entries afterwards is found
// against these heads.
struct BackupManifest
{
    QString time;
    int revision = 0;
    TableCounts counts;
    qint64 newestBill = 0;
    JournalHead head;
};
// The manifest kept beside the backup at `backupPath`; none for a backup made without one.
std::optional<BackupManifest> ReadBackupManifest(const QString &backupPath);
// Reads the manifest's figures from a backup copy itself. Throws DbError.
BackupManifest ManifestOfCopy(const QString &copy, const QDateTime &now);
// The journal heads of every manifest in `folder` (copies and dumps), oldest first.
QList<JournalHead> BackupJournalHeads(const QString &folder);

// The quick integrity check of a data file through a connection of its own, reading only (may
// run on a worker thread). "" when sound, else what is wrong.
QString QuickCheckDataFile(const QString &dataPath);

} // namespace mv
