#pragma once

namespace mv::test {

// Gives every SQLite connection opened afterwards in this process, the grids' worker connections
// included, the SQL function slow_value(x, micros): it returns x after waiting `micros`
// microseconds (none for 0). A test makes a statement take long by construction with it, rather
// than by millions of rows:
//   with recursive c(x) as (select 1 union all
//       select slow_value(x + 1, case when x % 1000 = 0 then 3000 else 0 end) from c where x < :n)
// Safe to call more than once.
void AddSlowSqlFunction();

} // namespace mv::test
