#pragma once

#include <QString>

namespace mv::bench {

// The data file of a busy shop's lifetime, for benchmarks: 100,000 charge items with stock,
// 50,000 members (cards "100001" … "150000", level "金卡", no consumption password), ten staff,
// the walk-in customer, and 1,000,000 bill lines (1 to 5 per bill, about one in ten a return,
// four in ten with a member card) spread evenly over 2021-01-01 … 2025-12-31, with the member
// journal rows of the member bills. The content is the same on every run (fixed seed).
struct BigDataSize
{
    int items = 100000;
    int members = 50000;
    int billLines = 1000000;
};

// Builds the file at `path` (which must not exist). Throws mv::DbError.
void BuildBigDataFile(const QString &path, const BigDataSize &size = {});

// One such file per process, built on first use in a temporary folder; or the file named by
// MORVIQUE_BENCH_DATA, built there when missing and kept, so that repeated runs skip the build.
// Benchmarks that write to it should work on a copy or accept the growth.
const QString &SharedBigDataFile();

} // namespace mv::bench
