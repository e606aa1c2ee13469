#include "core/data/db.h"

#include <algorithm>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QAtomicInteger>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>

#include "core/data/datetime.h"
#include "core/data/dialect.h"
#include "core/data/safefile.h"
#include "core/data/servercancel.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Equal texts; the same literal, read again, compares by its address alone.
bool SameText(const QString &a, const QString &b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// The most column reads in a row and parameter names a statement remembers the position of.
constexpr std::size_t kMaxRemembered = 128;

QAtomicInteger<int> g_connectionCounter;

QString ErrorText(const QSqlError &e)
{
    return e.text().trimmed();
}

} // namespace

Db::Db()
    : m_connectionName(u"morvique-"_s + QString::number(g_connectionCounter.fetchAndAddRelaxed(1)))
{
    QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connectionName);
}

void Db::useDriver(Engine engine)
{
    if (engine == m_engine)
        return;
    QSqlDatabase::removeDatabase(m_connectionName);
    QSqlDatabase::addDatabase(engine == Engine::Server ? u"QPSQL"_s : u"QSQLITE"_s,
                              m_connectionName);
    m_engine = engine;
}

void Db::noteFailure(const QSqlError &error)
{
    if (m_engine != Engine::Server)
        return;
    // The server's state code where there is one; an error libpq raised itself carries none, and
    // then the connection's own state tells. The words are the last resort.
    if (IsConnectionLostState(error.nativeErrorCode()) || ServerConnectionBroken(connection())
        || IsConnectionLost(ErrorText(error)))
        m_connectionLost = true;
}

bool Db::reconnectToRetry()
{
    if (m_engine != Engine::Server || !m_connectionLost || m_depth > 0 || m_reconnecting)
        return false;
    try {
        reconnect();
    } catch (const DbError &) {
        // The server is not back yet: the statement's own failure is reported, and the next
        // statement tries again.
        return false;
    }
    return true;
}

DbError Db::failure(const QSqlError &error, const QString &sql) const
{
    return DbError(ErrorText(error) + u" ["_s + sql + u']', m_connectionLost);
}

QSqlQuery Db::run(const QString &sql)
{
    for (bool again = false;; again = true) {
        QSqlQuery q(connection());
        if (q.exec(sql))
            return q;
        const QSqlError error = q.lastError();
        q = QSqlQuery();
        noteFailure(error);
        if (again || !reconnectToRetry())
            throw failure(error, sql);
    }
}

namespace {

// The settings of every server session, at the first connection and after a reconnect.
void ConfigureServerSession(Db &db, bool readOnly)
{
    db.exec(u"set client_encoding = 'UTF8'"_s);
    db.exec(u"set standard_conforming_strings = on"_s);
    // The server's notices ("already exists, skipping") are for its log, not the till's.
    db.exec(u"set client_min_messages = warning"_s);
    if (readOnly)
        db.exec(u"set default_transaction_read_only = on"_s);
}

} // namespace

void Db::openServer(const QString &address, bool readOnly)
{
    close();
    useDriver(Engine::Server);
    m_path = address.trimmed();
    const ServerAddress a = ParseServerAddress(m_path);
    QSqlDatabase db = connection();
    if (!db.isValid())
        throw DbError(u"没有数据库服务器的驱动(QPSQL)"_s);
    db.setHostName(a.host);
    db.setPort(a.port);
    db.setDatabaseName(a.database);
    db.setUserName(a.user);
    db.setPassword({});
    db.setConnectOptions(a.options);
    if (!db.open())
        throw DbError(u"无法连接数据库服务器: "_s + ErrorText(db.lastError()));
    m_connectionLost = false;
    ++m_generation;
    try {
        ConfigureServerSession(*this, readOnly);
    } catch (...) {
        close();
        throw;
    }
    m_readOnly = readOnly;
}

void Db::reconnect()
{
    if (m_engine != Engine::Server)
        return;
    // A cancel request names the server process of the connection that is going.
    m_serverCancel.reset();
    QSqlDatabase db = connection();
    db.close();
    if (!db.open())
        throw DbError(u"无法连接数据库服务器: "_s + ErrorText(db.lastError()), true);
    ++m_generation;
    m_depth = 0;
    // The session is set up statement by statement; none of them runs again on its own.
    m_reconnecting = true;
    try {
        ConfigureServerSession(*this, m_readOnly);
        for (auto &entry : m_prepared)
            entry.second->reprepare();
    } catch (...) {
        m_reconnecting = false;
        m_connectionLost = true;
        throw;
    }
    m_reconnecting = false;
    m_connectionLost = false;
    if (m_cancelFlag)
        setCancelFlag(m_cancelFlag);
}

