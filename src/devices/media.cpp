/*
 * Looks up the media module's entry once and calls it with this revision. The static keeps the
 * result, a null included, so a failed load is never retried.
 */
#include "devices/media.h"

#include "core/data/modules.h"
#include "modules/mediamodule.h"

using namespace Qt::StringLiterals;

namespace mv {

MediaModule *Media()
{
    static MediaModule *const module = []() -> MediaModule * {
        const auto entry = reinterpret_cast<MorviqueMediaModuleEntry>(
            Modules::entry(u"media"_s, "morvique_media_module"));
        return entry ? entry(kMediaModuleRevision) : nullptr;
    }();
    return module;
}

} // namespace mv
