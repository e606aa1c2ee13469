// Fetching a small file over http(s) with Qt Network (see modules/netmodule.h).
#include <memory>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "modules/netmodule.h"

using namespace Qt::StringLiterals;

namespace {

// The NetModule the entry point hands out; fetchSmallFile blocks its caller until the reply
// finishes, fails or is aborted.
class Net final : public mv::NetModule
{
public:
    std::optional<QByteArray>
    fetchSmallFile(const QString &address, qint64 maxBytes, int timeoutMs) override
    {
        // The trimmed address is parsed strictly, and only http and https are accepted; anything
        // else returns nullopt before a network object is made.
        const QUrl url(address.trimmed(), QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s))
            return std::nullopt;

        QNetworkAccessManager network;
        QNetworkRequest request(url);
        request.setTransferTimeout(timeoutMs);
        // The reply is declared after the manager, so it is destroyed first when the function
        // returns.
        std::unique_ptr<QNetworkReply> reply(network.get(request));

        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        // abort() ends the reply with finished, which quits the loop, so the deadline caps the
        // total time while setTransferTimeout caps a stall.
        QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(reply.get(),
                         &QNetworkReply::downloadProgress,
                         reply.get(),
                         [r = reply.get(), maxBytes](qint64 got, qint64) {
                             // With maxBytes 1000, a progress report of 1500 bytes aborts the
                             // download, so the error check below returns nullopt.
                             if (got > maxBytes)
                                 r->abort();
                         });
        deadline.start(timeoutMs);
        // A reply that has already finished would never emit finished again, so the loop is
        // skipped; user input is held back while it runs.
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);

        if (reply->error() != QNetworkReply::NoError)
            return std::nullopt;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only status 200 is accepted; any other status returns nullopt even without a network
        // error.
        if (status != 200)
            return std::nullopt;
        // Reading one byte more than maxBytes lets a result longer than maxBytes show that the
        // body went past the limit.
        return reply->read(maxBytes + 1);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT mv::NetModule *morvique_net_module(int revision)
{
    // One Net for the whole run, handed out only when the caller's revision matches the header's.
    static Net net;
    return revision == mv::kNetModuleRevision ? &net : nullptr;
}
