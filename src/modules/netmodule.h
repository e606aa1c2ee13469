#pragma once

// Fetching over http(s), in a module of its own (libmorvique_net.so) loaded at the first fetch:
// the network library and the Kerberos and proxy libraries under it are not loaded by a start
// that fetches nothing. This header is the whole interface; the module sees nothing of the
// program but Qt.

#include <optional>

#include <QByteArray>
#include <QString>

namespace mv {

class NetModule
{
public:
    virtual ~NetModule() = default;
    // See FetchSmallFile (ui/context/httpfetch.h).
    virtual std::optional<QByteArray>
    fetchSmallFile(const QString &address, qint64 maxBytes, int timeoutMs) = 0;
};

// Raise with every change of this header: a module of another revision is not used.
inline constexpr int kNetModuleRevision = 1;

} // namespace mv

// The module's one entry, `morvique_net_module`: its NetModule, or null when `revision` is not
// its own.
using MorviqueNetModuleEntry = mv::NetModule *(*)(int revision);
