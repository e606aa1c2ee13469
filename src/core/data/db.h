#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/data/dialect.h"
#include "core/data/sqltext.h"
#include "core/error.h"

class QDateTime;
struct sqlite3;

namespace mv {

class Query;
class ServerCancel;
class SqliteStatement;

// A failure of the data file: cannot open it, or a statement failed. The text is for the log and
// for developers; windows show their own fixed message.
class DbError : public Error
{
public:
    explicit DbError(const QString &message, bool connectionLost = false)
        : Error(message)
        , m_connectionLost(connectionLost)
    {}
    // On the server: the statement failed because the connection to the server was gone (the
    // server's state class 08 or its shutdown states, or the driver's broken connection).
    bool connectionLost() const
    {
        return m_connectionLost;
    }

private:
    bool m_connectionLost = false;
};

// Owns one connection to the data: a data file, or a database on a server that several tills
// share (see dialect.h). Not copyable; queries made on it must not outlive it.
class Db
{
public:
    Db();
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    // Closes what is open and opens `source` (trimmed): a data file's path, or a server address
    // "postgresql://host:port/database?user=..." (IsServerAddress). Throws DbError when the file
    // is missing, is a folder, is not a database, is truncated, or cannot be written, or when the
    // server cannot be reached or refuses the login.
    void open(const QString &path);
    // Opens a freshly created, still empty file (used only when building a new data file).
    void openNew(const QString &path);
    // Opens the file for reading only: nothing in it or beside it is changed (its journal mode
    // stays as it is). For looking into a file that has not been accepted yet. Throws DbError.
    void openReadOnly(const QString &path);
    bool isReadOnly() const
    {
        return m_readOnly;
    }
    // What the engine of the open source does its own way (the file's before anything is open).
    const Dialect &dialect() const
    {
        return *m_dialect;
    }
    Engine engine() const
    {
        return m_dialect->engine();
    }
    bool isServer() const
    {
        return engine() == Engine::Server;
    }
    // The server engine only: opens the same address again after the connection was lost, and
    // prepares the kept statements anew (with the values bound to them). Throws DbError while the
    // server cannot be reached.
    void reconnect();
    // On the server: a statement failed because the connection was gone, and no new one has
    // been opened since.
    bool connectionLost() const
    {
        return m_connectionLost;
    }
    void close();
    bool isOpen() const;
    QString path() const
    {
        return m_path;
    }
    QSqlDatabase connection() const;

    // Runs a statement without parameters or results (DDL, pragmas), as the dialect prepares
    // every statement (on the server LIKE becomes ILIKE, as in scalar() and Query). Throws
    // DbError.
    void exec(const QString &sql);
    // Runs a statement of the schema, written in the file's words (types, AUTOINCREMENT, COLLATE
    // NOCASE): on the server it is put in the server's words first (Dialect::schemaStatement).
    // For schema.sql and the revision steps only; a statement at run time is written portably.
    void execSchema(const QString &statement);
    // Runs every statement of a schema script through execSchema() (statements end with ';';
    // trigger bodies are kept whole).
    void execScript(const QString &script);
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql);

    // Whether a select of all columns of `table` returns a field named exactly `field`.
    bool hasField(const QString &table, const QString &field);
    // User tables of the data (views and the engine's own tables left out).
    QStringList tableNames();

    // Our own revision of the schema (see schema.h): the file keeps it in its header, a server
    // database in a one-row table of its own.
    int schemaRevision();
    void setSchemaRevision(int revision);

    // A statement prepared once on this connection and kept until the file is closed: for the
    // statements a posting or a scanner lookup runs again and again. Bind every parameter before
    // each exec(); the previous run is already finished.
    Query &prepared(const QString &sql);

    // While `flag` is set (from any thread), the statement stepping on this connection stops
    // with a DbError; statements open but not stepping (a cursor between fetches) are left
    // alone. Null: statements run to their end. On the server the statement running when the
    // flag rises is cancelled by the server.
    void setCancelFlag(const std::atomic<bool> *flag);

    // The till this connection rings up for. The working slips of every till on one database
    // share their tables (t_sale, t_sale_ls_th, t_sale_gdqd), each line under its till's
    // identity; every function that reads or changes a working slip takes the till from here.
    // Empty until set: the one till of a data file from before tills had an identity. It stays
    // through open(), close() and reconnect().
    void setTill(const QString &till)
    {
        // Bound as text, never as NULL: the column holds '' for "no till".
        m_till = till.isNull() ? QString::fromUtf8("") : till;
    }
    const QString &till() const
    {
        return m_till;
    }

