#pragma once

#include <memory>

#include <QString>

#include "core/admin/session.h"
#include "core/data/clock.h"
#include "core/data/config.h"
#include "core/data/db.h"
#include "ui/app/windowregistry.h"
#include "ui/widgets/filechooser.h"
#include "ui/widgets/prompt.h"

namespace mv {

class HelpBoard;

// Everything a window needs from the rest of the program. Built once by main() and handed to each
// window when it is created; there are no other globals.
class AppContext
{
public:
    AppContext(const QString &configPath, std::unique_ptr<Clock> clock);

    Db &db()
    {
        return m_db;
    }
    Config &config()
    {
        return m_config;
    }
    const Clock &clock() const
    {
        return *m_clock;
    }
    Session &session()
    {
        return m_session;
    }
    Prompt &prompt()
    {
        return *m_prompt;
    }
    FileChooser &files()
    {
        return *m_files;
    }
    WindowRegistry &windows()
    {
        return m_windows;
    }
    // The main window's help area; null until the main window exists.
    HelpBoard *helpBoard() const
    {
        return m_helpBoard;
    }

    // Tests put scripted stand-ins in place of the message boxes and file dialogs.
    void setPrompt(std::unique_ptr<Prompt> prompt)
    {
        m_prompt = std::move(prompt);
    }
    void setFileChooser(std::unique_ptr<FileChooser> files)
    {
        m_files = std::move(files);
    }
    void setHelpBoard(HelpBoard *board)
    {
        m_helpBoard = board;
    }

private:
    Db m_db;
    Config m_config;
    std::unique_ptr<Clock> m_clock;
    Session m_session;
    std::unique_ptr<Prompt> m_prompt;
    std::unique_ptr<FileChooser> m_files;
    WindowRegistry m_windows;
    HelpBoard *m_helpBoard = nullptr;
};

} // namespace mv
