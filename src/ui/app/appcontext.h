#pragma once

#include <memory>

#include <QString>

#include "data/clock.h"
#include "data/config.h"
#include "data/db.h"
#include "widgets/prompt.h"

namespace mv {

// Who is working: filled by the login, shown in the main window's status bar, read by every
// window that records or checks the operator.
struct Session
{
    qint64 userId = 0;
    QString userName;
    QString dataPath;

    bool loggedIn() const
    {
        return userId > 0;
    }
    bool isAdministrator() const
    {
        return userName == QStringLiteral("系统管理员");
    }
};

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
    // Tests put a scripted prompt in place of the message boxes.
    void setPrompt(std::unique_ptr<Prompt> prompt)
    {
        m_prompt = std::move(prompt);
    }

private:
    Db m_db;
    Config m_config;
    std::unique_ptr<Clock> m_clock;
    Session m_session;
    std::unique_ptr<Prompt> m_prompt;
};

} // namespace mv
