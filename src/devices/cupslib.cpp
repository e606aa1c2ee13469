/*
 * Loads the system's CUPS library at runtime and resolves the functions the printing code uses
 * into a CupsLib table. The outcome is worked out once: either the full table or null.
 */
#include "devices/cupslib.h"

#include "core/data/dynamiclib.h"

namespace mv {

const CupsLib *Cups()
{
    // A function-local static is initialised once, even with concurrent callers. A failed load is
    // also cached as null, so it is never retried.
    static const CupsLib *const lib = []() -> const CupsLib * {
        // RTLD_NOW resolves every symbol at load time, and RTLD_LOCAL keeps the library's symbols
        // out of the global namespace.
        void *library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        // The table is static so that the returned pointer stays valid after the lambda returns.
        static CupsLib c;
        // The && chain stops at the first missing symbol. The table may then be partly filled, but
        // null is returned, so a caller never sees a partial table.
        const bool all = FindSymbol(library, "cupsGetDests", c.getDests)
                         && FindSymbol(library, "cupsFreeDests", c.freeDests)
                         && FindSymbol(library, "cupsGetNamedDest", c.getNamedDest)
                         && FindSymbol(library, "cupsGetOption", c.getOption)
                         && FindSymbol(library, "httpConnect2", c.connect)
                         && FindSymbol(library, "httpClose", c.close)
                         && FindSymbol(library, "cupsServer", c.server)
                         && FindSymbol(library, "ippPort", c.port)
                         && FindSymbol(library, "cupsEncryption", c.encryption)
                         && FindSymbol(library, "cupsCopyDestInfo", c.copyDestInfo)
                         && FindSymbol(library, "cupsFreeDestInfo", c.freeDestInfo)
                         && FindSymbol(library, "cupsCreateDestJob", c.createDestJob)
                         && FindSymbol(library, "cupsStartDestDocument", c.startDestDocument)
                         && FindSymbol(library, "cupsCancelDestJob", c.cancelDestJob)
                         && FindSymbol(library, "cupsWriteRequestData", c.writeRequestData)
                         && FindSymbol(library, "cupsFinishDestDocument", c.finishDestDocument)
                         && FindSymbol(library, "cupsLastError", c.lastError)
                         && FindSymbol(library, "cupsLastErrorString", c.lastErrorString);
        return all ? &c : nullptr;
    }();
    return lib;
}

} // namespace mv
