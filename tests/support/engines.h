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
        failOn(QStringLiteral("insert"), table);
    }
    // Every `event` ("insert", "update" or "delete") on `table` fails from now on ("disk full"),
    // or only on the rows that `when` (a condition on new or old) holds for.
    void failOn(const QString &event, const QString &table, const QString &when = {})
    {
        RequireIdentifier(table);
        if (event != QStringLiteral("insert") && event != QStringLiteral("update")
            && event != QStringLiteral("delete"))
            throw DbError(QStringLiteral("no such event: ") + event);
        const QString name = event == QStringLiteral("insert")
                                 ? QStringLiteral("fail_") + table
                                 : QStringLiteral("fail_%1_%2").arg(event, table);
        if (db.isServer()) {
            db.exec(QStringLiteral("create or replace function fail_insert() returns trigger "
                                   "language plpgsql as 'begin raise exception ''disk full''; "
                                   "end'"));
            db.exec(QStringLiteral("create trigger %1 before %2 on %3 for each row %4"
                                   "execute function fail_insert()")
                        .arg(name,
                             event,
                             table,
                             when.isEmpty() ? QString() : QStringLiteral("when (%1) ").arg(when)));
        } else {
            db.exec(QStringLiteral("create trigger %1 before %2 on %3 %4begin "
                                   "select raise(abort, 'disk full'); end")
                        .arg(name,
                             event,
                             table,
                             when.isEmpty() ? QString() : QStringLiteral("when %1 ").arg(when)));
        }
    }
    // The same for every update of a row of `table`.
    void failUpdates(const QString &table)
    {
        failOn(QStringLiteral("update"), table);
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
};

} // namespace mv::test
