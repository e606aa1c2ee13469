/*
 * Opens a data file through a named QtSql SQLite connection of its own in read-only mode, and
 * takes that connection down again when the object goes. The constructor records a failure in
 * m_error instead of throwing. The destructor closes and removes the connection, then deletes a
 * WAL log and index that exist only because of this reading.
 */
#include "core/data/readonlydb.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Gives every instance its own connection name, such as "morvique-readonly-0" and then "-1". It is
// atomic so that instances made in different threads do not share a name.
QAtomicInteger<int> g_counter;

} // namespace

ReadOnlyDb::ReadOnlyDb(const QString &path)
    : m_name(u"morvique-readonly-"_s + QString::number(g_counter.fetchAndAddRelaxed(1)))
    , m_wal(path + u"-wal"_s)
    , m_shm(path + u"-shm"_s)
    , m_hadLog(QFile::exists(m_wal) || QFile::exists(m_shm))
{
    // When the file is missing, no connection is added, and the destructor's contains() check then
    // skips the removal.
    if (!QFileInfo(path).isFile()) {
        m_error = u"文件不存在: "_s + path;
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
    db.setDatabaseName(path);
    // A writer's lock is waited on for up to 5000 ms before a read fails as busy.
    db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"_s);
    if (!db.open()) {
        m_error = db.lastError().text().trimmed();
        if (m_error.isEmpty())
            m_error = u"无法打开: "_s + path;
    }
}

ReadOnlyDb::~ReadOnlyDb()
{
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // A read-only connection to a file in WAL mode creates an empty log and index that it cannot
    // remove when it closes; do not leave them behind.
    if (!m_hadLog && QFile::exists(m_wal) && QFileInfo(m_wal).size() == 0) {
        QFile::remove(m_wal);
        QFile::remove(m_shm);
    }
}

QSqlDatabase ReadOnlyDb::db() const
{
    // Passing false returns the connection without trying to open it again.
    return QSqlDatabase::database(m_name, false);
}

QVariant ReadOnlyDb::scalar(const QString &sql) const
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        throw DbError(q.lastError().text().trimmed() + u" ["_s + sql + u']');
    return q.next() ? q.value(0) : QVariant();
}

} // namespace mv
