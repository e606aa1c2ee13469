#pragma once

#include <optional>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "core/admin/autobackup.h"
#include "core/admin/backup.h"

namespace mv {

// How old the newest backup whose check passed is, for the main window's status bar and the
// backup window.
struct BackupAge
{
    std::optional<QDateTime> at; // none: no backup has passed its check
    qint64 hours = 0;            // whole hours since then
    // A day and more without a good backup (or none at all): shown in red.
    bool stale = true;
    // "最近一次通过检查的备份: N 小时前", or "...: 无" when there is none.
    QString text() const;
};
BackupAge LastGoodBackupAge(const QString &folder, BackupFormat format, const QDateTime &now);

// The manifest of a database server's data as it stands (read through a connection of its own,
// just after its dump was taken): the same figures the manifest of a data file's copy holds.
// Throws DbError.
BackupManifest ManifestOfServer(const QString &address, const QDateTime &now);

// The differences between a manifest and the figures read from a backup ("" items: none).
QStringList CompareManifests(const BackupManifest &kept, const BackupManifest &found);

// A restore drill: the newest automatic backup of a data file in `folder` is restored into a
// temporary file (never the data file), checked as a restore checks it (readable, complete,
// integrity), its money journal verified, and its figures compared with the manifest kept beside
// it. The temporary file is removed afterwards.
struct DrillResult
{
    bool ok = false;
    QString backup;                         // the backup tried (empty: none to try)
    QStringList problems;                   // what was found, in the operator's words
    std::optional<BackupManifest> manifest; // kept beside the backup
    BackupManifest found;                   // read from the restored copy
    qint64 elapsedMs = 0;
    // "恢复演练通过：..." or the problems, with the time it took.
    QString summary() const;
};
DrillResult RunRestoreDrill(const QString &folder, const QDateTime &now);
// The same for one backup file.
DrillResult DrillBackup(const QString &backupPath, const QDateTime &now);

} // namespace mv