int Db::schemaRevision()
{
    if (m_engine == Engine::File)
        return scalar(u"pragma user_version"_s).toInt();
    if (!tableNames().contains(u"mv_schema_revision"_s))
        return 0;
    return scalar(u"select revision from mv_schema_revision"_s).toInt();
}

void Db::setSchemaRevision(int revision)
{
    if (m_engine == Engine::File) {
        exec(u"pragma user_version = "_s + QString::number(revision));
        return;
    }
    exec(u"create table if not exists mv_schema_revision (revision integer not null)"_s);
    exec(u"delete from mv_schema_revision"_s);
    Query(*this, u"insert into mv_schema_revision (revision) values (:a)"_s)
        .bind(u"a"_s, revision)
        .exec();
}

Db::~Db()
{
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Db::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool Db::isOpen() const
{
    return connection().isOpen();
}

Query &Db::prepared(const QString &sql)
{
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        std::unique_ptr<Query> q;
        if (sqlite3 *handle = fileHandle()) {
            q.reset(new Query(*this, sql, handle));
        } else {
            q = std::make_unique<Query>(*this, sql);
            q->raw().setForwardOnly(true);
        }
        it = m_prepared.emplace(sql, std::move(q)).first;
    } else {
        it->second->finish();
    }
    return *it->second;
}

sqlite3 *Db::fileHandle() const
{
    if (m_engine != Engine::File)
        return nullptr;
    const QSqlDatabase db = connection();
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

void Db::setCancelFlag(const std::atomic<bool> *flag)
{
    if (m_engine == Engine::Server) {
        m_cancelFlag = flag;
        if (!flag && !m_serverCancel)
            return;
        if (!m_serverCancel)
            m_serverCancel = std::make_unique<ServerCancel>(connection());
        m_serverCancel->watch(flag);
        return;
    }
    sqlite3 *sqlite = fileHandle();
    if (!sqlite)
        throw DbError(u"no SQLite handle to watch for cancelling"_s);
    // Checked every few thousand virtual machine steps: well under a millisecond apart.
    constexpr int kSteps = 4000;
    if (!flag) {
        sqlite3_progress_handler(sqlite, 0, nullptr, nullptr);
        return;
    }
    sqlite3_progress_handler(
        sqlite,
        kSteps,
        [](void *f) -> int {
            return static_cast<const std::atomic<bool> *>(f)->load(std::memory_order_relaxed) ? 1
                                                                                              : 0;
        },
        const_cast<std::atomic<bool> *>(flag));
}

void Db::close()
{
    m_prepared.clear();
    m_serverCancel.reset();
    m_cancelFlag = nullptr;
    QSqlDatabase db = connection();
    if (db.isOpen() && m_engine == Engine::Server) {
        db.close();
    } else if (db.isOpen()) {
        // A quiet moment: let SQLite refresh the planner's statistics where the queries of this
        // run showed they are missing or stale (a rarely sold item otherwise scans a whole year).
        if (m_depth == 0 && !m_readOnly) {
            QSqlQuery optimize(db);
            optimize.exec(u"pragma optimize"_s);
        }
        db.close();
    }
    m_depth = 0;
    if (m_removeEmptyLog) {
        // A read-only look at a file in WAL mode leaves an empty log and index it cannot remove.
        m_removeEmptyLog = false;
        const QString wal = m_path + u"-wal"_s;
        if (QFile::exists(wal) && QFileInfo(wal).size() == 0) {
            QFile::remove(wal);
            QFile::remove(m_path + u"-shm"_s);
        }
    }
    m_readOnly = false;
}

void Db::openReadOnly(const QString &rawPath)
{
    if (IsServerAddress(rawPath)) {
        openServer(rawPath, true);
        return;
    }
    close();
    useDriver(Engine::File);
    const QString path = rawPath.trimmed();
    m_path = path;
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isFile())
        throw DbError(u"数据文件不存在: "_s + path);
    if (fi.size() == 0)
        throw DbError(u"数据文件是空的: "_s + path);
    const bool hadLog = QFile::exists(path + u"-wal"_s) || QFile::exists(path + u"-shm"_s);
    QSqlDatabase db = connection();
    db.setDatabaseName(path);
    db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"_s);
    if (!db.open())
        throw DbError(u"无法打开数据文件: "_s + ErrorText(db.lastError()));
    m_readOnly = true;
    m_removeEmptyLog = !hadLog;
    try {
        scalar(u"select count(*) from sqlite_master"_s);
    } catch (...) {
        close();
        throw;
    }
}

