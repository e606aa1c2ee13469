#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include "core/data/sqltext.h"

namespace mv {

// How a column's values are shown in grids, exports and reports.
enum class ColumnFormat {
    Text,
    Integer,  // "0"
    Money,    // "0.00"
    Number,   // the plain number (shortest decimal text)
    Date,     // "yyyy-MM-dd"
    DateTime, // "yyyy-MM-dd hh:mm:ss"
    Flag,     // yes/no column: "√" or empty
    Percent,  // a rate already in percent: "0.00%"
};

struct ColumnSpec
{
    QString field;   // column name in the query
    QString caption; // header text
    ColumnFormat format = ColumnFormat::Text;
    bool summed = false; // summed in the footer ("0.00", integer columns "0")
    int width = 0;       // preferred width in pixels; 0 lets the grid decide
};

// The text of one value in the given format; null values give an empty text.
QString FormatValue(const QVariant &value, ColumnFormat format);
// FormatValue(value, format) as UTF-8, appended to `out`. For exports of many rows: numbers,
// dates in the stored form and texts go into the bytes without a text made on the way.
void AppendFormatted(QByteArray &out, const QVariant &value, ColumnFormat format);
// The number a value shows in a numeric format, as its text reads back (199.999 as money is
// 200); none for a null value and for a text that is no number (a percentage with its sign).
std::optional<double> ShownNumber(const QVariant &value, ColumnFormat format);
// The footer text of a summed column.
QString FormatSum(double sum, ColumnFormat format);
// Whether the format is right-aligned (numbers).
bool IsNumeric(ColumnFormat format);

// Whether a column of a query must stay out of reports whatever a template asks for: passwords
// (stored hashed, but a hash is a secret too) and pictures.
bool HiddenFromReports(const QString &field);

// A result made ready for export and printing: captions and formats as shown, all rows in the
// order shown; with a group column, rows come grouped and each group is printed with its sums.
struct TableData
{
    QString title;
    QList<ColumnSpec> columns;
    // The query's other columns, which a report template may use by name although the grid does
    // not show them; exports leave them out.
    QStringList moreFields;
    // One value per column in column order, then one per field of moreFields.
    QList<QVariantList> rows;
    int groupColumn = -1; // index into columns, or -1
    // A picture shown with the rows (a statistics window's chart), as PNG; empty for none.
    QByteArray picture;

    // The footer: row count and the sums of summed columns (over all rows).
    int count() const
    {
        return int(rows.size());
    }
    double sum(int column) const;
};

} // namespace mv
