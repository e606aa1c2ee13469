#pragma once

#include <QList>
#include <QString>

namespace mv {

// The usage notes that the program's windows show in the main window's help area while they are
// open, by the caption of their help box.
struct HelpText
{
    QString caption;
    QString text;
};

const QList<HelpText> &HelpTexts();

} // namespace mv
