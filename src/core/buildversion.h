#pragma once

#include <QString>

namespace mv {

// The build's version, from the one number in the top CMakeLists.txt ("0.1.0"): what
// `morvique --version` prints, the about box shows and the package is named by.
QString BuildVersion();

} // namespace mv
