#pragma once

#include <optional>

#include <QString>

namespace mv {

class Clock;
class Db;

// The operator a login admits.
struct LoginUser
{
    qint64 userId = 0;
    QString userNumber; // userbh
    QString name;
};

// The name shown beside the user number while it is typed: the first user with that number
// (trimmed), or an empty text when there is none. Throws DbError.
QString UserNameForNumber(Db &db, const QString &userNumber);

// Checks a login. Several users may share a number; the first of them whose stored password hash
// matches the trimmed password is admitted. A stored value that is not a hash never matches.
// Throws DbError.
std::optional<LoginUser> Authenticate(Db &db, const QString &userNumber, const QString &password);

// Whether a password that a login accepted is the initial one every new user gets (the operator
// is then asked to change it).
bool IsInitialPassword(const QString &acceptedPassword);

// Stamps the time of the last successful login (t_jbsz.ZUIHOUDENGLU, to the second) on the
// settings row, appending that row when the file has none. Throws DbError.
void RecordLastLogin(Db &db, const Clock &clock);

} // namespace mv
