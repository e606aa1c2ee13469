#pragma once

#include <memory>

#include <QString>
#include <QTemporaryDir>

#include "core/data/clock.h"
#include "core/data/db.h"
#include "core/data/dialect.h"

namespace mv::test {

// A temporary home folder for one test: MORVIQUE_HOME points at it while the object lives.
class TestHome
{
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome &) = delete;
    TestHome &operator=(const TestHome &) = delete;

    QString path() const
    {
        return m_dir.path();
    }
    QString file(const QString &name) const
    {
        return m_dir.filePath(name);
    }
    // A fresh data file with the shipped content, created on first use.
    QString dataFile();
    // Opens the fresh data file on `db`.
    void openData(Db &db);
    // Opens fresh shipped data on `db` with the engine asked for: the data file, or a new
    // database on the test server (dropped with this object). False, with nothing opened, for the
    // server when no test server is set (TestServerAddress() empty).
    bool openData(Db &db, Engine engine);
    // The data source openData(db, engine) opened: the file's path or the server address; the
    // same fresh data each time for this object.
    QString dataSource(Engine engine);

private:
    QString m_serverDatabase;
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    bool m_hadHome = false;
};

// The test server's address from MORVIQUE_TEST_PG (its maintenance database), empty when unset.
QString TestServerAddress();
// The address of database `name` on the test server.
QString TestServerDatabase(const QString &name);
// A new database on the test server holding the shipped content (copied from a template made
// once per process), or nothing at all when `empty`; returns its name. Drop it with
// DropServerDatabase.
QString NewServerDatabase(bool empty = false);
void DropServerDatabase(const QString &name);

// The administrator's password hash of the shipped file, computed once per test run (hashing is
// deliberately slow).
const QString &ShippedAdminHash();

class FakeClock : public Clock
{
public:
    explicit FakeClock(QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(8, 0)))
        : m_now(std::move(now))
    {}
    QDateTime now() const override
    {
        return m_now;
    }
    void set(const QDateTime &dt)
    {
        m_now = dt;
    }
    void advance(qint64 seconds)
    {
        m_now = m_now.addSecs(seconds);
    }

private:
    QDateTime m_now;
};

// Reads the whole of a file, for before/after comparisons.
QByteArray ReadAll(const QString &path);

// Adds `count` rows of `width` characters to a table of the tests' own (t_probe), in one
// transaction: committed rows that a backup, restore or compaction must not lose.
void AddProbeRows(Db &db, int count, int width = 20);

} // namespace mv::test
