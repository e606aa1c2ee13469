#pragma once

#include <memory>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>

namespace mv::test {

// A CUPS scheduler of the test's own, in a temporary folder, listening on a socket in that
// folder; while it lives, this thread's libcups talks to it. Needs root (the scheduler drops to
// the lp user for its filters and backends).
class CupsScheduler
{
public:
    CupsScheduler();
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler &) = delete;
    CupsScheduler &operator=(const CupsScheduler &) = delete;

    // Empty when the scheduler runs; otherwise why it could not start.
    const QString &failure() const
    {
        return m_failure;
    }
    // Adds a raw queue on the AppSocket route (socket://127.0.0.1:port), enabled and accepting;
    // `makeDefault` makes it the default queue. False (see failure()) when lpadmin refuses.
    bool addSocketQueue(const QString &name, quint16 port, bool makeDefault);
    QString socketPath() const;

private:
    bool run(const QString &program, const QStringList &args);
    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QString m_failure;
};

// A network receipt printer for the tests: takes one connection on a local port and keeps every
// byte it receives.
class SocketPrinter
{
public:
    SocketPrinter();
    quint16 port() const
    {
        return m_server.serverPort();
    }
    // Waits (running the event loop) until a connection has come and gone; the bytes it
    // brought. Empty after `timeoutMs` without one.
    QByteArray receive(int timeoutMs = 30000);

private:
    QTcpServer m_server;
};

} // namespace mv::test
