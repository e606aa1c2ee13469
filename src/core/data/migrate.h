#pragma once

#include <functional>

#include <QList>
#include <QString>

namespace mv {

class Db;

// What one table held after a copy: its rows and the sum of each number column, equal on both
// sides (the copy checks them and throws when they differ).
struct CopiedTable
{
    QString table;
    qint64 rows = 0;
    QList<std::pair<QString, double>> totals;
};

// Called as rows are copied: rows done so far and rows in all. Returning false stops the copy
// (nothing of it is kept).
using CopyProgress = std::function<bool(qint64 done, qint64 all)>;

// "把数据迁移到服务器": copies every table of the data file at `filePath` into the empty server
// database at `address`, which is first given the schema. One transaction on the server, schema
// included: it holds all the file's rows or nothing at all, so a copy that was stopped or failed
// can simply be run again. Afterwards the row counts and the totals of every number column are
// compared table by table; the auto-numbering continues after the highest copied number. Throws
// DbError (or UserError when stopped).
QList<CopiedTable>
MigrateFileToServer(const QString &filePath, const QString &address, const CopyProgress &progress);

// The way back: a new data file at `filePath` (which must not exist) holding everything of the
// server database at `address`, checked the same way; a backup the shop can carry.
QList<CopiedTable>
MigrateServerToFile(const QString &address, const QString &filePath, const CopyProgress &progress);

// The copy itself, between two open databases of the same schema: the rows of every table of
// `from` replace those of the same table in `to`, column by column as far as both have the column.
// Runs inside the caller's transaction on `to`.
QList<CopiedTable> CopyAllData(Db &from, Db &to, const CopyProgress &progress);

} // namespace mv
