/*
 * Wraps one prepared sqlite3_stmt and tracks in m_state where its run stands, so that exec(),
 * next() and the column reads agree on whether a row is current. exec() resets and steps once,
 * leaving the first row Pending; next() hands that row over without stepping, then steps once for
 * each later row. step() resets the statement as soon as it reaches its end, and fail() resets it
 * before throwing, so a finished or failed run holds nothing open on the file. bind() keeps
 * parameter positions by name in m_bound, up to kMaxRemembered of them.
 */
#include "core/data/sqlitestatement.h"

#include <sqlite3.h>

#include <QByteArray>

#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

// Run by the unique_ptr when the wrapper goes; finalizing is what frees SQLite's prepared
// statement.
void SqliteStatement::Deleter::operator()(sqlite3_stmt *statement) const
{
    sqlite3_finalize(statement);
}

SqliteStatement::SqliteStatement(sqlite3 *handle, const QString &sql)
    : m_sql(sql)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement is kept and run many times; the byte
    // length is passed so the text needs no terminator search.
    const int rc = sqlite3_prepare_v3(
        handle, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_finalize does nothing with a null statement, so this covers whatever prepare
        // left behind; the message names the SQL that failed.
        sqlite3_finalize(statement);
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)) + u" ["_s + sql + u']');
    }
    m_statement.reset(statement);
}

SqliteStatement::~SqliteStatement() = default;

void SqliteStatement::fail(int rc)
{
    // The message is the connection's last error; sqlite3_errstr gives the generic text of `rc`
    // when that is empty.
    sqlite3 *handle = sqlite3_db_handle(m_statement.get());
    QString text = QString::fromUtf8(sqlite3_errmsg(handle));
    if (text.isEmpty())
        text = QString::fromUtf8(sqlite3_errstr(rc));
    // Resetting before the throw puts the statement back at its start, and Idle makes every read
    // return NULL until the next exec().
    sqlite3_reset(m_statement.get());
    m_state = State::Idle;
    throw DbError(text + u" ["_s + m_sql + u']');
}

void SqliteStatement::step()
{
    const int rc = sqlite3_step(m_statement.get());
    // A row leaves the state as the caller set it (Pending from exec(), OnRow from next()).
    if (rc == SQLITE_ROW)
        return;
    if (rc != SQLITE_DONE)
        fail(rc);
    // At its end the statement lets go of the file at once, as the driver's queries do.
    m_state = State::Done;
    sqlite3_reset(m_statement.get());
}

