#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "cupsscheduler.h"
#include "devices/deviceerror.h"
#include "devices/receiptprinter.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

QByteArray Gbk(const QString &s)
{
    QStringEncoder e("GBK");
    return e.encode(s);
}

QString ErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DeviceError &e) {
        return e.message();
    }
    return {};
}

const QString kReceipt = u"    欢迎光临\r\n洗剪吹造型护理12  2.50  30.0\r\n \r\n"_s;

TEST(ReceiptOutput, ParallelRouteWritesTheBytesToTheDevice)
{
    QTemporaryDir dir;
    const QString device = dir.filePath(u"lp0"_s);
    QFile(device).open(QIODevice::WriteOnly); // the device file exists, as /dev/usb/lp0 does
    DeviceReceiptOutput out;
    out.print(ReceiptRoute::Parallel, device, Gbk(kReceipt));
    QFile f(device);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), Gbk(kReceipt));
}

TEST(ReceiptOutput, ParallelRouteFailuresNameTheDeviceAndTheReason)
{
    QTemporaryDir dir;
    DeviceReceiptOutput out;
    // A device that does not exist is not created.
    const QString missing = dir.filePath(u"lp9"_s);
    const QString text = ErrorOf([&] {
        out.print(ReceiptRoute::Parallel, missing, "x"_ba);
    });
    EXPECT_TRUE(text.contains(missing)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(strerror(ENOENT)))) << text.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
    // No device set at all.
    EXPECT_FALSE(ErrorOf([&] {
                     out.print(ReceiptRoute::Parallel, QString(), "x"_ba);
                 }).isEmpty());
}

TEST(ReceiptOutput, APrinterThatStopsTakingDataTimesOutInsteadOfHanging)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"stuck"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A reader that never reads: the pipe fills up like a printer out of paper.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const QString text = ErrorOf([&] {
        WriteToPortDevice(fifo, QByteArray(1 << 20, 'x'), 200);
    });
    ::close(reader);
    EXPECT_TRUE(text.contains(fifo)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"无响应"_s)) << text.toStdString();
}

TEST(ReceiptOutput, UsbRouteFailureGivesTheSchedulersReason)
{
    DeviceReceiptOutput out([](const QString &, const QString &) {
        return u"没有默认打印机"_s;
    });
    const QString text = ErrorOf([&] {
        out.print(ReceiptRoute::Usb, QString(), Gbk(kReceipt));
    });
    EXPECT_TRUE(text.contains(u"默认打印机"_s)) << text.toStdString();
}

// The Usb route against a real scheduler: a text job on the default queue, which is a network
// receipt printer on the AppSocket route; the text arrives as sent.
TEST(ReceiptOutput, UsbRoutePrintsATextJobOnTheDefaultQueue)
{
    test::CupsScheduler cups;
    if (!cups.failure().isEmpty())
        GTEST_SKIP() << "no private CUPS scheduler: " << cups.failure().toStdString();

    DeviceReceiptOutput out;
    // A scheduler without any queue: a clear refusal.
    const QString none = ErrorOf([&] {
        out.print(ReceiptRoute::Usb, QString(), Gbk(kReceipt));
    });
    EXPECT_TRUE(none.contains(u"默认打印机"_s)) << none.toStdString();

    test::SocketPrinter printer;
    ASSERT_TRUE(cups.addSocketQueue(u"Receipt"_s, printer.port(), true))
        << cups.failure().toStdString();
    out.print(ReceiptRoute::Usb, QString(), Gbk(kReceipt));
    EXPECT_EQ(printer.receive(), kReceipt.toUtf8());
}

} // namespace
