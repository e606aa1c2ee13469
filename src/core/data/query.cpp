#include <algorithm>

#include <QSqlError>
#include <QSqlRecord>

#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/data/dialect.h"
#include "core/data/sqlitestatement.h"

using namespace Qt::StringLiterals;

// Query: a statement through the QtSql driver, or straight on SQLite (SqliteStatement) for the
// statements a data file's connection keeps and its long readers. Binding, typed reads and
// column look-up are the same on both paths.

namespace mv {

Query::Query(Db &db, const QString &sql)
    : m_db(&db)
    , m_sql(db.dialect().prepare(sql))
    , m_query(db.connection())
    , m_generation(db.m_generation)
{
    if (m_query.prepare(m_sql))
        return;
    const QSqlError error = m_query.lastError();
    db.noteFailure(error);
    if (!db.reconnectToRetry())
        throw db.failure(error, m_sql);
    reprepare();
}

Query::Query(Db &db, const QString &sql, sqlite3 *handle)
    : m_db(&db)
    , m_sql(sql)
    , m_direct(std::make_unique<SqliteStatement>(handle, sql))
{}

Query::Query(Db &db, const SqlStatement &statement)
    : Query(db, statement.sql)
{
    for (const auto &[name, value] : statement.binds)
        bind(name, value);
}

Query::~Query() = default;
Query::Query(Query &&) noexcept = default;
Query &Query::operator=(Query &&) noexcept = default;

QSqlQuery &Query::raw()
{
    if (m_direct)
        throw DbError(u"a kept statement has no driver query ["_s + m_sql + u']');
    return m_query;
}

void Query::keepAsCursor()
{
    raw().setForwardOnly(!m_db->dialect().cursorTakesWholeResult());
}

void Query::finish()
{
    if (m_direct)
        m_direct->finish();
    else
        m_query.finish();
}

bool Query::next()
{
    m_askAt = 0;
    if (m_direct)
        return m_direct->next();
    if (m_query.next())
        return true;
    if (m_reader && m_query.lastError().isValid())
        throw DbError(m_query.lastError().text().trimmed() + u" ["_s + m_sql + u']');
    return false;
}

int Query::rowsAffected() const
{
    return m_direct ? m_direct->changes() : m_query.numRowsAffected();
}

void Query::reprepare()
{
    if (m_direct)
        return;
    const bool forwardOnly = m_query.isForwardOnly();
    m_query = QSqlQuery(m_db->connection());
    m_query.setForwardOnly(forwardOnly);
    m_generation = m_db->m_generation;
    m_columns.clear();
    m_asked.clear();
    m_askAt = 0;
    if (!m_query.prepare(m_sql)) {
        m_db->noteFailure(m_query.lastError());
        throw m_db->failure(m_query.lastError(), m_sql);
    }
    for (const auto &[name, value] : m_rebind)
        m_query.bindValue(name, value);
}

qint64 Query::lastInsertId() const
{
    if (m_direct)
        return m_direct->lastInsertId();
    const QString ask = m_db->dialect().lastInsertIdStatement();
    if (ask.isEmpty())
        return m_query.lastInsertId().toLongLong();
    return m_db->scalar(ask).toLongLong();
}

Query &Query::bind(const QString &name, const QVariant &value)
{
    QVariant v = value;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        v = DateTimeText(value.toDateTime());
        break;
    case QMetaType::QDate:
        v = DateText(value.toDate());
        break;
    case QMetaType::Bool:
        v = value.toBool() ? 1 : 0;
        break;
    default:
        break;
    }
    if (m_direct) {
        m_direct->bind(name, v);
        return *this;
    }
    const QString placeholder = name.startsWith(u':') ? name : u':' + name;
    m_query.bindValue(placeholder, v);
    // Kept to bind again when the statement is prepared on a new connection.
    if (m_db->dialect().reconnects()) {
        auto it = std::find_if(m_rebind.begin(), m_rebind.end(), [&](const auto &bound) {
            return bound.first == placeholder;
        });
        if (it != m_rebind.end())
            it->second = v;
        else
            m_rebind.emplace_back(placeholder, v);
    }
    return *this;
}