void SqliteStatement::bind(const QString &name, const QVariant &v)
{
    sqlite3_stmt *st = m_statement.get();
    // A finished run keeps its values; binding a new one needs the statement at its start.
    if (m_state != State::Idle) {
        // SQLite refuses a bind on a statement that has been stepped and not reset; from Done this
        // reset is a repeat and changes nothing.
        sqlite3_reset(st);
        m_state = State::Idle;
    }
    int index = -1;
    // Most callers bind the same literal names each time, so SameText usually matches by address
    // without comparing characters.
    for (const Position &bound : m_bound) {
        if (SameText(bound.name, name)) {
            index = bound.index;
            break;
        }
    }
    if (index < 0) {
        // sqlite3_bind_parameter_index wants the name with its ':' prefix, so "n" is looked up as
        // ":n"; it gives 0 for an unknown name, and that 0 is remembered too.
        const QString placeholder = name.startsWith(u':') ? name : u':' + name;
        index = sqlite3_bind_parameter_index(st, placeholder.toUtf8().constData());
        // Past kMaxRemembered names, binding still works but looks the position up again each
        // time.
        if (m_bound.size() < kMaxRemembered)
            m_bound.push_back({name, index});
    }
    if (index == 0)
        return; // a name the statement does not use, as the driver ignores it
    int rc = SQLITE_OK;
    // A null text or byte array is NULL, as the driver binds it.
    const bool isNull = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull())
                        || (v.typeId() == QMetaType::QByteArray && v.toByteArray().isNull());
    if (isNull) {
        rc = sqlite3_bind_null(st, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
            // Every signed and narrow integer type widens to SQLite's single 64-bit integer.
            rc = sqlite3_bind_int64(st, index, v.toLongLong());
            break;
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            rc = sqlite3_bind_int64(st, index, qint64(v.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(st, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because `bytes` goes away at
            // the end of this case.
            rc = sqlite3_bind_blob64(
                st, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Any other type is bound as its toString() text in UTF-8, copied for the same reason.
            const QByteArray utf8 = v.toString().toUtf8();
            rc = sqlite3_bind_text64(st,
                                     index,
                                     utf8.constData(),
                                     sqlite3_uint64(utf8.size()),
                                     SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(rc);
}

void SqliteStatement::exec()
{
    // A run still on a row, or Pending, is reset so this run starts from its first row.
    if (m_state != State::Idle)
        sqlite3_reset(m_statement.get());
    m_state = State::Pending;
    step();
    sqlite3 *handle = sqlite3_db_handle(m_statement.get());
    // sqlite3_changes reports the connection's last completed write, which may belong to another
    // statement, so a read-only statement reports 0 instead.
    m_changes = sqlite3_stmt_readonly(m_statement.get()) ? 0 : sqlite3_changes(handle);
}

bool SqliteStatement::next()
{
    // Two rows: exec() gives Pending; next() gives OnRow, true (row 1); next() steps, still OnRow,
    // true (row 2); next() steps to Done, false. An exec() that found no row leaves Done, so the
    // first next() is already false.
    switch (m_state) {
    case State::Pending:
        m_state = State::OnRow;
        return true;
    case State::OnRow:
        step();
        return m_state == State::OnRow;
    case State::Idle:
    case State::Done:
        return false;
    }
    return false;
}

void SqliteStatement::finish()
{
    // Resetting ends the run at once; sqlite3_reset leaves the bindings in place.
    sqlite3_reset(m_statement.get());
    m_state = State::Idle;
}

qint64 SqliteStatement::lastInsertId() const
{
    // The rowid of the connection's most recent successful insert, whichever statement made it.
    return sqlite3_last_insert_rowid(sqlite3_db_handle(m_statement.get()));
}

QStringList SqliteStatement::columnNames() const
{
    QStringList names;
    sqlite3_stmt *st = m_statement.get();
    for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) {
        // A name such as "t"."code" loses its quotes to t.code and keeps what follows the last
        // dot, code; without a dot lastIndexOf gives -1 and the whole name stays.
        QString field = QString::fromUtf8(sqlite3_column_name(st, i)).remove(u'"');
        names << field.mid(field.lastIndexOf(u'.') + 1);
    }
    return names;
}

int SqliteStatement::type(int index) const
{
    // Off a row every column reads as NULL, so the typed reads give null text or zero.
    return m_state == State::OnRow ? sqlite3_column_type(m_statement.get(), index) : SQLITE_NULL;
}

QVariant SqliteStatement::value(int index) const
{
    if (m_state != State::OnRow)
        return {};
    sqlite3_stmt *st = m_statement.get();
    // The stored value's own type decides the QVariant's type, whatever the column was declared
    // as.
    switch (sqlite3_column_type(st, index)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, index));
    case SQLITE_NULL:
        // As the driver gives it: a null text, whatever the column's type.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        // The pointer is taken before the byte count, the order SQLite asks for so the count
        // matches the returned data.
        const auto *data = static_cast<const char *>(sqlite3_column_blob(st, index));
        return QVariant(QByteArray(data, sqlite3_column_bytes(st, index)));
    }
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, index));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(st, index)));
    }
    }
}

bool SqliteStatement::isNull(int index) const
{
    return type(index) == SQLITE_NULL;
}

QString SqliteStatement::text(int index) const
{
    // TEXT is read directly; INTEGER, FLOAT and BLOB go through value(), so an integer 42 becomes
    // "42".
    switch (type(index)) {
    case SQLITE_TEXT:
        return QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(m_statement.get(), index)),
            sqlite3_column_bytes(m_statement.get(), index));
    case SQLITE_NULL:
        return {};
    default:
        return value(index).toString();
    }
}

qint64 SqliteStatement::integer(int index) const
{
    // A FLOAT is cut toward zero (2.9 gives 2, -2.9 gives -2); TEXT goes through
    // QString::toLongLong, so "12" gives 12 and "abc" gives 0.
    switch (type(index)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(m_statement.get(), index);
    case SQLITE_FLOAT:
        return static_cast<qint64>(sqlite3_column_double(m_statement.get(), index));
    case SQLITE_NULL:
        return 0;
    default:
        return value(index).toLongLong();
    }
}

double SqliteStatement::real(int index) const
{
    switch (type(index)) {
    case SQLITE_INTEGER:
        return double(sqlite3_column_int64(m_statement.get(), index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement.get(), index);
    case SQLITE_NULL:
        return 0.0;
    default:
        return value(index).toDouble();
    }
}

} // namespace mv
