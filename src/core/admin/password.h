#pragma once

#include <QString>

namespace mv {

// The password every new user starts with (three digits, shown on the login window).
inline const QString kDefaultUserPassword = QStringLiteral("888");

// Argon2id hash in the standard encoded form; the plain text is never stored.
QString HashPassword(const QString &plain);
// Whether `plain` matches `stored`. An empty or malformed stored value matches nothing.
bool VerifyPassword(const QString &stored, const QString &plain);

} // namespace mv