void Db::open(const QString &rawPath)
{
    if (IsServerAddress(rawPath)) {
        openServer(rawPath, false);
        return;
    }
    openFile(rawPath, false);
}

void Db::openNew(const QString &rawPath)
{
    openFile(rawPath, true);
}

namespace {

// The identity of the file a name points at; invalid when there is none.
std::pair<quint64, quint64> FileIdentity(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, 0};
    return {static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

} // namespace

namespace {

// How long an opening waits for a compaction or restore by another program to finish swapping
// the file in.
constexpr int kSwapWaitMs = 30000;

// What an opening can see of a file being swapped under its name: the old file's pages read
// after it was replaced, a log removed while it was read, a size taken before the swap.
bool LooksLikeSwap(const QString &message)
{
    static const QRegularExpression seen(
        u"malformed|disk I/O error|file is not a database|database is locked|数据文件不完整"_s,
        QRegularExpression::CaseInsensitiveOption);
    return seen.match(message).hasMatch();
}

} // namespace

void Db::openFile(const QString &rawPath, bool isNew)
{
    // A restore or compaction by another program replaces the file under its name while holding
    // it locked; a connection that opened the old file in that moment would go on working on a
    // file nobody sees again. Opening again onto the file the name now holds prevents that.
    // What an opening sees while the file is being swapped is no damage: it waits (a bounded
    // time) and opens the file the name then holds.
    const QString path = rawPath.trimmed();
    QDeadlineTimer deadline(kSwapWaitMs);
    for (int replaced = 0;;) {
        const auto identity = FileIdentity(path);
        try {
            if (openOnce(path, isNew, replaced < 3))
                return;
            ++replaced;
        } catch (const DbError &e) {
            const bool swapping =
                FileIdentity(path) != identity
                || HeldTemporaryIn(QFileInfo(path).absolutePath(), {u"compact"_s, u"restore"_s});
            if (!swapping || !LooksLikeSwap(e.message()) || deadline.hasExpired())
                throw;
            QThread::msleep(50);
        }
    }
}

bool Db::openOnce(const QString &path, bool isNew, bool checkIdentity)
{
    const auto identity = FileIdentity(path);
    close();
    useDriver(Engine::File);
    m_path = path;

    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists())
        throw DbError(u"数据文件不存在: "_s + path);
    if (!fi.isFile())
        throw DbError(u"不是数据文件: "_s + path);
    if (fi.size() == 0 && !isNew)
        throw DbError(u"数据文件是空的: "_s + path);
    // A file marked read-only, or one in a folder we cannot write to, cannot take a sale. The
    // permission bits are checked as well because access() says yes to root regardless.
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!fi.isReadable() || !fi.isWritable() || !(fi.permissions() & anyWrite)
        || !QFileInfo(fi.absolutePath()).isWritable())
        throw DbError(u"数据文件只读: "_s + path);

    // A WAL file with content means the last writer has not checkpointed; the main file may then
    // legitimately be shorter than its page count says.
    const QFileInfo wal(path + u"-wal"_s);
    const bool walHasContent = wal.exists() && wal.size() > 0;

    QSqlDatabase db = connection();
    db.setDatabaseName(path);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
    if (!db.open())
        throw DbError(u"无法打开数据文件: "_s + ErrorText(db.lastError()));

    try {
        scalar(u"select count(*) from sqlite_master"_s);
        // Checked before anything is written: switching to WAL below would create logs by name.
        if (checkIdentity && FileIdentity(path) != identity) {
            close();
            return false;
        }
        if (!walHasContent) {
            const qint64 pages = scalar(u"pragma page_count"_s).toLongLong();
            const qint64 pageSize = scalar(u"pragma page_size"_s).toLongLong();
            if (pages * pageSize > fi.size())
                throw DbError(u"数据文件不完整: "_s + path);
        }
        const QString mode = scalar(u"pragma journal_mode=WAL"_s).toString();
        if (mode.compare(u"wal"_s, Qt::CaseInsensitive) != 0)
            throw DbError(u"无法写入数据文件: "_s + path);
        exec(u"pragma synchronous=FULL"_s);
    } catch (...) {
        close();
        throw;
    }
    return true;
}

