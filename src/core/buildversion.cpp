#include "core/buildversion.h"

namespace mv {

QString BuildVersion()
{
    // Defined for this one file by src/core/CMakeLists.txt, so a new version recompiles only it.
    return QString::fromLatin1(MORVIQUE_VERSION);
}

} // namespace mv
