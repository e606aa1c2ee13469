#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace mv {

// A read-only connection of its own to a data file, for looking into a file without changing it
// (not even its journal mode). Usable only in the thread that made it. Logs that SQLite has to
// create beside a file in WAL mode to read it are removed again when they stay empty.
class ReadOnlyDb
{
public:
    explicit ReadOnlyDb(const QString &path);
    ~ReadOnlyDb();
    ReadOnlyDb(const ReadOnlyDb &) = delete;
    ReadOnlyDb &operator=(const ReadOnlyDb &) = delete;

    bool isOpen() const
    {
        return m_error.isEmpty();
    }
    // Why the file could not be opened.
    const QString &error() const
    {
        return m_error;
    }
    QSqlDatabase db() const;
    // The first column of the first row (invalid when none). Throws DbError.
    QVariant scalar(const QString &sql) const;

private:
    QString m_name;
    QString m_wal;
    QString m_shm;
    bool m_hadLog;
    QString m_error;
};

} // namespace mv
