/*
 * The real FileChooser. Each method passes its arguments straight to the matching static
 * QFileDialog call, which returns an empty string when the operator cancels.
 */
#include "ui/context/filechooser.h"

#include <QFileDialog>

namespace mv {

QString DialogFileChooser::openFile(QWidget *parent,
                                    const QString &caption,
                                    const QString &folder,
                                    const QString &filter)
{
    // `folder` is the directory the dialog opens in, and `filter` is a Qt name filter such as
    // "Text (*.txt)".
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString DialogFileChooser::saveFile(QWidget *parent,
                                    const QString &caption,
                                    const QString &folder,
                                    const QString &filter,
                                    QString *selectedFilter)
{
    // The overwrite question is asked by the caller with its own wording.
    return QFileDialog::getSaveFileName(
        parent, caption, folder, filter, selectedFilter, QFileDialog::DontConfirmOverwrite);
}

// Lists folders only; `start` is where browsing begins.
QString DialogFileChooser::folder(QWidget *parent, const QString &caption, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

} // namespace mv
