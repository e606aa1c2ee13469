#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "core/admin/session.h"

namespace mv {

class Clock;
class Config;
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

// ---- The login as one call ----------------------------------------------------------------

struct LoginAttempt
{
    QString dataPath;
    QString userNumber;
    QString password;
    // This computer's till (config.ini [TILL] ID): the working slips the session rings up on.
    // Empty: the slips of no till, as a data file had them before tills had an identity.
    QString till = {};
    // The operator logged in before this login (empty for the first login of the program): a
    // login of someone else is journalled as a change of operator.
    QString previousOperator = {};
};

// What the login window hears while LogIn works, so it can show its wait window.
enum class LoginStage {
    Upgrading,    // the file is older than the program: the upgrade starts (it may take a while)
    Upgraded,     // the upgrade is done
    UpgradeFailed // the upgrade left the file as it was; the login goes on, the upgrade is tried
                  // again next time
};

struct LoginOutcome
{
    enum class Kind {
        Admitted,     // `session` is the new operator's session
        Refused,      // the data file was reached, but number and password match no user
        NotConnected, // the data file could not be opened or read
        NewerData,    // the data file was written by a newer program; it was left untouched
    };
    Kind kind = Kind::NotConnected;
    Session session;
};

// The login: checks the operator (Authenticate) on the data file at `attempt.dataPath` opened
// read-only, then opens it for work as `attempt.till`, brings an older file up to date (reporting
// the stages through `progress`), hands the till the slips that belong to no till yet
// (TakeOverUnownedSlips) and stamps the login time (RecordLastLogin), journalling the login (or
// the change of operator) in the same transaction. A refused login on a file that is up to date
// is journalled too (the number typed, never the password). Never throws: every failure to reach
// or read the file is NotConnected. The connection stays on the new file whatever the
// outcome; a window that gives up the login goes back with ReturnToSessionFile.
LoginOutcome LogIn(Db &db,
                   const Clock &clock,
                   const LoginAttempt &attempt,
                   const std::function<void(LoginStage)> &progress = {});

// The rule for leaving the login without logging in: an operator who is logged in keeps working
// on the file the session names, so a connection that moved elsewhere (a number typed, another
// file chosen) goes back to it. Nothing happens when nobody is logged in. Throws DbError.
void ReturnToSessionFile(Db &db, const Session &session);

// Moves the running program onto another data source while the operator stays logged in (after
// the data was copied there): opens `source`, checks that the operator is known there, and only
// then remembers it in config.ini and in the session. On failure the connection goes back to the
// source it had and DbError (cannot open) or UserError (operator unknown there) is thrown.
void SwitchDataSource(Db &db, Session &session, Config &config, const QString &source);

} // namespace mv
