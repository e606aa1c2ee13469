#include "ui/context/httpfetch.h"

#include "core/data/modules.h"
#include "modules/netmodule.h"

using namespace Qt::StringLiterals;

namespace mv {

std::optional<QByteArray> FetchSmallFile(const QString &address, qint64 maxBytes, int timeoutMs)
{
    // The network module is loaded with the first fetch; without it nothing can be fetched.
    static NetModule *const net = []() -> NetModule * {
        const auto entry = reinterpret_cast<MorviqueNetModuleEntry>(
            Modules::entry(u"net"_s, "morvique_net_module"));
        return entry ? entry(kNetModuleRevision) : nullptr;
    }();
    if (!net)
        return std::nullopt;
    return net->fetchSmallFile(address, maxBytes, timeoutMs);
}

} // namespace mv
