#pragma once

#include <QDateTime>
#include <QString>

namespace mv {

class Db;

// Why a backup file was written; the reason becomes part of its name.
enum class BackupReason { Plain, BeforeRestore, BeforeCompaction };

// The time stamp of backup file names, "2024-05-01 18-30-05" (file names cannot hold colons).
QString BackupTimeStamp(const QDateTime &at);
// folder + "/" + time stamp + the reason's suffix + ".db".
QString BackupFilePath(const QString &folder, const QDateTime &at, BackupReason reason);
// A name chosen in the save dialog, with ".db" added unless it already ends so.
QString WithDataFileSuffix(const QString &name);

// Creates the backup folder when it is missing, one level only: its parent must exist. False
// when the folder is not there afterwards.
bool EnsureBackupFolder(const QString &folder);

// Writes a consistent copy of the open data file to `dest` while the connection stays in use
// (committed rows still in the write-ahead log included), replacing an existing file. The copy
// is built under a temporary name beside `dest` and renamed into place, readable by its owner
// only. Throws DbError; `dest` is untouched on failure. When `db` has been closed, the file it
// had open is copied through a connection of its own.
void BackupDataFile(Db &db, const QString &dest);
// The same for a data file that no connection of ours has open.
void BackupDataFile(const QString &source, const QString &dest);

// Refuses (UserError) anything that is not a sound data file of ours: not a database, damaged,
// truncated, or without the user and settings tables. Reads only.
void ValidateDataFile(const QString &path);

// Puts a copy of `source` in place of the data file at `dataPath`. The source is checked first,
// copied under a temporary name beside the data file and then renamed over it in one step, so a
// failure at any point leaves the old file as it was (and `db` open on it again). A data file
// that another connection still has open is not replaced. On success `db` stays closed: the
// program ends after a restore. Throws UserError or DbError.
void RestoreDataFile(Db &db, const QString &source, const QString &dataPath);

// Rewrites the open data file without its free pages: a compact copy beside it replaces it in
// one step and `db` is opened on it again. Fails (DbError) when another connection is using the
// file; the file is then unchanged and `db` open on it as before.
void CompactDataFile(Db &db);

} // namespace mv
