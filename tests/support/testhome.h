#pragma once

#include <memory>

#include <QString>
#include <QTemporaryDir>

#include "core/data/clock.h"
#include "core/data/db.h"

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

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    bool m_hadHome = false;
};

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
