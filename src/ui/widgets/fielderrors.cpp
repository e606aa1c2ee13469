/*
 * Reports a refused input and takes the user to it. The message is shown as a warning or an info
 * box. The widget registered under the error's field is looked up, every tab page holding it is
 * made current, and it gets focus. A field with no registered widget is only logged after the
 * message.
 */
#include "ui/widgets/fielderrors.h"

#include <QLineEdit>
#include <QLoggingCategory>
#include <QTabWidget>

#include "core/fielderror.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"

namespace mv {

namespace {

Q_LOGGING_CATEGORY(lcFields, "morvique.fields")

// Brings forward every tab page the box lies on, outermost last.
void RevealPages(QWidget *box)
{
    // A tab page's parent is the QTabWidget's internal stack, so the tab widget is the
    // grandparent; indexOf confirms that w is one of its pages.
    for (QWidget *w = box; w; w = w->parentWidget()) {
        QWidget *stack = w->parentWidget();
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(w) >= 0)
            tabs->setCurrentWidget(w);
    }
}

} // namespace

void ShowFieldError(AppContext &ctx,
                    QWidget *parent,
                    const FieldError &error,
                    const FieldBoxes &boxes,
                    FieldErrorBox kind)
{
    if (kind == FieldErrorBox::Warning)
        ctx.prompt().warning(parent, kTip, error.message());
    else
        ctx.prompt().info(parent, kTip, error.message());
    QWidget *box = boxes.value(error.field());
    if (!box) {
        qCWarning(lcFields).noquote() << "no box for the field" << error.field();
        return;
    }
    RevealPages(box);
    box->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        edit->selectAll();
}

} // namespace mv
