#pragma once

#include <QString>
#include <QtGlobal>

namespace mv {

// The program's own modules: parts that need a large library (charts, sound and camera, the
// network, printing) built as libmorvique_<name>.so and loaded the first time they are used, so a
// start does not load and relocate libraries most tills never touch. Modules are looked up only in
// the program's module folder: beside the program (a build or a portable copy), or
// lib/morvique/modules beside an installed program's bin/ folder; never in the working folder or a
// folder named by the environment.
class Modules
{
public:
    // The folder the modules are loaded from.
    static QString folder();
    // For tests, whose programs live elsewhere than the program's.
    static void setFolder(const QString &folder);
    // The folder for a program in `programFolder` (folder() for this program).
    static QString folderFor(const QString &programFolder);

    // Loads the module `name` (once; it stays loaded) and returns its function `entry`, or null
    // when the module or the function is missing; the reason goes to the log.
    static QFunctionPointer entry(const QString &name, const char *entry);
};

} // namespace mv
