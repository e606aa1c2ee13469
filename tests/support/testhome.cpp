#include "testhome.h"

#include <gtest/gtest.h>

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "core/admin/password.h"
#include "core/data/schema.h"
#include "templatefile.h"

using namespace Qt::StringLiterals;

namespace mv::test {

TestHome::TestHome()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    m_hadHome = qEnvironmentVariableIsSet("MORVIQUE_HOME");
    m_oldHome = qgetenv("MORVIQUE_HOME");
    qputenv("MORVIQUE_HOME", m_dir.path().toLocal8Bit());
}

TestHome::~TestHome()
{
    if (!m_serverDatabase.isEmpty()) {
        try {
            DropServerDatabase(m_serverDatabase);
        } catch (const std::exception &) {
            // The server went away with the test; nothing left to drop.
        }
    }
    if (m_hadHome)
        qputenv("MORVIQUE_HOME", m_oldHome);
    else
        qunsetenv("MORVIQUE_HOME");
}

namespace {
// The shipped file is built once and copied for each test: under ctest by the fixture test that
// MORVIQUE_TEST_TEMPLATE names, otherwise once per process.
const QString &TemplateDataFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString built = qEnvironmentVariable("MORVIQUE_TEST_TEMPLATE");
        if (!built.isEmpty() && QFileInfo(built).isFile())
            return built;
        const QString p = dir.filePath(u"template.db"_s);
        CreateDataFile(p, ShippedAdminHash());
        return p;
    }();
    return path;
}
} // namespace

void WriteTemplateDataFile(const QString &path)
{
    // Built beside its place and renamed when whole: a test never copies half a file.
    const QString building = path + u".building"_s;
    QFile::remove(building);
    CreateDataFile(building, ShippedAdminHash());
    QFile::remove(path);
    if (!QFile::rename(building, path))
        throw std::runtime_error("cannot put the template data file in its place");
}

QString TestHome::dataFile()
{
    const QString path = file(u"data.db"_s);
    if (!QFile::exists(path)) {
        if (!QFile::copy(TemplateDataFile(), path))
            throw std::runtime_error("cannot copy the template data file");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    return path;
}

void TestHome::openData(Db &db)
{
    db.open(dataFile());
}

QString TestHome::dataSource(Engine engine)
{
    if (engine == Engine::File)
        return dataFile();
    if (TestServerAddress().isEmpty())
        return {};
    if (m_serverDatabase.isEmpty())
        m_serverDatabase = NewServerDatabase();
    return TestServerDatabase(m_serverDatabase);
}

bool TestHome::openData(Db &db, Engine engine)
{
    const QString source = dataSource(engine);
    if (source.isEmpty())
        return false;
    db.open(source);
    return true;
}

QString TestServerAddress()
{
    return qEnvironmentVariable("MORVIQUE_TEST_PG");
}

QString TestServerDatabase(const QString &name)
{
    QUrl url(TestServerAddress());
    url.setPath(u'/' + name);
    return url.toString();
}

namespace {

// Databases of this process carry its id: test binaries run side by side on one server.
QString ProcessTag()
{
    return QString::number(QCoreApplication::applicationPid());
}

// Every test process copies its databases from one template of the shipped content, built by
// the first process that needs it. Its name carries a fingerprint of the schema, so a server kept
// between builds never hands out a template of an older schema.
const QString &ServerTemplate()
{
    static const QString name = [] {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const char *resource : {":/schema.sql", ":/seed.sql"}) {
            QFile f(QString::fromLatin1(resource));
            if (f.open(QIODevice::ReadOnly))
                hash.addData(f.readAll());
        }
        hash.addData(QByteArray::number(SchemaRevision()));
        const QString tpl = u"mv_tpl_"_s + QString::fromLatin1(hash.result().toHex().left(12));
        Db admin;
        admin.open(TestServerAddress());
        admin.scalar(u"select pg_advisory_lock(7301)"_s);
        try {
            Query exists(admin, u"select 1 from pg_database where datname = :a"_s);
            exists.bind(u"a"_s, tpl);
            if (!exists.first()) {
                // Built under another name and renamed when complete: a process that died halfway
                // leaves no half-built template behind for the others.
                const QString building = tpl + u"_build"_s;
                admin.exec(u"drop database if exists "_s + building + u" with (force)"_s);
                admin.exec(u"create database "_s + building);
                {
                    Db db;
                    db.open(TestServerDatabase(building));
                    CreateServerData(db, ShippedAdminHash());
                }
                admin.exec(u"alter database "_s + building + u" rename to "_s + tpl);
            }
        } catch (...) {
            admin.scalar(u"select pg_advisory_unlock(7301)"_s);
            throw;
        }
        admin.scalar(u"select pg_advisory_unlock(7301)"_s);
        return tpl;
    }();
    return name;
}

} // namespace

QString NewServerDatabase(bool empty)
{
    static QAtomicInteger<int> counter;
    const QString tpl = empty ? u"template0"_s : ServerTemplate();
    const QString name =
        u"mv_t_"_s + ProcessTag() + u'_' + QString::number(counter.fetchAndAddRelaxed(1));
    Db admin;
    admin.open(TestServerAddress());
    admin.exec(u"drop database if exists "_s + name + u" with (force)"_s);
    admin.exec(u"create database "_s + name + u" template "_s + tpl);
    return name;
}

void DropServerDatabase(const QString &name)
{
    RequireIdentifier(name);
    Db admin;
    admin.open(TestServerAddress());
    admin.exec(u"drop database if exists "_s + name + u" with (force)"_s);
}

const QString &ShippedAdminHash()
{
    static const QString hash = HashPassword(kDefaultUserPassword);
    return hash;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void AddProbeRows(Db &db, int count, int width)
{
    db.exec(u"create table if not exists t_probe (id integer primary key, note text)"_s);
    Transaction tx(db);
    Query q(db, u"insert into t_probe (note) values (:note)"_s);
    for (int i = 0; i < count; ++i)
        q.bind(u"note"_s, QString(width, QChar(u'a' + i % 26))).exec();
    tx.commit();
}

} // namespace mv::test
