#pragma once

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
// The same for rows read one by one as they are written, with a progress dialog and "取消"
// (cancelling leaves the chosen file as it was).
void ExportGrid(AppContext &ctx, QWidget *parent, TableStream rows);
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
