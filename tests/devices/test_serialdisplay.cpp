/*
 * Tests the serial customer display against two pseudo-terminals linked by socat. The display
 * opens one end through its port-to-path callback, and the test reads the other end. The first
 * test walks a sale through every display mode and compares the exact byte stream. The second
 * checks that unknown ports or rates are never opened and that sends without an open port are
 * harmless.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "devices/serialdisplay.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Two linked pseudo-terminals made by socat: the display writes to one end, the test reads the
// other.
class PtyPair
{
public:
    // Skips, through failure, when socat is missing.
    PtyPair()
    {
        if (QStandardPaths::findExecutable(u"socat"_s).isEmpty()) {
            failure = u"socat is not installed"_s;
            return;
        }
        m_socat.start(u"socat"_s,
                      {u"pty,raw,echo=0,link="_s + display(), u"pty,raw,echo=0,link="_s + far()});
        // socat creates the links in the temporary folder; this polls every 20 ms for up to 10 s,
        // and only a missing far link counts as failure.
        const QDeadlineTimer deadline(10000);
        while (!(QFileInfo::exists(display()) && QFileInfo::exists(far()))
               && !deadline.hasExpired())
            QThread::msleep(20);
        if (!QFileInfo::exists(far()))
            failure = u"socat made no pseudo-terminals"_s;
    }
    ~PtyPair()
    {
        // The far end is closed before socat is stopped.
        if (m_fd >= 0)
            ::close(m_fd);
        m_socat.terminate();
        m_socat.waitForFinished(5000);
    }
    QString display() const
    {
        return m_dir.filePath(u"display"_s);
    }
    QString far() const
    {
        return m_dir.filePath(u"far"_s);
    }
    // Everything that arrives at the far end until nothing more comes for `quietMs`.
    QByteArray read(int quietMs = 500)
    {
        // Opened on first use; O_NONBLOCK keeps the open and reads from waiting, and O_NOCTTY
        // keeps the terminal from becoming controlling.
        if (m_fd < 0)
            m_fd = ::open(QFile::encodeName(far()).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        QByteArray data;
        pollfd p{m_fd, POLLIN, 0};
        // Each poll waits up to quietMs; the loop ends on a quiet spell, end of file or an error.
        while (::poll(&p, 1, quietMs) > 0) {
            char buf[256];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                break;
            data.append(buf, n);
        }
        return data;
    }
    void openFarEnd()
    {
        // A zero wait opens the far end and drains what is pending, so it is open before the
        // display writes.
        read(0);
    }
    QString failure;

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
    int m_fd = -1;
};

TEST(SerialDisplay, AWholeSaleArrivesByteForByte)
{
    PtyPair pty;
    if (!pty.failure.isEmpty())
        GTEST_SKIP() << pty.failure.toStdString();
    pty.openFarEnd();

    QList<int> asked;
    SerialCustomerDisplay display([&](int port) {
        asked << port;
        return pty.display();
    });
    // Port 3 at 9600 baud; the callback is asked for port 3 exactly once.
    display.init(3, 9600);
    ASSERT_TRUE(display.isOpen());
    EXPECT_EQ(asked, QList<int>{3});

    // Sale window shown, two lines, checkout shown, tendered left, posted, checkout closed,
    // window closed.
    display.send(DisplayMode::Idle, u"0.00"_s);
    display.send(DisplayMode::Price, u"25"_s);
    display.send(DisplayMode::Price, u"8.5"_s);
    display.send(DisplayMode::Total, u"33.5"_s);
    display.send(DisplayMode::Tendered, u"50"_s);
    display.send(DisplayMode::Change, u"16.50"_s);
    display.send(DisplayMode::Idle, u"0.00"_s);
    display.reset();
    EXPECT_FALSE(display.isOpen());

    // Each send is ESC s plus a mode digit (Idle 0, Price 1, Total 2, Tendered 3, Change 4), then
    // ESC Q A, the text and CR; reset ends with ESC @ and closes the port.
    EXPECT_EQ(pty.read(),
              "\x1bs0\x1bQA0.00\r"
              "\x1bs1\x1bQA25\r"
              "\x1bs1\x1bQA8.5\r"
              "\x1bs2\x1bQA33.5\r"
              "\x1bs3\x1bQA50\r"
              "\x1bs4\x1bQA16.50\r"
              "\x1bs0\x1bQA0.00\r"
              "\x1b@"_ba);
}

TEST(SerialDisplay, WithoutAPortNothingHappens)
{
    QList<int> asked;
    SerialCustomerDisplay display([&](int port) {
        asked << port;
        return u"/nonexistent/ttyS0"_s;
    });
    // Sends before any init, and after inits that cannot open anything, do no harm.
    display.send(DisplayMode::Price, u"1"_s);
    // Ports 0 and 7 are never looked up, and only one of the two port-1 inits asks for a path, so
    // one of those rates is refused before lookup.
    for (const auto &[port, baud] : {std::pair{0, 9600}, {7, 9600}, {1, 4800}, {1, 2400}}) {
        display.init(port, baud);
        EXPECT_FALSE(display.isOpen()) << port << "/" << baud;
    }
    EXPECT_EQ(asked, QList<int>{1}); // ports and rates outside the known ones are never opened
    display.send(DisplayMode::Price, u"1"_s);
    display.reset();
}

} // namespace
