/*
 * Loads the print module once and hands the same pointer to every caller.
 */
#include "ui/context/printing.h"

#include "core/data/modules.h"
#include "modules/printmodule.h"

using namespace Qt::StringLiterals;

namespace mv {

PrintModule *Printing()
{
    // The static is initialised on the first call only; a missing module or entry leaves it null
    // for good.
    static PrintModule *const module = []() -> PrintModule * {
        const auto entry = reinterpret_cast<MorviquePrintModuleEntry>(
            Modules::entry(u"print"_s, "morvique_print_module"));
        return entry ? entry(kPrintModuleRevision) : nullptr;
    }();
    return module;
}

} // namespace mv