    // Transaction depth, managed by Transaction.
    int transactionDepth() const
    {
        return m_depth;
    }

private:
    friend class Transaction;
    friend class Query;
    // The file engine's SQLite connection under the driver; null on the server.
    sqlite3 *fileHandle() const;
    void useDriver(Engine engine);
    void openServer(const QString &address, bool readOnly);
    // Remembers a failure that lost the server connection.
    void noteFailure(const QSqlError &error);
    // After a failure noted: whether the statement may run once more, on a new connection. Only
    // on the server, outside a transaction (inside one the server rolled back what the transaction
    // did, so the posting's own failure handling reports it), when the connection was lost and
    // opening it again worked.
    bool reconnectToRetry();
    // The failure of `sql`, for throwing; marked when the connection was lost.
    DbError failure(const QSqlError &error, const QString &sql) const;
    // Runs `sql` on a query of its own, once more on a new connection when the first run lost it
    // (reconnectToRetry). Throws DbError.
    QSqlQuery run(const QString &sql);
    void openFile(const QString &rawPath, bool isNew);
    bool openOnce(const QString &path, bool isNew, bool checkIdentity);
    QString m_connectionName;
    QString m_path;
    QString m_till = QString::fromUtf8("");
    bool m_readOnly = false;
    bool m_removeEmptyLog = false;
    const Dialect *m_dialect;
    bool m_connectionLost = false;
    // A server connection opened and not closed by us since: one the driver finds closed after a
    // failure was lost.
    bool m_held = false;
    bool m_reconnecting = false;
    // Counts the server connections opened: a statement prepared on an earlier one is prepared
    // again before it runs.
    int m_generation = 0;
    int m_depth = 0;
    std::map<QString, std::unique_ptr<Query>> m_prepared;
    std::unique_ptr<ServerCancel> m_serverCancel;
    const std::atomic<bool> *m_cancelFlag = nullptr; // the server's, kept over a reconnect
};

// Splits a SQL script into its statements.
QStringList SplitSqlScript(const QString &script);

// A prepared statement with named parameters (":a" or "a") and typed reads by column name.
// Dates bound as QDateTime or QDate are turned into the stored text form.
class Query
{
public:
    Query(Db &db, const QString &sql);
    // Prepares the statement and binds its parameters.
    Query(Db &db, const SqlStatement &statement);
    ~Query();
    Query(Query &&) noexcept;
    Query &operator=(Query &&) noexcept;

    Query &bind(const QString &name, const QVariant &value);
    // Executes; throws DbError with the statement and the driver's text on failure.
    Query &exec();
    bool next();
    // Executes and moves to the first row; false when there is none.
    bool first();

    QVariant value(const QString &column) const;
    QString text(const QString &column) const;
    qint64 integer(const QString &column) const;
    double real(const QString &column) const;
    bool boolean(const QString &column) const;
    QDateTime dateTime(const QString &column) const;
    // The date of a stored date or date-time text; invalid for NULL or an empty text.
    QDate date(const QString &column) const;
    bool isNull(const QString &column) const;

    int rowsAffected() const;
    // The auto-numbered key of the row the last insert made (on the server: the last value its
    // identity sequence gave this connection).
    qint64 lastInsertId() const;
    // The driver's query, for reading a result's record or values by position. Not for the
    // statements Db::prepared keeps on a data file: those run straight on SQLite (throws DbError).
    QSqlQuery &raw();
    // For a result read a batch at a time while other statements run on the same connection in
    // between (a grid's cursor): row by row on a data file; on the server the whole result is
    // taken at exec(), since the driver drops the rest of a row-by-row result as soon as the
    // connection runs another statement. Call before exec().
    void keepAsCursor();
    // Ends the current run (a pending result is dropped); the bound values stay.
    void finish();

    // A statement for reading a long result once, row after row and by position: on a data file
    // it runs straight on SQLite's handle, as the statements Db::prepared keeps do, but belongs to
    // the caller; on the server it is the driver's forward-only query. Its next() throws DbError
    // when a row cannot be read (the driver's own query would just stop).
    static std::unique_ptr<Query> Reader(Db &db, const QString &sql);
    // The position of a column in the result, names compared as value() compares them; -1 when
    // the result has no such column.
    int indexOf(const QString &column) const;
    // The value at a position of the current row, read as value() reads it.
    QVariant valueAt(int index) const;

    // Prepares the statement again on the connection as it is now (after a reconnect), with the
    // values bound so far.
    void reprepare();

private:
    friend class Db;
    // A statement Db::prepared keeps on a data file, or a reader of one: prepared straight on the
    // connection's SQLite handle (SqliteStatement).
    Query(Db &db, const QString &sql, sqlite3 *handle);
    int column(const QString &name) const;
    int columnByName(const QString &name) const;
    Db *m_db;
    QString m_sql;
    QSqlQuery m_query;
    std::unique_ptr<SqliteStatement> m_direct;
    bool m_reader = false; // made by Reader()
    // On the server: the connection this statement was prepared on (Db::m_generation), and the
    // values bound by name, to bind again on a new connection.
    int m_generation = 0;
    std::vector<std::pair<QString, QVariant>> m_rebind;
    // Column positions by name, read once per execution: asking the driver for its record on
    // every field read costs more than the read.
    mutable QHash<QString, int> m_columns;
    // The names read since the row began, in their order. Each row reads the same columns in the
    // same order as the one before, so a read compares its name with the one read at that place
    // on the previous row (most often the same literal: one pointer compare) instead of hashing
    // it. next() and exec() start the row over.
    struct Asked
    {
        QString name;
        int index;
    };
    mutable std::vector<Asked> m_asked;
    mutable std::size_t m_askAt = 0;
};

// A transaction that rolls back unless committed. The outermost one takes the write lock at once
// (BEGIN IMMEDIATE on the file, the advisory lock kServerWriteLock on the server), so drawing the
// next number is safe against a second till; nested ones become savepoints. On the server, a
// connection found lost when the outermost one begins is opened again first. Statements inside a
// transaction never run again on a new connection: the server has rolled the transaction back.
class Transaction
{
public:
    enum class Mode { Immediate, Deferred };
    explicit Transaction(Db &db, Mode mode = Mode::Immediate);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Db &m_db;
    int m_level;
    bool m_done = false;
};

} // namespace mv