Query &Query::exec()
{
    // The column positions stay from the previous run: the statement is the same.
    m_askAt = 0;
    if (m_direct) {
        m_direct->exec();
        return *this;
    }
    // Prepared on a connection that was replaced since: prepared again on the new one.
    if (m_generation != m_db->m_generation)
        reprepare();
    if (m_query.exec())
        return *this;
    const QSqlError error = m_query.lastError();
    m_db->noteFailure(error);
    if (!m_db->reconnectToRetry())
        throw m_db->failure(error, m_sql);
    // A kept statement was prepared again by the reconnect; any other is prepared here.
    if (m_generation != m_db->m_generation)
        reprepare();
    if (!m_query.exec()) {
        m_db->noteFailure(m_query.lastError());
        throw m_db->failure(m_query.lastError(), m_sql);
    }
    return *this;
}

bool Query::first()
{
    exec();
    return next();
}

std::unique_ptr<Query> Query::Reader(Db &db, const QString &sql)
{
    std::unique_ptr<Query> q;
    if (sqlite3 *handle = db.fileHandle()) {
        q.reset(new Query(db, sql, handle));
    } else {
        q = std::make_unique<Query>(db, sql);
        q->m_query.setForwardOnly(true);
    }
    q->m_reader = true;
    return q;
}

QVariant Query::valueAt(int index) const
{
    return m_direct ? m_direct->value(index) : m_query.value(index);
}

int Query::column(const QString &name) const
{
    if (m_askAt < m_asked.size() && SameText(m_asked[m_askAt].name, name))
        return m_asked[m_askAt++].index;
    const int index = columnByName(name);
    if (m_askAt < m_asked.size())
        m_asked[m_askAt] = {name, index};
    else if (m_asked.size() < kMaxRemembered)
        m_asked.push_back({name, index});
    else
        return index;
    ++m_askAt;
    return index;
}

int Query::columnByName(const QString &name) const
{
    const int idx = indexOf(name);
    if (idx < 0)
        throw DbError(u"没有字段 "_s + name + u" ["_s + m_sql + u']');
    return idx;
}

int Query::indexOf(const QString &name) const
{
    // Names compare without case, as the driver's own look-up does; the first of equal names wins.
    if (m_columns.isEmpty()) {
        QStringList names;
        if (m_direct) {
            names = m_direct->columnNames();
        } else {
            const QSqlRecord record = m_query.record();
            for (int i = 0; i < record.count(); ++i)
                names << record.fieldName(i);
        }
        for (qsizetype i = names.size() - 1; i >= 0; --i)
            m_columns.insert(names[i].toLower(), int(i));
        // The names as the result spells them too: most reads ask for them so, and then find
        // them without lower-casing the name first.
        for (qsizetype i = names.size() - 1; i >= 0; --i)
            m_columns.insert(names[i], m_columns.value(names[i].toLower()));
    }
    auto it = m_columns.constFind(name);
    return it != m_columns.cend() ? *it : m_columns.value(name.toLower(), -1);
}

QVariant Query::value(const QString &columnName) const
{
    if (m_direct)
        return m_direct->value(column(columnName));
    return m_query.value(column(columnName));
}

// On a kept statement the common types are read straight into the result, without a QVariant
// between; the rest take the general path, so every read converts as value() does.
QString Query::text(const QString &columnName) const
{
    if (m_direct)
        return m_direct->text(column(columnName));
    return value(columnName).toString();
}

qint64 Query::integer(const QString &columnName) const
{
    if (m_direct)
        return m_direct->integer(column(columnName));
    const QVariant v = value(columnName);
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(v.toDouble());
    return v.toLongLong();
}

double Query::real(const QString &columnName) const
{
    if (m_direct)
        return m_direct->real(column(columnName));
    return value(columnName).toDouble();
}

bool Query::boolean(const QString &columnName) const
{
    const QVariant v = value(columnName);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s.compare(u"true"_s, Qt::CaseInsensitive) == 0 || s.toDouble() != 0.0;
    }
    return v.toDouble() != 0.0;
}

QDateTime Query::dateTime(const QString &columnName) const
{
    return ParseDateTime(text(columnName));
}

QDate Query::date(const QString &columnName) const
{
    return ParseDate(text(columnName));
}

bool Query::isNull(const QString &columnName) const
{
    if (m_direct)
        return m_direct->isNull(column(columnName));
    return value(columnName).isNull();
}

} // namespace mv
