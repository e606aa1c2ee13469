#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/reports/columns.h"

namespace mv {

enum class ExportFormat { Xlsx, Xml, Text, Html };

// The format a file name asks for, by its extension compared upper-cased: .XLS and .XLSX (both
// written as an Excel 2007+ workbook), .XML, .TXT, .HTML and .HTM. Anything else has none.
std::optional<ExportFormat> ExportFormatForPath(const QString &path);

// Writes every row of `data` as the grid shows it: captions as headers, values in their display
// formats (numbers stay numbers in a workbook), every group expanded with its heading and sum
// line, and the footer with the row count and the sums. The file under `path` is either the
// complete export or left as it was; on failure throws UserError "导出失败：" + the reason.
//
// The XML document looks like this (groups only when the table is grouped):
//   <table title="…" rows="N">
//     <columns><column field="je" caption="金额" format="money" summed="true"/>…</columns>
//     <group caption="类别" value="洗发" rows="2">
//       <row><cell field="je">12.00</cell>…</row>
//       <footer count="2"><sum field="je">24.00</sum></footer>
//     </group>
//     <footer count="N"><sum field="je">…</sum></footer>
//   </table>
void ExportTable(const TableData &data, const QString &path, ExportFormat format);

// A table handed over row by row, for exports of any size in bounded memory: one value per
// column, in the shown order, grouped rows group after group.
struct TableStream
{
    QString title;
    QList<ColumnSpec> columns;
    int groupColumn = -1; // index into columns, or -1
    qsizetype count = 0;  // every row
    qsizetype groups = 0; // the number of groups when grouped
    // A picture shown before the rows (PNG; empty for none): in the workbook beside the table,
    // in the web page and the XML document; a text file has no place for it.
    QByteArray picture;
    // The rows of the group of this group-column value (the XML names it before the rows).
    std::function<qsizetype(const QVariant &groupValue)> groupCount;
    // The next row into `row`; false after the last. May throw UserError.
    std::function<bool(QVariantList &row)> next;
    // Called every few thousand rows with the rows written so far, and once more with all of
    // them before the finished file takes its name; false cancels. Called in the thread that
    // runs the export.
    std::function<bool(qsizetype written)> progress = {};
};

// ExportTable() over a stream; the footer and group sums are added up as the rows pass. Returns
// false when cancelled through `progress` (the file under `path` is then left as it was).
bool ExportStream(const TableStream &stream, const QString &path, ExportFormat format);
// The stream of a table held in memory.
TableStream StreamOf(const TableData &data);

// The grid's grouping: the rows of each group value, groups in the order their first row
// appears, rows in their shown order within a group.
struct RowGroup
{
    QString value; // the group column's text as shown
    QList<int> rows;
};
QList<RowGroup> GroupRows(const TableData &data);
// The heading line of a group, as the grid shows it: "类别: 洗发".
QString GroupHeading(const TableData &data, const RowGroup &group);
// The row count as the footer shows it: "记录:N".
QString CountText(qsizetype count);
// A footer line as the grid shows it, one text per column: the row count under the first column
// and the sums under the other summed columns. `rows` limits it to a group; without it, all rows
// count.
QStringList FooterCells(const TableData &data, const QList<int> &rows);
QStringList FooterCells(const TableData &data);

} // namespace mv
