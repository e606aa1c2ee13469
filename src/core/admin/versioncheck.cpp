/*
 * Reads a fetched update file as a version code and turns its comparison with the running version
 * into the message for the operator. CheckVersion fetches through the injected function.
 * EvaluateVersionBody parses the body with ParseVersionBody, converts both codes to int and picks
 * Newer or UpToDate. A failed fetch, an unreadable body or a running code that is not a whole
 * number each end as Failed with kVersionCheckFailed.
 */
#include "core/admin/versioncheck.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
constexpr qsizetype kMinDigits = 3;
// Nine digits stay below 10^9, so once parsing succeeds the later toInt on the latest code cannot
// overflow.
constexpr qsizetype kMaxDigits = 9; // still fits an int

const QString kUpgradeContact = u"如需升级，请联系Morvique客服：support@morvique.cn"_s;
const QString kVendorSite = u"Morvique官方网站：https://www.morvique.cn"_s;
} // namespace

std::optional<QString> ParseVersionBody(const QByteArray &body)
{
    // Only surrounding whitespace such as a trailing newline is dropped; a space between digits
    // fails the digit test below.
    const QByteArray digits = body.trimmed();
    if (digits.size() < kMinDigits || digits.size() > kMaxDigits)
        return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return QString::fromLatin1(digits);
}

VersionCheckOutcome
EvaluateVersionBody(const QString &versionCode, const QString &versionText, const QByteArray &body)
{
    const std::optional<QString> latest = ParseVersionBody(body);
    if (!latest)
        return {VersionCheckOutcome::Kind::Failed, kVersionCheckFailed};
    bool ok = false;
    // A running code that is not a number gives Failed rather than comparing as 0.
    const int current = versionCode.toInt(&ok);
    if (!ok)
        return {VersionCheckOutcome::Kind::Failed, kVersionCheckFailed};

    // The comparison is numeric: running "150" against body "160\n" gives 150 < 160, so Newer,
    // shown as Ver 1.6.0.
    if (current < latest->toInt()) {
        const QString &l = *latest;
        return {VersionCheckOutcome::Kind::Newer,
                u"您使用的当前版本是【"_s + versionText + u"】;"_s + u"\n\n"_s
                    + u"官方最新版本:【Ver "_s + l[0] + u'.' + l[1] + u'.' + l[2] + u"】，"_s
                    + u"\n\n"_s + kUpgradeContact};
    }
    // A running code equal to or above the fetched one counts as up to date.
    return {VersionCheckOutcome::Kind::UpToDate,
            kVendorSite + u'\n' + u"当前版本【"_s + versionText
                + u"】，您使用的是最新版，无需更新升级"_s + u"\n\n"_s
                + u"感谢您对【Morvique】软件的关注,请随时关注新版本的动态"_s};
}

VersionCheckOutcome CheckVersion(const VersionFetch &fetch,
                                 const QString &address,
                                 const QString &versionCode,
                                 const QString &versionText)
{
    const std::optional<QByteArray> body = fetch(address);
    if (!body)
        return {VersionCheckOutcome::Kind::Failed, kVersionCheckFailed};
    return EvaluateVersionBody(versionCode, versionText, *body);
}

} // namespace mv
