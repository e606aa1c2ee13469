#pragma once

#include <QString>

namespace mv {

// The main window's help area: a window shows its help box (by caption) while it is open.
class HelpBoard
{
public:
    virtual ~HelpBoard() = default;
    virtual void showHelp(const QString &caption) = 0;
    virtual void hideHelp(const QString &caption) = 0;
};

} // namespace mv
