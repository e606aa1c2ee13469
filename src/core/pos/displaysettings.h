#pragma once

#include <QString>

namespace mv {

class Db;

// The customer display's settings from the settings row t_jbsz.
struct DisplaySettings
{
    bool enabled = false; // QIYONGGUXIAN
    int port = 0;         // GUXIANJIEKOU "COM1".."COM6" as 1..6; 0 for anything else
    int baud = 0;         // BOTELV 2400 or 9600; 0 for anything else

    // Whether the sale window initialises the display: enabled, with a port and rate it knows.
    bool usable() const
    {
        return enabled && port != 0 && baud != 0;
    }
};

// "COM1".."COM6" (any case, blanks around ignored) as 1..6; 0 for anything else.
int DisplayPortNumber(const QString &name);
// "2400" or "9600" as a number; 0 for anything else.
int DisplayBaud(const QString &text);

// Reads the display settings. Throws DbError.
DisplaySettings ReadDisplaySettings(Db &db);

} // namespace mv
