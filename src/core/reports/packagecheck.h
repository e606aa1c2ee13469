#pragma once

#include <QString>

namespace mv {

// Whether the zip package under `path` (a workbook) is whole: every part unpacks to the size and
// checksum its directory entry names, and every XML part (.xml, .rels) is one complete document
// whose elements all close in order. A part cut short - even one closed again by the tags that
// follow it, as a library that copies a cut temporary file into its package leaves it - fails.
// The file is read in slices, never whole.
bool PackageComplete(const QString &path);

} // namespace mv
