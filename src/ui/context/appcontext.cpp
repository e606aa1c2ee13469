#include "ui/context/appcontext.h"

#include "core/pos/drawersettings.h"
#include "devices/cashdrawer.h"

namespace mv {

AppContext::AppContext(const QString &configPath, std::unique_ptr<Clock> clock)
    : m_config(configPath)
    , m_clock(std::move(clock))
    , m_prompt(std::make_unique<MessageBoxPrompt>())
    , m_files(std::make_unique<DialogFileChooser>())
    , m_launcher(std::make_unique<DesktopLauncher>())
    // The drawer settings change while the program runs: read them at every kick.
    , m_drawer(std::make_unique<DeviceCashDrawer>([this] {
        return ReadDrawerSettings(m_db);
    }))
{}

} // namespace mv
