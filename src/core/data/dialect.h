#pragma once

#include <QString>
#include <QStringList>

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

// Whether the server's state code (SQLSTATE) of an error says the connection is gone: the
// connection class 08, or the server shutting down or ending the session (57P01 to 57P03). The
// code is the same whatever language the server and libpq write their messages in.
bool IsConnectionLostState(const QString &sqlState);

class Db;

// What one engine does its own way. A Db holds the dialect of what it has open; everything else
// in the program writes SQL in the subset both engines understand.
class Dialect
{
public:
    virtual ~Dialect() = default;
    virtual Engine engine() const = 0;
    // The QtSql driver that speaks to the engine ("QSQLITE", "QPSQL").
    virtual QString driver() const = 0;

    // A statement as it is prepared on this engine (on the server: LIKE becomes ILIKE, see
    // ServerSql). Applied to every statement.
    virtual QString prepare(const QString &statement) const = 0;
    // A statement of a schema script (schema.sql, the revision steps), written in the file's
    // words, in this engine's words (on the server: ServerDdl). Applied to schema statements only.
    virtual QString schemaStatement(const QString &statement) const = 0;

    // The statement that begins an outermost transaction, and the one run right after it that
    // takes the write lock ("" when the beginning takes it already). `writing`: the transaction
    // writes and takes the lock at once (on the file BEGIN IMMEDIATE, on the server the advisory
    // lock kServerWriteLock, sent with the begin as one exchange).
    virtual QString begin(bool writing) const = 0;
    virtual QString writeLock(bool writing) const = 0;

    // The statement listing the user tables (views and the engine's own tables left out), one
    // name per row.
    virtual QString tableNamesStatement() const = 0;
    // How field names compare: the server folds unquoted names to lower case, so a column added
    // as "BBH" is "bbh" there.
    virtual Qt::CaseSensitivity fieldNameCase() const = 0;

    // Our own revision of the schema: the file keeps it in its header, a server database in a
    // one-row table of its own.
    virtual int schemaRevision(Db &db) const = 0;
    virtual void setSchemaRevision(Db &db, int revision) const = 0;

    // Whether a failure lost the connection: `sqlState` is the error's state code (empty for an
    // error libpq raised itself), `connectionBroken` whether the driver's connection has given up
    // (ServerConnectionBroken). Never by the words of the message.
    virtual bool connectionLost(const QString &sqlState, bool connectionBroken) const = 0;
    // Whether a lost connection may be opened again and a statement run once more on it.
    virtual bool reconnects() const = 0;
    // Whether a cursor read a batch at a time must take the whole result at once (the server
    // driver drops the rest of a row-by-row result when the connection runs another statement).
    virtual bool cursorTakesWholeResult() const = 0;
    // The statement asking for the key the last insert made; "" when the driver knows it.
    virtual QString lastInsertIdStatement() const = 0;
    // What a writing connection runs before it closes ("" for nothing).
    virtual QString beforeClose() const = 0;

    // The dialect of each engine; both live as long as the program.
    static const Dialect &Of(Engine engine);
};

} // namespace mv
