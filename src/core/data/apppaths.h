#pragma once

#include <QString>

namespace mv {

// The program's home folder holds the data file, config.ini, output.txt, photo captures,
// prints/ and sound/. It is the executable's folder, or MORVIQUE_HOME when that is set.
class AppPaths
{
public:
    static QString home();
    static QString file(const QString &name); // home() + "/" + name
    static QString configFile();              // config.ini in the home folder
    static QString defaultDataFile();         // data.db in the home folder
};

} // namespace mv
