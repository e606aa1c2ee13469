#include "testhome.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/admin/password.h"
#include "core/data/schema.h"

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
    if (m_hadHome)
        qputenv("MORVIQUE_HOME", m_oldHome);
    else
        qunsetenv("MORVIQUE_HOME");
}

namespace {
// The shipped file is built once per test run and copied for each test.
const QString &TemplateDataFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(u"template.db"_s);
        CreateDataFile(p, ShippedAdminHash());
        return p;
    }();
    return path;
}
} // namespace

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
