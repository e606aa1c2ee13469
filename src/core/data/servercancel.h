#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QSqlDatabase>

namespace mv {

// Whether libpq has given up the server connection under `connection` (the server went away or
// ended the session). False for anything that is no open server connection.
bool ServerConnectionBroken(const QSqlDatabase &connection);

// Stops the statement running on a server connection when a flag is raised. The connection's own
// thread is blocked inside the statement, so a watcher thread of this object sends the server a
// cancel request (libpq's, which is meant to be sent from another thread); the statement then
// fails with the server's "canceling statement" error. A request that reaches the server between
// statements is ignored by it.
class ServerCancel
{
public:
    // Throws DbError when `connection` is not an open server connection.
    explicit ServerCancel(const QSqlDatabase &connection);
    ~ServerCancel();
    ServerCancel(const ServerCancel &) = delete;
    ServerCancel &operator=(const ServerCancel &) = delete;

    // Watches `flag` from now on (null: nothing). Once this returns with another flag or null,
    // no request for the old flag is sent any more.
    void watch(const std::atomic<bool> *flag);

private:
    void loop();
    void *m_cancel; // libpq's PGcancel
    std::mutex m_mutex;
    std::condition_variable m_wake;
    const std::atomic<bool> *m_flag = nullptr;
    bool m_sent = false;
    bool m_stopping = false;
    std::thread m_thread; // last: starts once everything above is set
};

} // namespace mv
