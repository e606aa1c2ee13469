#include "devices/rawprinter.h"

#include <memory>

#include "devices/cupslib.h"

namespace mv {
namespace {

// The scheduler runs on this machine; a connection that takes longer is not going to work.
constexpr int kConnectTimeoutMs = 5000;

struct DestFree
{
    void operator()(cups_dest_t *dest) const
    {
        Cups()->freeDests(1, dest);
    }
};
struct HttpClose
{
    void operator()(http_t *http) const
    {
        Cups()->close(http);
    }
};
struct InfoFree
{
    void operator()(cups_dinfo_t *info) const
    {
        Cups()->freeDestInfo(info);
    }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestFree>;

// One job of one document, handed to the queue of `dest`.
bool SubmitJob(const CupsLib &cups,
               cups_dest_t *dest,
               const QString &documentName,
               const QByteArray &data,
               const char *format)
{
    // Every queue we print to belongs to the local scheduler, so talk to it where it listens
    // (its socket or host:port, as configured) rather than at the host name of the queue's URI,
    // which need not be reachable (a scheduler on a domain socket only).
    std::unique_ptr<http_t, HttpClose> http(cups.connect(cups.server(),
                                                         cups.port(),
                                                         nullptr,
                                                         AF_UNSPEC,
                                                         cups.encryption(),
                                                         1,
                                                         kConnectTimeoutMs,
                                                         nullptr));
    if (!http)
        return false;
    std::unique_ptr<cups_dinfo_t, InfoFree> info(cups.copyDestInfo(http.get(), dest));
    if (!info)
        return false;

    const QByteArray title = documentName.toUtf8();
    int jobId = 0;
    if (cups.createDestJob(http.get(), dest, info.get(), &jobId, title.constData(), 0, nullptr)
        != IPP_STATUS_OK)
        return false;
    if (cups.startDestDocument(
            http.get(), dest, info.get(), jobId, title.constData(), format, 0, nullptr, 1)
        != HTTP_STATUS_CONTINUE) {
        cups.cancelDestJob(http.get(), dest, jobId);
        return false;
    }
    const bool written =
        cups.writeRequestData(http.get(), data.constData(), static_cast<size_t>(data.size()))
        == HTTP_STATUS_CONTINUE;
    const bool finished = cups.finishDestDocument(http.get(), dest, info.get()) == IPP_STATUS_OK;
    // A half-written job would print garbage (or half a command) later: drop it.
    if (!written && finished)
        cups.cancelDestJob(http.get(), dest, jobId);
    return written && finished;
}

} // namespace

bool WriteRawToPrinter(const QString &printerName,
                       const QString &documentName,
                       const QByteArray &bytes)
{
    // An empty name would select the default queue, which is not what the caller named.
    if (printerName.trimmed().isEmpty())
        return false;
    const CupsLib *cups = Cups();
    if (!cups)
        return false;
    const QByteArray name = printerName.toUtf8();
    DestPtr dest(cups->getNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr));
    if (!dest)
        return false;
    return SubmitJob(*cups, dest.get(), documentName, bytes, CUPS_FORMAT_RAW);
}

bool WriteTextToDefaultPrinter(const QString &text, const QString &documentName)
{
    return PrintTextOnDefaultPrinter(text, documentName).isEmpty();
}

QString PrintTextOnDefaultPrinter(const QString &text, const QString &documentName)
{
    const CupsLib *cups = Cups();
    if (!cups)
        return QStringLiteral("没有默认打印机");
    DestPtr dest(cups->getNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
    if (!dest) {
        // No scheduler at all, or one without a default queue.
        const QString reason = QString::fromUtf8(cups->lastErrorString());
        return cups->lastError() == IPP_STATUS_OK || cups->lastError() == IPP_STATUS_ERROR_NOT_FOUND
                   ? QStringLiteral("没有默认打印机")
                   : reason;
    }
    if (SubmitJob(*cups, dest.get(), documentName, text.toUtf8(), CUPS_FORMAT_TEXT))
        return {};
    const QString reason = QString::fromUtf8(cups->lastErrorString());
    return reason.isEmpty() ? QStringLiteral("打印任务未能提交") : reason;
}

} // namespace mv
