#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "core/reports/columns.h"

namespace mv {

// What a report shows besides its rows.
struct ReportInfo
{
    QString shop;
    QString operatorName;
    QDateTime periodStart; // invalid when the window has no period
    QDateTime periodEnd;
    QDateTime printedAt;
};

struct RenderedReport
{
    QString html;         // the report; a page showing the error when the template is broken
    QString error;        // the template's first syntax error; empty when it rendered
    QStringList warnings; // one line per name the report does not have (those render empty)

    bool ok() const
    {
        return error.isEmpty();
    }
};

// Renders an HTML template with Mustache tags on the rows of `data`. The names a template can use:
//   title, shop, operator, printed_at, has_period, period_start, period_end ("yyyy-MM-dd"),
//   column_count, column_span (columns + 1, for a row-number column),
//   columns: caption, field, align ("left"/"right"/"center"), numeric, summed
//   rows: every column by its field name (the text as shown), row_number, and cells (text, align)
//   grouped, group_caption, groups: caption, value, heading, rows, footer
//   has_picture, picture (the data's picture as a data URL: <img src="{{{picture}}}">)
//   footer: count, count_text ("记录:N"), sums.<field> (summed columns), cells (text, align)
// A syntax error (an unclosed tag or section, a closing tag that does not match) never renders:
// the result is a page that shows the error. A name the report does not have renders empty and
// is listed in `warnings`. With `maxRows` > 0 only that many rows are shown (the preview of a
// large result); the footer and group sums still count every row.
RenderedReport RenderReport(const QString &templateText,
                            const TableData &data,
                            const ReportInfo &info,
                            int maxRows = 0);

// The template a report starts from when none was saved: the title, shop and period, a table of
// the columns with a row-number column, the groups with their sums, and the footer.
QString DefaultTemplate(const TableData &data);

// Templates live in prints/<name>.html in the home folder.
QString TemplatePath(const QString &name);
// The saved template of a report, or the generated default when there is none.
QString LoadTemplate(const QString &name, const TableData &data);
// Saves a template (prints/ is created when missing); throws UserError "保存模板失败：…".
void SaveTemplate(const QString &name, const QString &text);

// A framed notice with a heading and lines, for showing problems inside a rendered page.
QString NoticeBlock(const QString &heading, const QStringList &lines, bool severe);
// The page with the block put at the top of its body.
QString WithNotice(const QString &html, const QString &block);

} // namespace mv
