#pragma once

#include <functional>

#include <QString>

#include "core/reports/export.h"
#include "core/reports/periods.h"

class QWidget;

namespace mv {

class AppContext;
struct TableData;

// The export and report commands shared by the query windows and the list windows.
// Export: the save dialog, then the workbook, XML, text or web page of the rows as shown.
void ExportGrid(AppContext &ctx, QWidget *parent, const TableData &data);
// The same for rows read one by one as they are written, with a progress window and "取消"
// (cancelling leaves the chosen file as it was).
void ExportGrid(AppContext &ctx, QWidget *parent, TableStream rows);

// Rows written by a writer of their own, e.g. a grid that reads and writes them in its worker
// thread: the name the save dialog suggests, and the writing into the chosen file, which shows
// its own progress and returns false when the operator cancelled it (throws UserError or
// DbError).
struct ExportWriter
{
    QString title;
    std::function<bool(const QString &path, ExportFormat format)> write;
};
// The save dialog, then the writer; a failure is shown as one plain message.
void ExportGrid(AppContext &ctx, QWidget *parent, const ExportWriter &writer);
// Opens the template editor on the report template `templateName` with the rows for preview.
// `period` is the window's period as the report shows it (none: an empty Period).
void DesignReport(AppContext &ctx,
                  QWidget *parent,
                  const QString &templateName,
                  const TableData &data,
                  const Period &period = {});
// Prints the report (print dialog or preview, as configured).
void PrintReport(AppContext &ctx,
                 QWidget *parent,
                 const QString &templateName,
                 const TableData &data,
                 const Period &period = {});

} // namespace mv
