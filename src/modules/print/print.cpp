// Printing through Qt Print Support (see modules/printmodule.h).
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "modules/printmodule.h"

namespace {

// A4, margins in millimetres, and the document name and creator; print and preview both call it,
// so they lay out pages alike.
void SetUp(QPrinter &printer, const mv::PrintModule::Document &document)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(document.marginsMm, QPageLayout::Millimeter);
    printer.setDocName(document.name);
    printer.setCreator(document.creator);
}

class Print final : public mv::PrintModule
{
public:
    void print(QWidget *parent,
               const QString &title,
               const Document &document,
               const Paint &paint) override
    {
        QPrinter printer(QPrinter::HighResolution);
        SetUp(printer, document);
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(title);
        // Pages are painted only when the dialog is accepted; fromPage and toPage are both 0 when
        // no range was chosen, which Paint reads as all pages.
        if (dialog.exec() == QDialog::Accepted)
            paint(printer, printer.fromPage(), printer.toPage());
    }

    void preview(QWidget *parent,
                 const QString &title,
                 QSize size,
                 const Document &document,
                 const Paint &paint,
                 const std::function<void(QDialog &preview)> &extend) override
    {
        QPrinter printer(QPrinter::HighResolution);
        SetUp(printer, document);
        QPrintPreviewDialog preview(&printer, parent);
        preview.setWindowTitle(title);
        preview.resize(size);
        // The preview asks for pages whenever it needs them and always paints all of them; paint
        // is captured by reference, which holds because exec runs within this call.
        QObject::connect(
            &preview, &QPrintPreviewDialog::paintRequested, &preview, [&paint](QPrinter *p) {
                paint(*p, 0, 0);
            });
        // extend runs before exec so its additions are there when the dialog appears.
        if (extend)
            extend(preview);
        preview.exec();
    }

    QString
    choosePrinter(QWidget *parent, const QString &current, const QString &dialogName) override
    {
        QPrinter printer;
        // An empty name keeps the printer's default choice.
        if (!current.isEmpty())
            printer.setPrinterName(current);
        QPrintDialog dialog(&printer, parent);
        dialog.setObjectName(dialogName);
        // Cancelling returns an empty name, leaving the caller's printer unchanged.
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return printer.printerName();
    }
};

} // namespace

extern "C" Q_DECL_EXPORT mv::PrintModule *morvique_print_module(int revision)
{
    static Print print;
    return revision == mv::kPrintModuleRevision ? &print : nullptr;
}
