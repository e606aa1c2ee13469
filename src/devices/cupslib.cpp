#include "devices/cupslib.h"

#include <dlfcn.h>

namespace mv {

namespace {

template <typename F> bool Find(void *library, const char *name, F &out)
{
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

} // namespace

const CupsLib *Cups()
{
    static const CupsLib *const lib = []() -> const CupsLib * {
        void *library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static CupsLib c;
        const bool all =
            Find(library, "cupsGetDests", c.getDests) && Find(library, "cupsFreeDests", c.freeDests)
            && Find(library, "cupsGetNamedDest", c.getNamedDest)
            && Find(library, "cupsGetOption", c.getOption)
            && Find(library, "httpConnect2", c.connect) && Find(library, "httpClose", c.close)
            && Find(library, "cupsServer", c.server) && Find(library, "ippPort", c.port)
            && Find(library, "cupsEncryption", c.encryption)
            && Find(library, "cupsCopyDestInfo", c.copyDestInfo)
            && Find(library, "cupsFreeDestInfo", c.freeDestInfo)
            && Find(library, "cupsCreateDestJob", c.createDestJob)
            && Find(library, "cupsStartDestDocument", c.startDestDocument)
            && Find(library, "cupsCancelDestJob", c.cancelDestJob)
            && Find(library, "cupsWriteRequestData", c.writeRequestData)
            && Find(library, "cupsFinishDestDocument", c.finishDestDocument)
            && Find(library, "cupsLastError", c.lastError)
            && Find(library, "cupsLastErrorString", c.lastErrorString);
        return all ? &c : nullptr;
    }();
    return lib;
}

} // namespace mv