void Db::exec(const QString &rawSql)
{
    run(m_engine == Engine::Server ? ServerSql(ServerDdl(rawSql)) : rawSql);
}

void Db::execScript(const QString &script)
{
    for (const QString &statement : SplitSqlScript(script))
        exec(statement);
}

QVariant Db::scalar(const QString &rawSql)
{
    QSqlQuery q = run(m_engine == Engine::Server ? ServerSql(rawSql) : rawSql);
    if (!q.next())
        return {};
    return q.value(0);
}

bool Db::hasField(const QString &table, const QString &field)
{
    RequireIdentifier(table);
    const QSqlQuery q = run(u"select * from "_s + table + u" limit 0"_s);
    // The server folds unquoted names to lower case; a column added as "BBH" is "bbh" there.
    const Qt::CaseSensitivity cs =
        m_engine == Engine::Server ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        if (rec.fieldName(i).compare(field, cs) == 0)
            return true;
    }
    return false;
}

QStringList Db::tableNames()
{
    QStringList names;
    QSqlQuery q = run(
        m_engine == Engine::Server
            ? u"select table_name from information_schema.tables where table_schema = "
              "current_schema() and table_type = 'BASE TABLE'"_s
            : u"select name from sqlite_master where type='table' and name not like 'sqlite\\_%' escape '\\'"_s);
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList SplitSqlScript(const QString &script)
{
    QStringList out;
    QString current;
    enum class State { Normal, Single, Double, LineComment, BlockComment } state = State::Normal;
    const auto isTrigger = [](const QString &s) {
        const QString head = s.simplified().left(40).toUpper();
        return head.startsWith(u"CREATE TRIGGER"_s) || head.startsWith(u"CREATE TEMP TRIGGER"_s)
               || head.startsWith(u"CREATE TEMPORARY TRIGGER"_s);
    };
    const auto endsWithEnd = [](const QString &s) {
        const QString t = s.trimmed().toUpper();
        return t.endsWith(u"END"_s)
               && (t.size() == 3
                   || !(t.at(t.size() - 4).isLetterOrNumber() || t.at(t.size() - 4) == u'_'));
    };

    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < script.size() ? script.at(i + 1) : QChar();
        switch (state) {
        case State::LineComment:
            if (c == u'\n') {
                state = State::Normal;
                current += c;
            }
            continue;
        case State::BlockComment:
            if (c == u'*' && next == u'/') {
                state = State::Normal;
                ++i;
            }
            continue;
        case State::Single:
            current += c;
            if (c == u'\'')
                state = State::Normal;
            continue;
        case State::Double:
            current += c;
            if (c == u'"')
                state = State::Normal;
            continue;
        case State::Normal:
            break;
        }
        if (c == u'-' && next == u'-') {
            state = State::LineComment;
            ++i;
        } else if (c == u'/' && next == u'*') {
            state = State::BlockComment;
            ++i;
        } else if (c == u'\'') {
            state = State::Single;
            current += c;
        } else if (c == u'"') {
            state = State::Double;
            current += c;
        } else if (c == u';') {
            if (isTrigger(current) && !endsWithEnd(current)) {
                current += c;
                continue;
            }
            const QString statement = current.trimmed();
            if (!statement.isEmpty())
                out << statement;
            current.clear();
        } else {
            current += c;
        }
    }
    const QString rest = current.trimmed();
    if (!rest.isEmpty())
        out << rest;
    return out;
}

Query::Query(Db &db, const QString &sql)
    : m_db(&db)
    , m_sql(db.isServer() ? ServerSql(sql) : sql)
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

