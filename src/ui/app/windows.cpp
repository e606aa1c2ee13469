#include "app/windowregistry.h"

namespace mv {

void RegisterWindows(WindowRegistry &registry)
{
    Q_UNUSED(registry);
}

} // namespace mv
