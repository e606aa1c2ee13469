#pragma once

// Printing on the system's printers with its dialogs (the print dialog, the preview, choosing a
// printer), in a module of its own (libmorvique_print.so) loaded at the first print: the print
// support library is not loaded by a start that prints nothing. The pages are painted by the
// program through `Paint`; this header is the whole interface, and the module sees nothing of the
// program but Qt.

#include <functional>

#include <QMarginsF>
#include <QSize>
#include <QString>

class QDialog;
class QPagedPaintDevice;
class QWidget;

namespace mv {

class PrintModule
{
public:
    // Paints pages `from` to `to` (1-based; 0 and 0 for all) on `device`.
    using Paint = std::function<void(QPagedPaintDevice &device, int from, int to)>;

    // An A4 document at high resolution.
    struct Document
    {
        QString name;
        QString creator;
        QMarginsF marginsMm;
    };

    virtual ~PrintModule() = default;
    // The print dialog titled `title`; on 打印, the chosen pages are painted on the chosen
    // printer.
    virtual void
    print(QWidget *parent, const QString &title, const Document &document, const Paint &paint) = 0;
    // The print preview titled `title`, of `size`; `extend` may add to the dialog (its tool bar)
    // before it runs.
    virtual void preview(QWidget *parent,
                         const QString &title,
                         QSize size,
                         const Document &document,
                         const Paint &paint,
                         const std::function<void(QDialog &preview)> &extend) = 0;
    // The system's print dialog for choosing a printer, starting at `current` (may be empty);
    // the printer chosen, or empty when cancelled.
    virtual QString
    choosePrinter(QWidget *parent, const QString &current, const QString &dialogName) = 0;
};

// Raise with every change of this header: a module of another revision is not used.
inline constexpr int kPrintModuleRevision = 1;

} // namespace mv

// The module's one entry, `morvique_print_module`: its PrintModule, or null when `revision` is
// not its own.
using MorviquePrintModuleEntry = mv::PrintModule *(*)(int revision);
