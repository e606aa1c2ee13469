#pragma once

#include <QString>

namespace mv {

class Db;

// Where the cash drawer hangs, from the settings row t_jbsz.
struct DrawerSettings
{
    bool viaPrinter = false; // QIANXIANGJIEKOUONE: the drawer is cabled to the receipt printer
    bool viaPort = false;    // QIANXIANGJIEKOUTWO: the drawer is cabled to a port of the computer
    QString printer;         // DAYINJI: print queue of that printer
    QString port;            // QIANXIANGJIEKOU: device file of that port
};

// Reads the drawer settings. A switch counts as on when any settings row has it set; the names
// come from the first row. Throws DbError.
DrawerSettings ReadDrawerSettings(Db &db);

} // namespace mv
