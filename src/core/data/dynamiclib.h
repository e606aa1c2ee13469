#pragma once

#include <dlfcn.h>

namespace mv {

// Looks up the function `name` in a library opened with dlopen, for the libraries with a C
// interface the program loads when first needed (CUPS, the spreadsheet library, libpq's cancel).
// False, with `out` null, when the library lacks it.
template <typename F> bool FindSymbol(void *library, const char *name, F &out)
{
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

} // namespace mv
