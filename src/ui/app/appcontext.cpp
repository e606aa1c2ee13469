/*
 * Builds the shared context from the config path and clock, with dialog-based prompts and file
 * choosing, and registers windows.
 */
#include "ui/app/appcontext.h"

namespace mv {

AppContext::AppContext(const QString &configPath, std::unique_ptr<Clock> clock)
    : m_config(configPath)
    , m_clock(std::move(clock))
    , m_prompt(std::make_unique<MessageBoxPrompt>())
    , m_files(std::make_unique<DialogFileChooser>())
{
    RegisterWindows(m_windows);
}

} // namespace mv
