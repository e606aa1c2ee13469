/*
 * Starts a private CUPS scheduler in a temporary folder, points this process's libcups at that
 * scheduler's local socket, and stops it again. It also provides a one-connection TCP listener
 * that stands in for a network printer. The constructor runs its steps in a fixed order: check for
 * the tools and for root, hand the folder tree to the lp group, write both configuration files,
 * launch cupsd, then poll until its socket appears. Any step that fails stores a reason in
 * m_failure and returns, so callers must check failure() first. addSocketQueue drives lpadmin
 * through run(), which also reports into m_failure.
 */
#include "cupsscheduler.h"

#include <cups/cups.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>

using namespace Qt::StringLiterals;

namespace mv::test {
namespace {

// Succeeds only when the file opens and every byte of the UTF-8 encoding is written; a short write
// counts as failure.
bool WriteText(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

CupsScheduler::CupsScheduler()
{
    const QString cupsd = QStandardPaths::findExecutable(u"cupsd"_s, {u"/usr/sbin"_s});
    if (cupsd.isEmpty()
        || QStandardPaths::findExecutable(u"lpadmin"_s, {u"/usr/sbin"_s}).isEmpty()) {
        m_failure = u"cupsd or lpadmin is not installed (scripts/install-deps installs cups)"_s;
        return;
    }
    // Root is needed for the chown to group lp below and for cupsd to switch to the lp user.
    if (::geteuid() != 0) {
        m_failure = u"a private cupsd needs root"_s;
        return;
    }
    const group *lp = ::getgrnam("lp");
    if (!lp || !m_dir.isValid()) {
        m_failure = u"no lp group or no temporary folder"_s;
        return;
    }
    // The scheduler's children run as lp: the folder must be theirs to write.
    const QString root = m_dir.path();
    for (const QString &sub : {u"spool"_s, u"spool/tmp"_s, u"cache"_s, u"state"_s, u"log"_s})
        QDir(root).mkpath(sub);
    // Each directory gets owner root, group lp and mode 0775, so children running as lp can write
    // there; the first directory that refuses stops the constructor.
    for (const QString &p : {root,
                             root + u"/spool"_s,
                             root + u"/spool/tmp"_s,
                             root + u"/cache"_s,
                             root + u"/state"_s,
                             root + u"/log"_s}) {
        const QByteArray native = QFile::encodeName(p);
        if (::chown(native.constData(), 0, lp->gr_gid) != 0
            || ::chmod(native.constData(), 0775) != 0) {
            m_failure = u"cannot hand the folder to lp"_s;
            return;
        }
    }
    // In cupsd.conf, %1 is the socket path, so the scheduler listens only on a socket inside the
    // folder. In cups-files.conf, %1 is the folder, repeated so every server, spool, cache, state
    // and log path stays under it.
    const bool written =
        WriteText(
            root + u"/cupsd.conf"_s,
            u"Listen %1\nLogLevel warn\nBrowsing Off\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"_s.arg(socketPath()))
        && WriteText(
            root + u"/cups-files.conf"_s,
            u"ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
            "CacheDir %1/cache\nStateDir %1/state\nErrorLog %1/log/error_log\n"
            "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
            "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nUser lp\nGroup lp\n"_s.arg(root));
    if (!written) {
        m_failure = u"cannot write the scheduler's configuration"_s;
        return;
    }
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so this QProcess owns it and the destructor can stop it;
    // -c and -s name the two files just written.
    m_cupsd.start(
        cupsd, {u"-f"_s, u"-c"_s, root + u"/cupsd.conf"_s, u"-s"_s, root + u"/cups-files.conf"_s});
    if (!m_cupsd.waitForStarted(5000)) {
        m_failure = u"cupsd did not start: "_s + m_cupsd.errorString();
        return;
    }
    // Polls every 50 ms for up to 15 s and stops early if cupsd exits, so a scheduler that dies at
    // once is not waited on.
    const QDeadlineTimer deadline(15000);
    while (!QFileInfo::exists(socketPath()) && !deadline.hasExpired()
           && m_cupsd.state() == QProcess::Running)
        QThread::msleep(50);
    if (!QFileInfo::exists(socketPath())) {
        // Gives an exiting cupsd a moment to finish, so its merged output can go into the reason.
        m_cupsd.waitForFinished(100);
        m_failure = u"cupsd did not listen: "_s + QString::fromLocal8Bit(m_cupsd.readAll());
        return;
    }
    // The environment variable and cupsSetServer are both set, so that this process's libcups
    // calls use the private socket.
    qputenv("CUPS_SERVER", QFile::encodeName(socketPath()));
    cupsSetServer(QFile::encodeName(socketPath()).constData());
}

CupsScheduler::~CupsScheduler()
{
    // Points libcups back at its default before the scheduler goes away.
    cupsSetServer(nullptr);
    qunsetenv("CUPS_SERVER");
    if (m_cupsd.state() != QProcess::NotRunning) {
        // Asks cupsd to stop and allows it 10 s, then kills it and waits up to another 5 s.
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
}

QString CupsScheduler::socketPath() const
{
    return m_dir.path() + u"/cups.sock"_s;
}

// Runs a CUPS tool with CUPS_SERVER set to this scheduler's socket. A timeout after 30 s, a crash
// or a nonzero exit code counts as failure, and the program name plus its merged output go into
// m_failure.
bool CupsScheduler::run(const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"CUPS_SERVER"_s, socketPath());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_failure = program + u" failed: "_s + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

bool CupsScheduler::addSocketQueue(const QString &name, quint16 port, bool makeDefault)
{
    // -E enables the queue and makes it accept jobs; -v sets the device URI to the AppSocket port
    // on loopback, and no driver is given.
    if (!run(u"lpadmin"_s, {u"-p"_s, name, u"-E"_s, u"-v"_s, u"socket://127.0.0.1:%1"_s.arg(port)}))
        return false;
    // The default queue is set only when asked; otherwise the result is that of the first call.
    return !makeDefault || run(u"lpadmin"_s, {u"-d"_s, name});
}

SocketPrinter::SocketPrinter()
{
    // Port 0 lets the system pick a free loopback port, which port() reports.
    m_server.listen(QHostAddress::LocalHost, 0);
}

// Works in 50 ms slices until the deadline. It first waits for a connection, then appends whatever
// arrives. Once the peer has closed, it reads once more to catch bytes buffered at the close. Only
// the first connection is taken.
QByteArray SocketPrinter::receive(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTcpSocket *socket = nullptr;
    QByteArray data;
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!socket) {
            m_server.waitForNewConnection(50);
            socket = m_server.nextPendingConnection();
            continue;
        }
        socket->waitForReadyRead(50);
        data += socket->readAll();
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            data += socket->readAll();
            break;
        }
    }
    delete socket;
    return data;
}

} // namespace mv::test
