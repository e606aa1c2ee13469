#include "core/data/servercancel.h"

#include <chrono>
#include <libpq-fe.h>

#include <QSqlDriver>

#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// libpq's connection under the driver; null when there is none.
PGconn *ConnectionOf(const QSqlDatabase &connection)
{
    const QVariant handle = connection.driver() ? connection.driver()->handle() : QVariant();
    // The driver names the handle by libpq's struct (pg_conn*) or by its typedef (PGconn*).
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0
            && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

PGcancel *CancelOf(const QSqlDatabase &connection)
{
    PGconn *conn = ConnectionOf(connection);
    if (!conn)
        throw DbError(u"no server connection to cancel statements on"_s);
    PGcancel *cancel = PQgetCancel(conn);
    if (!cancel)
        throw DbError(u"the server connection cannot cancel statements"_s);
    return cancel;
}

} // namespace

bool ServerConnectionBroken(const QSqlDatabase &connection)
{
    if (!connection.isOpen())
        return false;
    PGconn *conn = ConnectionOf(connection);
    return conn && PQstatus(conn) == CONNECTION_BAD;
}

ServerCancel::ServerCancel(const QSqlDatabase &connection)
    : m_cancel(CancelOf(connection))
    , m_thread([this] {
        loop();
    })
{}

ServerCancel::~ServerCancel()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    PQfreeCancel(static_cast<PGcancel *>(m_cancel));
}

void ServerCancel::watch(const std::atomic<bool> *flag)
{
    {
        const std::lock_guard lock(m_mutex);
        m_flag = flag;
        m_sent = false;
    }
    m_wake.notify_one();
}

void ServerCancel::loop()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (!m_flag || m_sent) {
            m_wake.wait(lock);
            continue;
        }
        if (m_flag->load(std::memory_order_relaxed)) {
            // Sent under the lock: watch() with another flag waits until the request is out.
            char error[256] = {};
            PQcancel(static_cast<PGcancel *>(m_cancel), error, sizeof error);
            m_sent = true;
            continue;
        }
        // A flag raised from another thread is seen within a few milliseconds.
        m_wake.wait_for(lock, std::chrono::milliseconds(5));
    }
}

} // namespace mv
