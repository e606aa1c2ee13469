#pragma once

#include <QString>

namespace mv {

// Where the program keeps its files.
//
// The home folder holds the data file, config.ini, output.txt, photo captures and the report
// templates the owner edits (prints/). It is chosen in this order:
//   1. the folder named by MORVIQUE_HOME, when that is set;
//   2. the executable's folder, when it is writable and already holds config.ini or data.db
//      (a portable copy keeps its data beside it);
//   3. the user's data folder (userDataFolder()), when the executable's folder is not writable
//      or is a system folder: an installed program (under /usr, /opt, ... or a bin/ folder with
//      share/morvique beside it) never writes beside itself;
//   4. otherwise the executable's folder.
//
// The shipped folder holds what the program only reads: help pages, sounds and the templates as
// shipped. Installed, that is <prefix>/share/morvique; a copy run from where it was built or
// unpacked ships them beside the executable.
class AppPaths
{
public:
    static QString home();
    static QString file(const QString &name); // home() + "/" + name
    static QString configFile();              // config.ini in the home folder
    static QString defaultDataFile();         // data.db in the home folder

    static QString shipped();
    // A file the program reads: the home folder's copy when there is one (the owner's own),
    // else the shipped one. The path returned need not exist.
    static QString resource(const QString &name);

    // ~/.local/share/Morvique, from the platform's data location (XDG_DATA_HOME).
    static QString userDataFolder();

    // The choice of steps 2 to 4 above, for an executable in `programFolder`.
    static QString chooseHome(const QString &programFolder, const QString &userFolder);
    static QString shippedFor(const QString &programFolder);

    // Makes the home folder when missing. False, with `folder` set to the folder, when it cannot
    // be made or written to; nothing is written anywhere else.
    static bool prepareHome(QString *folder = nullptr);

    // Copies the report templates of `shippedFolder`/prints that `homeFolder`/prints lacks, so
    // the owner can edit them; the owner's own copies are never replaced. Returns how many were
    // copied.
    static int copyShippedTemplates(const QString &shippedFolder, const QString &homeFolder);
};

} // namespace mv
