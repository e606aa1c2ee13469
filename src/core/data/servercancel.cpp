#include "core/data/servercancel.h"

#include <chrono>
#include <dlfcn.h>
#include <libpq-fe.h>

#include <QSqlDriver>

#include "core/data/db.h"
#include "core/data/dynamiclib.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// libpq is loaded by the server's driver, and only when a server is used: the program does not
// link it (a data file's till would load it and its dozens of libraries at every start for
// nothing), and finds the calls it needs in the library the driver loaded.
struct LibPq
{
    PGcancel *(*getCancel)(PGconn *) = nullptr;
    void (*freeCancel)(PGcancel *) = nullptr;
    int (*cancel)(PGcancel *, char *, int) = nullptr;
    ConnStatusType (*status)(const PGconn *) = nullptr;

    static const LibPq &get()
    {
        static const LibPq lib = [] {
            LibPq l;
            void *handle = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
            if (!handle)
                handle = dlopen("libpq.so.5", RTLD_NOW);
            if (!handle)
                return l;
            FindSymbol(handle, "PQgetCancel", l.getCancel);
            FindSymbol(handle, "PQfreeCancel", l.freeCancel);
            FindSymbol(handle, "PQcancel", l.cancel);
            FindSymbol(handle, "PQstatus", l.status);
            if (!l.getCancel || !l.freeCancel || !l.cancel || !l.status)
                l = LibPq{};
            return l;
        }();
        return lib;
    }
};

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
    const LibPq &pq = LibPq::get();
    PGcancel *cancel = pq.getCancel ? pq.getCancel(conn) : nullptr;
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
    const LibPq &pq = LibPq::get();
    return conn && pq.status && pq.status(conn) == CONNECTION_BAD;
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
    LibPq::get().freeCancel(static_cast<PGcancel *>(m_cancel));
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
            LibPq::get().cancel(static_cast<PGcancel *>(m_cancel), error, sizeof error);
            m_sent = true;
            continue;
        }
        // A flag raised from another thread is seen within a few milliseconds.
        m_wake.wait_for(lock, std::chrono::milliseconds(5));
    }
}

} // namespace mv
