#pragma once

#include <QString>

namespace mv {

// The two engines a Db can speak to: the embedded data file (SQLite) and a database server
// (PostgreSQL) that several tills share. What differs between them lives here and in Db; the rest
// of the program writes SQL in the subset both understand.
enum class Engine { File, Server };

// Whether a data source names a database server ("postgresql://..." or "postgres://...") rather
// than a data file's path.
bool IsServerAddress(const QString &source);

// What the server driver needs of an address
// "postgresql://[user@]host[:port]/database?user=...&sslmode=...&host=...". The password never
// travels in the address (it is libpq's password file's or service file's business); an address
// that carries one is refused. The TLS mode is "prefer" unless the address names another.
struct ServerAddress
{
    QString host; // a name, an address or the folder of a Unix socket
    int port = -1;
    QString database;
    QString user;
    // Further connection settings as the driver takes them: "sslmode=prefer;connect_timeout=10".
    QString options;
};
// Throws DbError on a malformed address, an unknown setting or one with a password.
ServerAddress ParseServerAddress(const QString &address);

// Why an address carrying a password is refused, and where the password goes instead.
extern const QString kAddressPasswordRefusal;

// Why `source` cannot be used as a data source, in words for the operator: a server address
// that is malformed or carries a password. "" for a well-formed address and for any file path
// (whether the file is there is the connection's business).
QString DataSourceProblem(const QString &source);

// A statement of the schema (written for the data file) in the server's words: column types
// (REAL and double are double precision, BLOB bytea, datetime and memo text, case-blind text
// citext), auto-numbered keys as identity columns, "create view if not exists" as "create or
// replace view", expression indexes with their extra parentheses. Other statements pass unchanged.
QString ServerDdl(const QString &statement);

// A statement in the server's words at prepare time. LIKE on the file ignores the letter case of
// ASCII letters everywhere, on the server only on the case-blind (citext) columns: every LIKE
// outside literals, quoted names and comments becomes ILIKE there, so a search finds the same
// rows on both engines ("abc" finds "ABC", a typed "%" escaped with '\\' still matches itself).
QString ServerSql(const QString &statement);

// What a new server database needs before the schema runs: the case-blind text type and the
// comparison of a yes/no (integer 0/1) column with TRUE or FALSE, which the file does natively.
QStringList ServerPreamble();

// The advisory lock every writing transaction on the server takes first: writers queue as they do
// on the file, so drawing "largest number + 1" stays safe with several tills.
inline constexpr qint64 kServerWriteLock = 0x4d56'5752'4954'45LL;

// Whether a driver's error text says the connection to the server is gone: for errors that carry
// no state (libpq's own, when the server is no longer there).
bool IsConnectionLost(const QString &driverText);
// Whether the server's state code (SQLSTATE) of an error says the connection is gone: the
// connection class 08, or the server shutting down or ending the session (57P01 to 57P03).
bool IsConnectionLostState(const QString &sqlState);

} // namespace mv
