#pragma once

#include <QString>

#include "core/admin/users.h"

namespace mv {

// Who is working: filled by the login, shown in the main window's status bar, read by every
// window and posting that records or checks the operator.
struct Session
{
    qint64 userId = 0;
    QString userName;
    QString dataPath;
    // Set once a login attempt has reached the data file; never cleared.
    bool loginReachedDatabase = false;
    // The operator logged in with the initial password every new user gets.
    bool initialPassword = false;

    bool loggedIn() const
    {
        return userId > 0;
    }
    bool isAdministrator() const
    {
        return userName == kAdministratorName;
    }
};

} // namespace mv
