#pragma once

#include <QString>

namespace mv::test {

// Writes the shipped data file that TestHome copies to `path` (replacing what is there): the
// fixture test of a ctest run does it once, and the run's tests copy it (MORVIQUE_TEST_TEMPLATE
// names it); a test binary started by hand builds its own.
void WriteTemplateDataFile(const QString &path);

} // namespace mv::test
