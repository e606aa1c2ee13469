#pragma once

#include <QHash>
#include <QString>

class QWidget;

namespace mv {

class AppContext;
class FieldError;

// An editor's boxes by the field names its core check puts in a FieldError.
using FieldBoxes = QHash<QString, QWidget *>;

enum class FieldErrorBox { Info, Warning };

// Shows a refused input the one way every editor does: the text in a message box ("提示"), then
// the box of the field brought forward (its tab page shown), focused and the text of a line box
// selected.
void ShowFieldError(AppContext &ctx,
                    QWidget *parent,
                    const FieldError &error,
                    const FieldBoxes &boxes,
                    FieldErrorBox kind = FieldErrorBox::Info);

} // namespace mv
