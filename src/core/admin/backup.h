#pragma once

#include <functional>

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace mv {

class Db;

// Why a backup file was written; the reason becomes part of its name.
enum class BackupReason { Plain, BeforeRestore, BeforeCompaction, Automatic };

// What a backup file holds: a copy of the data file (".db"), or the dump of a database server in
// its custom format (".dump"), which only a server can take back.
enum class BackupFormat { DataFile, ServerDump };
// ".db" or ".dump".
QString BackupExtension(BackupFormat format);
// The format that backs up a data source (a data file's path or a server address).
BackupFormat BackupFormatOf(const QString &dataSource);

// The time stamp of backup file names, "2024-05-01 18-30-05" (file names cannot hold colons).
QString BackupTimeStamp(const QDateTime &at);
// folder + "/" + time stamp + the reason's suffix + ".db" (".dump" for a server's dump).
QString BackupFilePath(const QString &folder,
                       const QDateTime &at,
                       BackupReason reason,
                       BackupFormat format = BackupFormat::DataFile);
// A name chosen in the save dialog, with ".db" added unless it already ends so.
QString WithDataFileSuffix(const QString &name);
// The same for either format.
QString WithBackupExtension(const QString &name, BackupFormat format);

// Creates the backup folder when it is missing, one level only: its parent must exist. False
// when the folder is not there afterwards.
bool EnsureBackupFolder(const QString &folder);

// Refuses (UserError, with a text for the operator) a backup destination that would destroy the
// data file at `dataPath`: the file itself, one of its logs ("-wal", "-shm", "-journal"), the
// same file under another name, or a folder.
void CheckBackupDestination(const QString &dataPath, const QString &dest);

// Writes a consistent copy of the open data file to `dest` while the connection stays in use
// (committed rows still in the write-ahead log included), replacing an existing file. The copy
// is built under a temporary name beside `dest` and renamed into place, readable by its owner
// only. Throws UserError for a destination CheckBackupDestination() refuses, DbError or
// FileError otherwise; `dest` is untouched on failure. When `db` has been closed, the file it
// had open is copied through a connection of its own.
void BackupDataFile(Db &db, const QString &dest);
// The same for a data file that no connection of ours has open.
void BackupDataFile(const QString &source, const QString &dest);
// The same copy made a slice at a time (SQLite's online backup, `pagesPerStep` pages a step)
// with a pause of `pauseMs` between the slices, for a copy made while the till works: each slice
// holds the file's read lock only briefly and writes little, so a scan or a posting meanwhile is
// not held up behind the copy. The copy is the file as it was when the copy began; what tills
// commit meanwhile goes into the next one.
void BackupDataFileInSteps(const QString &source,
                           const QString &dest,
                           int pagesPerStep = 256,
                           int pauseMs = 4);

// Refuses (UserError naming what is wrong) anything a login could not use: a missing or empty
// file, not a database, cut off or damaged, a version stamp that is not a number, or missing one
// of the tables the program needs. Reads only.
void ValidateDataFile(const QString &path);

// The tables every data file must hold (those the upgrade does not create).
QStringList RequiredTables();

// Puts a copy of `source` in place of the data file at `dataPath`. The source is checked first,
// copied under a temporary name beside the data file and then renamed over it in one step, so a
// failure at any point leaves the old file as it was (and `db` open on it again). A data file
// that another connection still has open is not replaced: the file is held for this program
// alone from the check to the swap. On success `db` stays closed: the program ends after a
// restore. Throws UserError, DbError or FileError.
void RestoreDataFile(Db &db, const QString &source, const QString &dataPath);

// The steps of a restore or compaction with its safety copy, for the wait window.
enum class SafetyStage { SafetyCopy, Replace };
using StageCallback = std::function<void(SafetyStage)>;

// The restore of the backup window: checks `source`, saves the current data file into
// `backupFolder` (BackupReason::BeforeRestore; a damaged file that cannot be read through the
// database is copied as it lies), then restores. Returns the safety copy's path. The safety copy
// stays when the restore fails.
QString RestoreWithSafetyCopy(Db &db,
                              const QString &source,
                              const QString &dataPath,
                              const QString &backupFolder,
                              const QDateTime &now,
                              const StageCallback &stage = {});

// Rewrites the open data file without its free pages: a compact copy beside it replaces it in
// one step and `db` is opened on it again. From before the copy until after the swap no other
// connection can use the file, so nothing another till commits can be lost; when another
// connection has the file open the compaction is refused (UserError) and the file left as it
// was, with `db` open on it.
void CompactDataFile(Db &db);

// The compaction of the backup window: a safety copy into `backupFolder`
// (BackupReason::BeforeCompaction), then CompactDataFile(). Returns the safety copy's path.
QString CompactWithSafetyCopy(Db &db,
                              const QString &backupFolder,
                              const QDateTime &now,
                              const StageCallback &stage = {});

// Removes the temporary files that interrupted backups, restores and compactions left beside
// the data file and in the backup folder (those no running program holds).
void RemoveStaleBackupTemporaries(const QString &dataPath, const QString &backupFolder);

} // namespace mv