void Query::StatementDeleter::operator()(sqlite3_stmt *statement) const
{
    sqlite3_finalize(statement);
}

Query::Query(Db &db, const QString &sql, sqlite3 *handle)
    : m_db(&db)
    , m_sql(sql)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(
        handle, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)) + u" ["_s + sql + u']');
    }
    m_direct.reset(statement);
}

void Query::throwDirect(int rc)
{
    sqlite3 *handle = sqlite3_db_handle(m_direct.get());
    QString text = QString::fromUtf8(sqlite3_errmsg(handle));
    if (text.isEmpty())
        text = QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_reset(m_direct.get());
    m_state = DirectState::Idle;
    throw DbError(text + u" ["_s + m_sql + u']');
}

void Query::stepDirect()
{
    const int rc = sqlite3_step(m_direct.get());
    if (rc == SQLITE_ROW)
        return;
    if (rc != SQLITE_DONE)
        throwDirect(rc);
    // At its end the statement lets go of the file at once, as the driver's queries do.
    m_state = DirectState::Done;
    sqlite3_reset(m_direct.get());
}

QVariant Query::directValue(int index) const
{
    if (m_state != DirectState::OnRow)
        return {};
    sqlite3_stmt *st = m_direct.get();
    switch (sqlite3_column_type(st, index)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, index));
    case SQLITE_NULL:
        // As the driver gives it: a null text, whatever the column's type.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(st, index));
        return QVariant(QByteArray(data, sqlite3_column_bytes(st, index)));
    }
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, index));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(st, index)));
    }
    }
}

QSqlQuery &Query::raw()
{
    if (m_direct)
        throw DbError(u"a kept statement has no driver query ["_s + m_sql + u']');
    return m_query;
}

void Query::keepAsCursor()
{
    raw().setForwardOnly(!m_db->isServer());
}

void Query::finish()
{
    if (!m_direct) {
        m_query.finish();
        return;
    }
    sqlite3_reset(m_direct.get());
    m_state = DirectState::Idle;
}

bool Query::next()
{
    m_askAt = 0;
    if (!m_direct) {
        if (m_query.next())
            return true;
        if (m_reader && m_query.lastError().isValid())
            throw DbError(ErrorText(m_query.lastError()) + u" ["_s + m_sql + u']');
        return false;
    }
    switch (m_state) {
    case DirectState::Pending:
        m_state = DirectState::OnRow;
        return true;
    case DirectState::OnRow:
        stepDirect();
        return m_state == DirectState::OnRow;
    case DirectState::Idle:
    case DirectState::Done:
        return false;
    }
    return false;
}

int Query::rowsAffected() const
{
    return m_direct ? m_changes : m_query.numRowsAffected();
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
        return sqlite3_last_insert_rowid(sqlite3_db_handle(m_direct.get()));
    if (m_db->engine() == Engine::File)
        return m_query.lastInsertId().toLongLong();
    return m_db->scalar(u"select lastval()"_s).toLongLong();
}

