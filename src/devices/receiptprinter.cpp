/*
 * Sends receipts to the printer in one of two ways: as raw bytes written to a port device file, or
 * as a UTF-8 text job on the default CUPS queue. WriteToPortDevice handles the port path with a
 * non-blocking descriptor and a deadline. DeviceReceiptOutput picks the path from the route. Every
 * failure ends as a DeviceError whose text names the device and the reason.
 */
#include "devices/receiptprinter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QStringDecoder>

#include "devices/deviceerror.h"
#include "devices/rawprinter.h"

using namespace Qt::StringLiterals;

namespace mv {
namespace {

QString SystemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Never returns, so the code after each call to it runs only when nothing failed.
[[noreturn]] void Fail(const QString &device, const QString &reason)
{
    throw DeviceError(u"小票打印机["_s + device + u"]无法打印："_s + reason);
}

} // namespace

void WriteToPortDevice(const QString &device, const QByteArray &bytes, int timeoutMs)
{
    if (device.trimmed().isEmpty())
        Fail(device, u"没有设置打印端口"_s);
    const QByteArray path = QFile::encodeName(device.trimmed());
    // Non-blocking, so that a printer that stops taking data cannot hang the till; no O_CREAT.
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        Fail(device, SystemReason(errno));
    // A negative timeoutMs makes the deadline never expire, and poll then waits without limit.
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // A write that takes zero bytes is treated like a full device: wait for room rather than
        // fail.
        const int err = n < 0 ? errno : EAGAIN;
        if (err == EINTR)
            continue;
        if (err != EAGAIN && err != EWOULDBLOCK) {
            ::close(fd);
            Fail(device, SystemReason(err));
        }
        // Waits until the device can take more; a poll result of 0 means the deadline passed while
        // it was still full.
        pollfd p{fd, POLLOUT, 0};
        const qint64 left = deadline.remainingTime();
        if (left == 0 || ::poll(&p, 1, static_cast<int>(left)) == 0) {
            ::close(fd);
            Fail(device, u"设备无响应（缺纸或未开机？）"_s);
        }
    }
    // An interrupted close is not counted as a failure.
    if (::close(fd) != 0 && errno != EINTR)
        Fail(device, SystemReason(errno));
}

// Uses the real default queue; the other constructor lets a caller supply its own text printer.
DeviceReceiptOutput::DeviceReceiptOutput()
    : DeviceReceiptOutput(PrintTextOnDefaultPrinter)
{}

DeviceReceiptOutput::DeviceReceiptOutput(TextPrinter textPrinter)
    : m_textPrinter(std::move(textPrinter))
{}

void DeviceReceiptOutput::print(ReceiptRoute route, const QString &device, const QByteArray &bytes)
{
    // Only Parallel uses the port device; every other route goes to the default queue and ignores
    // device.
    if (route == ReceiptRoute::Parallel) {
        WriteToPortDevice(device, bytes);
        return;
    }
    // A text job is rendered by the queue's own filters, which read UTF-8.
    QStringDecoder gbk("GBK");
    // The receipt's bytes are GBK; decoding them here lets the text printer send them on as UTF-8.
    const QString text = gbk.decode(bytes);
    const QString reason = m_textPrinter(text, u"小票"_s);
    if (!reason.isEmpty())
        throw DeviceError(u"小票打印机[默认打印机]无法打印："_s + reason);
}

} // namespace mv
