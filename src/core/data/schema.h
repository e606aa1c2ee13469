#pragma once

#include <QString>

namespace mv {

class Db;

// The data file's version stamp (t_jbsz.BBH) after the upgrade.
inline constexpr int kSchemaVersion = 232;

// Our own revisions of the schema after that stamp (indexes, collations, dropped indexes), kept
// in the file's header (SQLite's user_version; on a server, a one-row table of its own) so that
// the stamp other programs read stays "232". Each revision step runs once, in order, inside the
// upgrade's transaction.
int SchemaRevision();
int FileRevision(Db &db);

// The message for a data file written by a newer program than this one.
inline const QString kNewerDataMessage = QStringLiteral(
    "这个数据文件是由更新版本的程序写入的，当前程序无法打开它。\n请安装最新版本的程序后再打开。");

// True when the file's own revision is above SchemaRevision(): a newer program wrote it, and
// this one would misread it or fail later in the middle of a sale. Such a file is never opened
// for writing.
bool IsNewerThanProgram(Db &db);

// Creates a new data file at `path` holding every table and view and the shipped content: the
// administrator (user number "1", password hash `adminPasswordHash`, every right), the roots of
// the four trees, the two price strategies and the settings row. The file is built under a
// temporary name beside `path` and moved into place only when complete; it is readable and
// writable by its owner only. Throws DbError; never overwrites an existing file.
void CreateDataFile(const QString &path, const QString &adminPasswordHash);

// Fills an open, empty data file with what CreateDataFile puts in a new one, inside the caller's
// transaction. Throws DbError.
void BuildDataFile(Db &db, const QString &adminPasswordHash);

// Fills an open, empty server database with what CreateDataFile puts in a new file, in one
// transaction. Throws DbError when the database is not empty or a statement fails.
void CreateServerData(Db &db, const QString &adminPasswordHash);

// The check that decides whether the upgrade runs: adds t_jbsz.BBH when missing, then answers
// true when the stamp is empty, when there is no settings row, or when the stamp is below the
// current version, or when the file's own revision is below SchemaRevision(). Throws DbError when
// the stamp is not a number or the settings table cannot be read; the login treats that as a failed
// connection.
bool NeedsUpgrade(Db &db);

// The same stamp check without changing anything (for a file opened read-only): throws
// DbError when the settings table cannot be read or the stamp is not a number.
void RequireReadableStamp(Db &db);

// Brings an older file up to date: reopens it, creates the tables and columns that came later,
// and writes the stamp. All of it happens in one transaction, so a failure leaves the file as
// it was and the upgrade is tried again at the next login. Returns false on failure.
bool RunUpgrade(Db &db, QString *error = nullptr);

} // namespace mv