Query::Query(Db &db, const SqlStatement &statement)
    : Query(db, statement.sql)
{
    for (const auto &[name, value] : statement.binds)
        bind(name, value);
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
    if (!m_direct) {
        const QString placeholder = name.startsWith(u':') ? name : u':' + name;
        m_query.bindValue(placeholder, v);
        if (m_db->isServer()) {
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
    sqlite3_stmt *st = m_direct.get();
    // A finished run keeps its values; binding a new one needs the statement at its start.
    if (m_state != DirectState::Idle) {
        sqlite3_reset(st);
        m_state = DirectState::Idle;
    }
    int index = -1;
    for (const Asked &bound : m_bound) {
        if (SameText(bound.name, name)) {
            index = bound.index;
            break;
        }
    }
    if (index < 0) {
        const QString placeholder = name.startsWith(u':') ? name : u':' + name;
        index = sqlite3_bind_parameter_index(st, placeholder.toUtf8().constData());
        if (m_bound.size() < kMaxRemembered)
            m_bound.push_back({name, index});
    }
    if (index == 0)
        return *this; // a name the statement does not use, as the driver ignores it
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
            rc = sqlite3_bind_blob64(
                st, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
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
        throwDirect(rc);
    return *this;
}

Query &Query::exec()
{
    // The column positions stay from the previous run: the statement is the same.
    m_askAt = 0;
    if (m_direct) {
        if (m_state != DirectState::Idle)
            sqlite3_reset(m_direct.get());
        m_state = DirectState::Pending;
        stepDirect();
        sqlite3 *handle = sqlite3_db_handle(m_direct.get());
        m_changes = sqlite3_stmt_readonly(m_direct.get()) ? 0 : sqlite3_changes(handle);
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
    return m_direct ? directValue(index) : m_query.value(index);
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
            // Spelled as the driver spells them: without quotes, without a table in front.
            sqlite3_stmt *st = m_direct.get();
            for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) {
                QString field = QString::fromUtf8(sqlite3_column_name(st, i)).remove(u'"');
                names << field.mid(field.lastIndexOf(u'.') + 1);
            }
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
        return directValue(column(columnName));
    return m_query.value(column(columnName));
}

int Query::directType(int index) const
{
    return m_state == DirectState::OnRow ? sqlite3_column_type(m_direct.get(), index) : SQLITE_NULL;
}

// On a kept statement the common types are read straight into the result, without a QVariant
// between; the rest take the general path, so every read converts as value() does.
QString Query::text(const QString &columnName) const
{
    if (m_direct) {
        const int i = column(columnName);
        switch (directType(i)) {
        case SQLITE_TEXT:
            return QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(m_direct.get(), i)),
                sqlite3_column_bytes(m_direct.get(), i));
        case SQLITE_NULL:
            return {};
        default:
            return directValue(i).toString();
        }
    }
    return value(columnName).toString();
}

qint64 Query::integer(const QString &columnName) const
{
    if (m_direct) {
        const int i = column(columnName);
        switch (directType(i)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(m_direct.get(), i);
        case SQLITE_FLOAT:
            return static_cast<qint64>(sqlite3_column_double(m_direct.get(), i));
        case SQLITE_NULL:
            return 0;
        default:
            return directValue(i).toLongLong();
        }
    }
    const QVariant v = value(columnName);
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(v.toDouble());
    return v.toLongLong();
}

double Query::real(const QString &columnName) const
{
    if (m_direct) {
        const int i = column(columnName);
        switch (directType(i)) {
        case SQLITE_INTEGER:
            return double(sqlite3_column_int64(m_direct.get(), i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_direct.get(), i);
        case SQLITE_NULL:
            return 0.0;
        default:
            return directValue(i).toDouble();
        }
    }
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
        return directType(column(columnName)) == SQLITE_NULL;
    return value(columnName).isNull();
}

Transaction::Transaction(Db &db, Mode mode)
    : m_db(db)
    , m_level(db.m_depth)
{
    if (m_level == 0 && m_db.isServer()) {
        // A till that lost the server gets a fresh connection for its next posting; the
        // transaction the old one had open was rolled back by the server.
        if (m_db.m_connectionLost)
            m_db.reconnect();
        if (mode == Mode::Immediate) {
            // The lock goes with the begin, one exchange with the server for both.
            try {
                m_db.exec(u"begin; select pg_advisory_xact_lock("_s
                          + QString::number(kServerWriteLock) + u')');
            } catch (...) {
                try {
                    m_db.exec(u"rollback"_s);
                } catch (const DbError &) {
                }
                throw;
            }
        } else {
            m_db.exec(u"begin"_s);
        }
    } else if (m_level == 0) {
        m_db.exec(mode == Mode::Immediate ? u"begin immediate"_s : u"begin"_s);
    } else
        m_db.exec(u"savepoint sp_"_s + QString::number(m_level));
    ++m_db.m_depth;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        if (m_level == 0) {
            m_db.exec(u"rollback"_s);
        } else {
            const QString sp = u"sp_"_s + QString::number(m_level);
            m_db.exec(u"rollback to "_s + sp);
            m_db.exec(u"release "_s + sp);
        }
    } catch (const DbError &) {
        // The connection is gone or already rolled back; nothing more to undo.
    }
    m_db.m_depth = m_level;
}

void Transaction::commit()
{
    if (m_level == 0)
        m_db.exec(u"commit"_s);
    else
        m_db.exec(u"release sp_"_s + QString::number(m_level));
    m_done = true;
    m_db.m_depth = m_level;
}

} // namespace mv
