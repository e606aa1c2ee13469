/*
 * Implements Prompt with modal QMessageBox calls; info, warning and error use the information,
 * warning and critical boxes and return once the operator closes them.
 */
#include "ui/context/prompt.h"

#include <QMessageBox>

namespace mv {

void MessageBoxPrompt::info(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox::information(parent, caption, text);
}

void MessageBoxPrompt::warning(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox::warning(parent, caption, text);
}

void MessageBoxPrompt::error(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox::critical(parent, caption, text);
}

Prompt::Answer MessageBoxPrompt::question(QWidget *parent,
                                          const QString &caption,
                                          const QString &text,
                                          Buttons buttons)
{
    // With YesNo the buttons are Yes and No, otherwise Ok and Cancel; the negative button is the
    // default, and any result but the positive button gives Answer::No.
    const auto yes = buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::Ok;
    const auto no = buttons == Buttons::YesNo ? QMessageBox::No : QMessageBox::Cancel;
    const auto r = QMessageBox::question(parent, caption, text, yes | no, no);
    return r == yes ? Answer::Yes : Answer::No;
}

} // namespace mv
