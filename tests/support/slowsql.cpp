#include "slowsql.h"

#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace mv::test {

namespace {

void SlowValue(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc != 2) {
        sqlite3_result_error(context, "slow_value takes a value and microseconds", -1);
        return;
    }
    const sqlite3_int64 micros = sqlite3_value_int64(argv[1]);
    if (micros > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(micros));
    sqlite3_result_value(context, argv[0]);
}

int AddToConnection(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    // Not deterministic: SQLite must call it for every row, never fold it into a constant.
    return sqlite3_create_function(
        db, "slow_value", 2, SQLITE_UTF8, nullptr, SlowValue, nullptr, nullptr);
}

} // namespace

void AddSlowSqlFunction()
{
    // SQLite keeps one entry per distinct function, so a second call adds nothing.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(AddToConnection));
}

} // namespace mv::test
