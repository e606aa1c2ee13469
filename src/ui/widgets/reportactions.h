#pragma once

#include <QString>

class QWidget;

namespace mv {

class AppContext;
struct TableData;

// The export and report commands shared by the query windows and the list windows.
// Export: the save dialog, then the workbook, XML, text or web page of the rows as shown.
void ExportGrid(AppContext &ctx, QWidget *parent, const TableData &data);
// Opens the template editor on the report template `templateName` with the rows for preview.
void DesignReport(AppContext &ctx,
                  QWidget *parent,
                  const QString &templateName,
                  const TableData &data);
// Prints the report (print dialog or preview, as configured).
void PrintReport(AppContext &ctx,
                 QWidget *parent,
                 const QString &templateName,
                 const TableData &data);

} // namespace mv
