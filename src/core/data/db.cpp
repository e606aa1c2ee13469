#include "core/data/db.h"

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

#include "core/data/dialect.h"
#include "core/data/safefile.h"
#include "core/data/servercancel.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

QAtomicInteger<int> g_connectionCounter;

QString ErrorText(const QSqlError &e)
{
    return e.text().trimmed();
}

} // namespace

Db::Db()
    : m_connectionName(u"morvique-"_s + QString::number(g_connectionCounter.fetchAndAddRelaxed(1)))
    , m_dialect(&Dialect::Of(Engine::File))
{
    QSqlDatabase::addDatabase(m_dialect->driver(), m_connectionName);
}

void Db::useDriver(Engine engine)
{
    const Dialect &next = Dialect::Of(engine);
    if (&next == m_dialect)
        return;
    QSqlDatabase::removeDatabase(m_connectionName);
    QSqlDatabase::addDatabase(next.driver(), m_connectionName);
    m_dialect = &next;
}

void Db::noteFailure(const QSqlError &error)
{
    // A connection libpq has given up, or one the driver closed after such a failure while we
    // held it open, is broken.
    const QSqlDatabase db = connection();
    bool broken = (m_held && !db.isOpen()) || ServerConnectionBroken(db);
    if (!broken && m_held && error.nativeErrorCode().isEmpty() && m_dialect->reconnects()) {
        // An error libpq raised itself carries no state code: the connection answers a probe
        // (inside a failed transaction with the state 25P02) or it is gone.
        QSqlQuery probe(db);
        broken = !probe.exec(u"select 1"_s) && probe.lastError().nativeErrorCode().isEmpty();
    }
    if (m_dialect->connectionLost(error.nativeErrorCode(), broken))
        m_connectionLost = true;
}

bool Db::reconnectToRetry()
{
    if (!m_dialect->reconnects() || !m_connectionLost || m_depth > 0 || m_reconnecting)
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
    m_held = true;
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
    if (!m_dialect->reconnects())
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
    return m_dialect->schemaRevision(*this);
}

void Db::setSchemaRevision(int revision)
{
    m_dialect->setSchemaRevision(*this, revision);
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
    sqlite3 *sqlite = fileHandle();
    if (!sqlite && m_dialect->reconnects()) {
        // A server: the statement running when the flag rises is cancelled by the server.
        m_cancelFlag = flag;
        if (!flag && !m_serverCancel)
            return;
        if (!m_serverCancel)
            m_serverCancel = std::make_unique<ServerCancel>(connection());
        m_serverCancel->watch(flag);
        return;
    }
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
    m_held = false;
    m_prepared.clear();
    m_serverCancel.reset();
    m_cancelFlag = nullptr;
    QSqlDatabase db = connection();
    if (db.isOpen()) {
        const QString last = m_dialect->beforeClose();
        if (!last.isEmpty() && m_depth == 0 && !m_readOnly) {
            QSqlQuery quiet(db);
            quiet.exec(last);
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
    run(m_dialect->prepare(rawSql));
}

void Db::execSchema(const QString &statement)
{
    exec(m_dialect->schemaStatement(statement));
}

void Db::execScript(const QString &script)
{
    for (const QString &statement : SplitSqlScript(script))
        execSchema(statement);
}

QVariant Db::scalar(const QString &rawSql)
{
    QSqlQuery q = run(m_dialect->prepare(rawSql));
    if (!q.next())
        return {};
    return q.value(0);
}

bool Db::hasField(const QString &table, const QString &field)
{
    RequireIdentifier(table);
    const QSqlQuery q = run(u"select * from "_s + table + u" limit 0"_s);
    const Qt::CaseSensitivity cs = m_dialect->fieldNameCase();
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
    QSqlQuery q = run(m_dialect->tableNamesStatement());
    while (q.next())
        names << q.value(0).toString();
    return names;
}
Transaction::Transaction(Db &db, Mode mode)
    : m_db(db)
    , m_level(db.m_depth)
{
    if (m_level == 0) {
        const Dialect &dialect = m_db.dialect();
        const bool writing = mode == Mode::Immediate;
        // A till that lost the server gets a fresh connection for its next posting; the
        // transaction the old one had open was rolled back by the server.
        if (m_db.m_connectionLost)
            m_db.reconnect();
        // On the server the lock goes with the begin: one exchange for both.
        try {
            m_db.exec(dialect.begin(writing));
            if (const QString lock = dialect.writeLock(writing); !lock.isEmpty())
                m_db.scalar(lock);
        } catch (...) {
            try {
                m_db.exec(u"rollback"_s);
            } catch (const DbError &) {
            }
            throw;
        }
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
