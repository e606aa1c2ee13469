#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace mv {

// Fetches a small file over http(s): blocks its caller (user input waits) until the answer comes
// or `timeoutMs` is up. Nothing when the address is not http(s), the server does not answer 200,
// or the body would be longer than `maxBytes` (the first maxBytes + 1 bytes are returned then, so
// the caller can tell).
std::optional<QByteArray> FetchSmallFile(const QString &address, qint64 maxBytes, int timeoutMs);

} // namespace mv
