#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

namespace mv {

// What the operator is told when the update information cannot be fetched or read.
inline const QString kVersionCheckFailed = QStringLiteral("未连接到Internet或者无法连接到服务器");

// The update file holds the latest version code as decimal digits, one digit per part of the
// version. Anything else (letters, signs, an HTML error page, fewer than three or more than nine
// digits) is refused, so a captive portal or a wrong address never reads as a version.
std::optional<QString> ParseVersionBody(const QByteArray &body);

struct VersionCheckOutcome
{
    enum class Kind { Newer, UpToDate, Failed };
    Kind kind = Kind::Failed;
    QString message;
};

// Compares the running version (`versionCode` "150", `versionText` " Ver 1.5.0") with the
// fetched body and builds the message for the operator.
VersionCheckOutcome
EvaluateVersionBody(const QString &versionCode, const QString &versionText, const QByteArray &body);

// Fetches the update file at an address; nothing when it cannot.
using VersionFetch = std::function<std::optional<QByteArray>(const QString &address)>;

// "(新版本检测）": fetches the update file from `address` and compares it with the running
// version. A failed fetch is Failed with kVersionCheckFailed.
VersionCheckOutcome CheckVersion(const VersionFetch &fetch,
                                 const QString &address,
                                 const QString &versionCode,
                                 const QString &versionText);

} // namespace mv
