#pragma once

namespace mv {

class WindowRegistry;

// Fills the registry with every window the program has.
void RegisterWindows(WindowRegistry &registry);

} // namespace mv
