#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace mv {

// Equal texts; the same literal, read again, compares by its address alone.
inline bool SameText(const QString &a, const QString &b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// The most column reads in a row and parameter names a statement remembers the position of.
inline constexpr std::size_t kMaxRemembered = 128;

// A statement prepared straight on a data file's SQLite handle: the statements Db::prepared keeps
// and the long readers of Query::Reader. The driver's layer rebuilds a record of every column at
// each run and converts every value of every row, which costs several times the read itself on
// the short statements that run most (a member load, a scanner lookup, a posting's steps). Binds
// and reads as the QtSql driver does: a NULL reads as a null text, a null text or byte array
// binds NULL, a name the statement does not use is ignored. Failures throw DbError with the
// statement.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *handle, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Binds a value already in its stored form (dates as text, yes/no as 0/1).
    void bind(const QString &name, const QVariant &value);
    // Runs the statement to its first row (or its end).
    void exec();
    bool next();
    // Ends the current run; the bound values stay.
    void finish();
    // Rows changed by the last run (0 for a reading statement).
    int changes() const
    {
        return m_changes;
    }
    qint64 lastInsertId() const;

    // The result's column names as the driver spells them: no quotes, no table in front.
    QStringList columnNames() const;
    // Reads of the current row (NULL when on no row); the typed ones take the common types
    // without a QVariant between and convert the rest as value() does.
    QVariant value(int index) const;
    bool isNull(int index) const;
    QString text(int index) const;
    qint64 integer(int index) const;
    double real(int index) const;

private:
    int type(int index) const;
    void step();
    [[noreturn]] void fail(int rc);

    QString m_sql;
    struct Deleter
    {
        void operator()(sqlite3_stmt *statement) const;
    };
    std::unique_ptr<sqlite3_stmt, Deleter> m_statement;
    // Where the statement stands: not run, a first row read by exec() and not yet taken by
    // next(), on a row, or at its end.
    enum class State { Idle, Pending, OnRow, Done } m_state = State::Idle;
    int m_changes = 0;
    // Parameter positions by the name the caller binds: found by SQLite once.
    struct Position
    {
        QString name;
        int index;
    };
    std::vector<Position> m_bound;
};

} // namespace mv
