#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

#include "core/data/db.h"
#include "core/data/dialect.h"
#include "testhome.h"

namespace mv {

// How gtest names the parameter in a failure message.
inline void PrintTo(Engine engine, std::ostream *os)
{
    *os << (engine == Engine::File ? "File" : "Server");
}

} // namespace mv

namespace mv::test {

// The engines a value-parameterised data test runs on:
//   INSTANTIATE_TEST_SUITE_P(Engines, MyTest, AllEngines(), EngineName);
// The server runs are skipped (with a message) where no test server is set: scripts/test sets
// MORVIQUE_TEST_PG; a developer running one binary by hand starts one with
// scripts/pg-test-server.
inline auto AllEngines()
{
    return ::testing::Values(Engine::File, Engine::Server);
}

inline std::string EngineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::File ? "File" : "Server";
}

inline constexpr const char *kNoServer =
    "MORVIQUE_TEST_PG is not set: the server engine is not tested in this run "
    "(scripts/test starts a server; by hand: eval \"$(scripts/pg-test-server start)\")";

// The one fixture of the data tests that run on both engines: fresh shipped data on `db`, a data
// file or a new database on the test server, by the test's parameter.
class EngineTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        if (!home.openData(db, GetParam()))
            GTEST_SKIP() << kNoServer;
    }
    double real(const QString &sql)
    {
        return db.scalar(sql).toDouble();
    }
    // Every insert into `table` fails from now on ("disk full"): the failure in the middle of a
    // posting that must leave everything as it was.
    void failInserts(const QString &table)
    {
        failOn(table, QStringLiteral("insert"), QStringLiteral("fail_") + table);
    }
    // The same for every update of a row of `table`.
    void failUpdates(const QString &table)
    {
        failOn(table, QStringLiteral("update"), QStringLiteral("fail_update_") + table);
    }
    // Fresh shipped data of the test's engine on `db` in place of what it held: for a table of
    // cases that each start from data of their own.
    void freshData()
    {
        db.close();
        caseHome.reset();
        caseHome = std::make_unique<TestHome>();
        caseHome->openData(db, GetParam());
    }
    qint64 count(const QString &tableAndCondition)
    {
        return db.scalar(QStringLiteral("select count(*) from ") + tableAndCondition).toLongLong();
    }

    TestHome home;
    // The data of the current case of a table (freshData); it goes after `db` has closed.
    std::unique_ptr<TestHome> caseHome;
    Db db;

private:
    void failOn(const QString &table, const QString &event, const QString &trigger)
    {
        RequireIdentifier(table);
        if (db.isServer()) {
            db.exec(QStringLiteral("create or replace function fail_write() returns trigger "
                                   "language plpgsql as 'begin raise exception ''disk full''; "
                                   "end'"));
            db.exec(QStringLiteral("create trigger %3 before %2 on %1 for each row "
                                   "execute function fail_write()")
                        .arg(table, event, trigger));
        } else {
            db.exec(QStringLiteral("create trigger %3 before %2 on %1 begin "
                                   "select raise(abort, 'disk full'); end")
                        .arg(table, event, trigger));
        }
    }
};

} // namespace mv::test
