/*
 * Renders a table as an HTML report from a Mustache template through mstch. RenderReport first
 * checks the template against the names the context will offer, because a broken template would
 * otherwise render silently; a fault gives an error page, while unknown names only give warnings.
 * Context() then builds the data tree: the header values, the columns, the rows both flat and by
 * group, and the group and grand footers. Templates are saved per name under the prints folder,
 * with DefaultTemplate built from the columns when none is saved. NoticeBlock and WithNotice add
 * coloured boxes after a page's body tag.
 */
#include "core/reports/reporttemplate.h"

#include <exception>
#include <mstch/mstch.hpp>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QSet>

#include "core/data/apppaths.h"
#include "core/data/safefile.h"
#include "core/reports/export.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

std::string S(const QString &s)
{
    return s.toStdString();
}

// Flag columns are centred, numeric formats are right-aligned and every other format is
// left-aligned.
QString Align(ColumnFormat format)
{
    if (format == ColumnFormat::Flag)
        return u"center"_s;
    return IsNumeric(format) ? u"right"_s : u"left"_s;
}

// A group column out of range counts as ungrouped, so later code can index the columns with it
// safely.
bool IsGrouped(const TableData &data)
{
    return data.groupColumn >= 0 && data.groupColumn < data.columns.size();
}

// ---- the names a template can use ------------------------------------------------------------

// Every name the context offers, as dotted paths ("rows", "rows.goods", "footer.sums.je").
// The checker resolves the template's names against it the way Mustache looks them up.
QSet<QString> ContextNames(const TableData &data)
{
    QSet<QString> names{u"title"_s,
                        u"shop"_s,
                        u"operator"_s,
                        u"printed_at"_s,
                        u"has_period"_s,
                        u"period_start"_s,
                        u"period_end"_s,
                        u"column_count"_s,
                        u"column_span"_s,
                        u"columns"_s,
                        u"columns.caption"_s,
                        u"columns.field"_s,
                        u"columns.align"_s,
                        u"columns.numeric"_s,
                        u"columns.summed"_s,
                        u"grouped"_s,
                        u"group_caption"_s,
                        u"has_picture"_s,
                        u"picture"_s};
    // A row offers the columns' fields, the extra fields and the values RowNode adds. The same
    // names serve the flat rows and each group's rows.
    const auto addRows = [&](const QString &prefix) {
        names << prefix;
        for (const ColumnSpec &col : data.columns)
            names << prefix + u'.' + col.field;
        for (const QString &field : data.moreFields)
            names << prefix + u'.' + field;
        names << prefix + u".row_number"_s << prefix + u".cells"_s << prefix + u".cells.text"_s
              << prefix + u".cells.align"_s;
    };
    const auto addFooter = [&](const QString &prefix) {
        names << prefix << prefix + u".count"_s << prefix + u".count_text"_s << prefix + u".sums"_s
              << prefix + u".cells"_s << prefix + u".cells.text"_s << prefix + u".cells.align"_s;
        // The loop starts at 1 because the first column shows the count; FooterNode gives it no
        // sum even when that column is summed.
        for (int c = 1; c < data.columns.size(); ++c) {
            if (data.columns.at(c).summed)
                names << prefix + u".sums."_s + data.columns.at(c).field;
        }
    };
    addRows(u"rows"_s);
    addFooter(u"footer"_s);
    names << u"groups"_s << u"groups.caption"_s << u"groups.value"_s << u"groups.heading"_s;
    addRows(u"groups.rows"_s);
    addFooter(u"groups.footer"_s);
    return names;
}

// ---- checking the template -------------------------------------------------------------------

struct Check
{
    QString error;
    QStringList warnings;
};

// Each level of sections over rows multiplies the output; real layouts need a handful.
constexpr int kMaxNesting = 16;

// The line of an offset is the number of newlines before it plus one.
int LineAt(const QString &text, qsizetype offset)
{
    return int(QStringView(text).left(offset).count(u'\n')) + 1;
}

// Walks the tags as the renderer would, because the renderer itself accepts broken templates
// silently and drops whatever follows the fault.
Check CheckTemplate(const QString &text, const QSet<QString> &names)
{
    Check check;
    struct Open
    {
        QString name;
        QString tag;
        int line;
    };
    QList<Open> sections;
    // scopes starts with the root's empty path, so resolve always has an outermost scope to try.
    QStringList scopes{QString()}; // the context path of each open section, innermost last
    QSet<QString> missing;

    const auto fail = [&](qsizetype at, const QString &message) {
        check.error = u"第%1行："_s.arg(LineAt(text, at)) + message;
    };
    // Mustache looks the first part of a name up from the innermost section outwards; the rest
    // must then be found inside what it found.
    const auto resolve = [&](const QString &name) -> std::optional<QString> {
        if (name == u"."_s)
            return scopes.last();
        const QStringList parts = name.split(u'.');
        // Example: inside {{#groups}} the scope is "groups", and "rows.je" first finds
        // "groups.rows", so "groups.rows.je" must exist. Once the first part is found in a scope,
        // a missing rest is not looked for in the scopes further out.
        for (qsizetype i = scopes.size() - 1; i >= 0; --i) {
            const QString base = scopes.at(i).isEmpty() ? QString() : scopes.at(i) + u'.';
            if (!names.contains(base + parts.first()))
                continue;
            const QString full = base + name;
            if (names.contains(full))
                return full;
            return std::nullopt;
        }
        return std::nullopt;
    };
    const auto use = [&](const QString &name, const QString &tag) {
        // Each unknown name is warned about once; the renderer shows it as empty.
        if (resolve(name) || missing.contains(name))
            return;
        missing.insert(name);
        check.warnings << u"“%1”：报表中没有“%2”，显示为空"_s.arg(tag, name);
    };

    QString open = u"{{"_s;
    QString close = u"}}"_s;
    qsizetype pos = 0;
    while (true) {
        const qsizetype start = text.indexOf(open, pos);
        if (start < 0)
            break;
        qsizetype inner = start + open.size();
        QString closer = close;
        bool triple = false;
        // Triple braces are recognised only with the default delimiters; after a delimiter change,
        // a '{' is part of the tag's content.
        if (open == u"{{"_s && inner < text.size() && text.at(inner) == u'{') {
            triple = true;
            closer = u"}}}"_s;
            ++inner;
        }
        const qsizetype end = text.indexOf(closer, inner);
        // An opener with no closer after it is fatal; the message quotes up to 20 characters of
        // the opener's first line.
        if (end < 0) {
            const QString head = text.mid(start, 20).section(u'\n', 0, 0);
            fail(start, u"标签“%1”缺少结束符“%2”"_s.arg(head, closer));
            return check;
        }
        const QString tag = text.mid(start, end + closer.size() - start);
        const QString content = text.mid(inner, end - inner).trimmed();
        pos = end + closer.size();
        if (content.isEmpty()) {
            fail(start, u"空标签“%1”"_s.arg(tag));
            return check;
        }
        if (triple) {
            use(content, tag);
            continue;
        }
        const QChar sigil = content.at(0);
        // Comment tags are skipped.
        if (sigil == u'!')
            continue;
        if (sigil == u'=') {
            // A set-delimiter tag such as {{=<% %>=}} must hold exactly two delimiters, separated
            // by spaces, between its '=' signs. All later tags are then searched for with them.
            const QStringList delims = content.size() > 2 && content.endsWith(u'=')
                                           ? content.mid(1, content.size() - 2)
                                                 .simplified()
                                                 .split(u' ', Qt::SkipEmptyParts)
                                           : QStringList();
            if (delims.size() != 2) {
                fail(start, u"分隔符设置“%1”无效"_s.arg(tag));
                return check;
            }
            open = delims.at(0);
            close = delims.at(1);
            continue;
        }
        // '&' marks unescaped output and '>' a partial; a tag without one of these sigils is a
        // plain name.
        const bool hasSigil = QStringView(u"#^/&>").contains(sigil);
        const QString name = hasSigil ? content.mid(1).trimmed() : content;
        if (name.isEmpty()) {
            fail(start, u"标签“%1”缺少名称"_s.arg(tag));
            return check;
        }
        if (sigil == u'#' || sigil == u'^') {
            if (sections.size() >= kMaxNesting) {
                fail(start, u"节嵌套超过%1层"_s.arg(kMaxNesting));
                return check;
            }
            use(name, tag);
            // The opening line is kept for the messages about a mismatched or missing end tag.
            sections.append({name, tag, LineAt(text, start)});
            // An inverted section renders only when its name is empty: the context stays.
            const std::optional<QString> path = sigil == u'#' ? resolve(name) : std::nullopt;
            // A normal section whose name resolves enters that path; one that does not resolve
            // keeps the enclosing scope.
            scopes.append(path.value_or(scopes.last()));
        } else if (sigil == u'/') {
            if (sections.isEmpty()) {
                fail(start, u"结束标签“%1”没有对应的开始标签"_s.arg(tag));
                return check;
            }
            // Sections must close innermost first and with the same name.
            if (sections.last().name != name) {
                fail(start,
                     u"结束标签“%1”与第%2行的“%3”不匹配"_s.arg(
                         tag, QString::number(sections.last().line), sections.last().tag));
                return check;
            }
            sections.removeLast();
            scopes.removeLast();
        } else if (sigil == u'>') {
            // Partials are not rendered. Each distinct partial tag is warned about once, using the
            // same set as the unknown names.
            if (!missing.contains(tag)) {
                missing.insert(tag);
                check.warnings << u"“%1”：不支持子模板，显示为空"_s.arg(tag);
            }
        } else {
            use(name, tag);
        }
    }
    // Reaching the end with sections still open is an error that names the innermost one.
    if (!sections.isEmpty()) {
        const Open &last = sections.last();
        check.error = u"第%1行：“%2”缺少结束标签“{{/%3}}”"_s.arg(
            QString::number(last.line), last.tag, last.name);
    }
    return check;
}

// ---- the context -----------------------------------------------------------------------------

mstch::array CellNodes(const TableData &data, const QStringList &texts)
{
    // One cell per text, aligned by the column at the same index, so `texts` must not be longer
    // than the columns.
    mstch::array cells;
    cells.reserve(size_t(texts.size()));
    for (int c = 0; c < texts.size(); ++c) {
        cells.push_back(
            mstch::map{{"text", S(texts.at(c))}, {"align", S(Align(data.columns.at(c).format))}});
    }
    return cells;
}

mstch::map RowNode(const TableData &data, int row, int number)
{
    mstch::map node;
    QStringList texts;
    texts.reserve(data.columns.size());
    for (int c = 0; c < data.columns.size(); ++c) {
        // Each column's formatted text serves twice: under its field name and in the cells list.
        texts << FormatValue(data.rows.at(row).value(c), data.columns.at(c).format);
        node.insert_or_assign(S(data.columns.at(c).field), S(texts.last()));
    }
    const QVariantList &values = data.rows.at(row);
    for (int f = 0; f < data.moreFields.size(); ++f) {
        // Extra fields follow the shown columns in each row. Values of the Double, Int or LongLong
        // types get the Number format, and any other value is formatted as text.
        const QVariant value = values.value(data.columns.size() + f);
        const bool numeric = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int
                             || value.typeId() == QMetaType::LongLong;
        node.insert_or_assign(
            S(data.moreFields.at(f)),
            S(FormatValue(value, numeric ? ColumnFormat::Number : ColumnFormat::Text)));
    }
    // The number comes from the caller, which counts rows across groups, so numbering does not
    // restart in each group.
    node.insert_or_assign("row_number", std::to_string(number));
    node.insert_or_assign("cells", CellNodes(data, texts));
    return node;
}

mstch::map FooterNode(const TableData &data, const QList<int> &rows)
{
    // The sums reuse the footer texts, so sums.<field> and the cells always agree.
    const QStringList cells = FooterCells(data, rows);
    mstch::map sums;
    for (int c = 0; c < data.columns.size(); ++c) {
        // The first column holds the count, as in the grid.
        if (c > 0 && data.columns.at(c).summed)
            sums.insert_or_assign(S(data.columns.at(c).field), S(cells.at(c)));
    }
    return mstch::map{{"count", std::to_string(rows.size())},
                      {"count_text", S(CountText(rows.size()))},
                      {"sums", sums},
                      {"cells", CellNodes(data, cells)}};
}

mstch::map Context(const TableData &data, const ReportInfo &info, int maxRows)
{
    // A maxRows of 0 or less means no limit. The limit cuts only the rendered rows; the footers
    // still cover every row. Example: with 1000 rows and maxRows 100, 100 rows are rendered and
    // the footer count is 1000.
    const auto limit = maxRows > 0 ? qsizetype(maxRows) : data.rows.size();
    const bool hasPeriod = info.periodStart.isValid() && info.periodEnd.isValid();
    // The period appears only when both of its ends are valid, and otherwise its texts are empty.
    // column_span counts one more than the columns, for the row-number column that the default
    // template puts first.
    mstch::map root{
        {"title", S(data.title)},
        {"shop", S(info.shop)},
        {"operator", S(info.operatorName)},
        {"printed_at",
         S(info.printedAt.isValid() ? info.printedAt.toString(u"yyyy-MM-dd HH:mm:ss"_s)
                                    : QString())},
        {"has_period", hasPeriod},
        {"period_start", S(hasPeriod ? info.periodStart.toString(u"yyyy-MM-dd"_s) : QString())},
        {"period_end", S(hasPeriod ? info.periodEnd.toString(u"yyyy-MM-dd"_s) : QString())},
        {"column_count", std::to_string(data.columns.size())},
        {"column_span", std::to_string(data.columns.size() + 1)},
        {"has_picture", !data.picture.isEmpty()},
        // A data URL, for <img src="{{{picture}}}">.
        {"picture",
         data.picture.isEmpty() ? std::string()
                                : "data:image/png;base64," + data.picture.toBase64().toStdString()},
    };

    mstch::array columns;
    for (const ColumnSpec &col : data.columns) {
        columns.push_back(mstch::map{{"caption", S(col.caption)},
                                     {"field", S(col.field)},
                                     {"align", S(Align(col.format))},
                                     {"numeric", IsNumeric(col.format)},
                                     {"summed", col.summed}});
    }
    root.insert_or_assign("columns", columns);

    mstch::array rows;
    mstch::array groups;
    QList<int> all;
    all.reserve(data.rows.size());
    int shown = 0;
    // Each row goes into its group and into the flat rows, so a template can use either. Once the
    // limit is reached, later groups are left out entirely, but their rows still join `all` for
    // the grand footer.
    if (IsGrouped(data)) {
        const QString caption = data.columns.at(data.groupColumn).caption;
        for (const RowGroup &g : GroupRows(data)) {
            all.append(g.rows);
            if (shown >= limit)
                continue;
            mstch::array groupRows;
            for (int r : g.rows) {
                if (shown >= limit)
                    break;
                mstch::map row = RowNode(data, r, ++shown);
                groupRows.push_back(row);
                rows.push_back(std::move(row));
            }
            // A group cut short by the limit still gets a footer over all of its rows.
            groups.push_back(mstch::map{{"caption", S(caption)},
                                        {"value", S(g.value)},
                                        {"heading", S(GroupHeading(data, g))},
                                        {"rows", std::move(groupRows)},
                                        {"footer", FooterNode(data, g.rows)}});
        }
        root.insert_or_assign("group_caption", S(caption));
    } else {
        for (int r = 0; r < data.rows.size(); ++r) {
            all.append(r);
            if (shown < limit)
                rows.push_back(RowNode(data, r, ++shown));
        }
        root.insert_or_assign("group_caption", std::string());
    }
    root.insert_or_assign("grouped", IsGrouped(data));
    root.insert_or_assign("rows", std::move(rows));
    root.insert_or_assign("groups", std::move(groups));
    root.insert_or_assign("footer", FooterNode(data, all));
    return root;
}

QString ErrorPage(const QString &error)
{
    // The error text reaches the page escaped through NoticeBlock.
    return u"<html><head><meta charset=\"utf-8\"></head><body>"_s
           + NoticeBlock(u"报表模板有误，无法生成报表"_s, {error}, true) + u"</body></html>"_s;
}

QString SafeName(QString name)
{
    // Slashes become underscores, so a name cannot add folders to the template's path.
    for (const QChar bad : u"/\\"_s)
        name.replace(bad, u'_');
    return name;
}

} // namespace

RenderedReport RenderReport(const QString &templateText,
                            const TableData &data,
                            const ReportInfo &info,
                            int maxRows)
{
    RenderedReport result;
    // The check comes first because mstch accepts broken templates and drops whatever follows a
    // fault. Rendering runs only when the check found no error, and the warnings are returned in
    // both cases.
    const Check check = CheckTemplate(templateText, ContextNames(data));
    result.warnings = check.warnings;
    if (!check.error.isEmpty()) {
        result.error = check.error;
        result.html = ErrorPage(check.error);
        return result;
    }
    // An exception thrown during rendering leads to the same error page as a failed check.
    try {
        result.html =
            QString::fromStdString(mstch::render(S(templateText), Context(data, info, maxRows)));
    } catch (const std::exception &e) {
        result.error = QString::fromUtf8(e.what());
        result.html = ErrorPage(result.error);
    }
    return result;
}

QString DefaultTemplate(const TableData &data)
{
    QString head;
    QString row;
    QString footer;
    for (int c = 0; c < data.columns.size(); ++c) {
        const ColumnSpec &col = data.columns.at(c);
        const QString align = Align(col.format);
        // Left is the default alignment, so left-aligned cells get no attribute.
        const QString cellOpen =
            align == u"left"_s ? u"<td>"_s : u"<td align=\""_s + align + u"\">"_s;
        head += u"<th>"_s + col.caption.toHtmlEscaped() + u"</th>"_s;
        row += cellOpen + u"{{"_s + col.field + u"}}</td>"_s;
        // The footer follows the grid: the count text under the first column, the sums under the
        // other summed columns, and an empty cell under every other column.
        if (c == 0)
            footer += u"<td>{{count_text}}</td>"_s;
        else if (col.summed)
            footer += cellOpen + u"{{sums."_s + col.field + u"}}</td>"_s;
        else
            footer += u"<td></td>"_s;
    }
    // Each row line starts with the row-number cell that sits under the header's number column.
    const QString rowLine = u"<tr><td align=\"center\">{{row_number}}</td>"_s + row + u"</tr>"_s;

    QString body;
    if (IsGrouped(data)) {
        // A group prints a heading that spans the columns and the number column, then its rows,
        // then a subtotal line with an empty cell under the number column. The total line is added
        // after the body in both layouts.
        body = u"{{#groups}}\n"
               "<tr class=\"group\"><td colspan=\"{{column_span}}\">{{heading}}</td></tr>\n"
               "{{#rows}}\n"_s
               + rowLine
               + u"\n{{/rows}}\n"
                 "{{#footer}}\n"
                 "<tr class=\"subtotal\"><td></td>"_s
               + footer
               + u"</tr>\n"
                 "{{/footer}}\n"
                 "{{/groups}}\n"_s;
    } else {
        body = u"{{#rows}}\n"_s + rowLine + u"\n{{/rows}}\n"_s;
    }
    body += u"{{#footer}}\n<tr class=\"total\"><td align=\"center\">合计</td>"_s + footer
            + u"</tr>\n{{/footer}}\n"_s;

    return u"<!DOCTYPE html>\n"
           "<html>\n"
           "<head>\n"
           "<meta charset=\"utf-8\">\n"
           "<title>{{title}}</title>\n"
           "<style>\n"
           "body { font-family: \"Noto Sans CJK SC\"; font-size: 9pt; color: #000000; }\n"
           "h1 { font-size: 16pt; text-align: center; margin-bottom: 0; }\n"
           "p.shop { font-size: 10pt; text-align: center; margin-top: 2pt; }\n"
           "table.grid { border-collapse: collapse; }\n"
           "table.grid th { background-color: #e6e6e6; border: 1px solid #808080; }\n"
           "table.grid td { border: 1px solid #808080; }\n"
           "tr.group td { background-color: #f2f2f2; font-weight: bold; }\n"
           "tr.subtotal td { font-style: italic; }\n"
           "tr.total td { background-color: #f7f7f7; font-weight: bold; }\n"
           "</style>\n"
           "</head>\n"
           "<body>\n"
           "<h1>{{title}}</h1>\n"
           "<p class=\"shop\">{{shop}}</p>\n"
           "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">\n"
           "<tr><td>{{#has_period}}起止时间：{{period_start}} 至 {{period_end}}{{/has_period}}</td>"
           "<td align=\"right\">操作员：{{operator}}　打印时间：{{printed_at}}</td></tr>\n"
           "</table>\n"
           "{{#has_picture}}<p align=\"center\"><img src=\"{{{picture}}}\" width=\"560\"></p>"
           "{{/has_picture}}\n"
           "<table class=\"grid\" width=\"100%\" cellspacing=\"0\" cellpadding=\"3\">\n"
           "<thead>\n"
           "<tr><th width=\"36\">序号</th>"_s
           + head
           + u"</tr>\n"
             "</thead>\n"
             "<tbody>\n"_s
           + body
           + u"</tbody>\n"
             "</table>\n"
             "</body>\n"
             "</html>\n"_s;
}

QString TemplatePath(const QString &name)
{
    return AppPaths::file(u"prints/"_s + SafeName(name) + u".html"_s);
}

QString LoadTemplate(const QString &name, const TableData &data)
{
    QFile file(TemplatePath(name));
    // When the file is missing or cannot be opened, the default template built from the table's
    // columns is used.
    if (file.open(QIODevice::ReadOnly))
        return QString::fromUtf8(file.readAll());
    return DefaultTemplate(data);
}

void SaveTemplate(const QString &name, const QString &text)
{
    const QString path = TemplatePath(name);
    const QString folder = QFileInfo(path).absolutePath();
    // Failing to create the folder or to open, write or commit the file becomes a UserError that
    // carries the path or the reason.
    if (!QDir().mkpath(folder))
        throw UserError(
            u"保存模板失败：无法创建文件夹“%1”"_s.arg(QDir::toNativeSeparators(folder)));
    AtomicFile file(path);
    if (!file.open()) {
        throw UserError(u"保存模板失败：无法写入“%1”（%2）"_s.arg(QDir::toNativeSeparators(path),
                                                                  file.errorString()));
    }
    // The text is stored as UTF-8, which is how LoadTemplate reads it back.
    file.device().write(text.toUtf8());
    if (!file.commit())
        throw UserError(u"保存模板失败：%1"_s.arg(file.errorString()));
}

QString NoticeBlock(const QString &heading, const QStringList &lines, bool severe)
{
    // `severe` selects the first pair of colours for the border and the background, and otherwise
    // the second pair.
    const QString border = severe ? u"#c62828"_s : u"#e08a00"_s;
    const QString background = severe ? u"#fdecea"_s : u"#fff6e0"_s;
    QString body;
    // Each line is HTML-escaped and starts on a new line below the heading.
    for (const QString &line : lines)
        body += u"<br>"_s + line.toHtmlEscaped();
    return u"<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"6\" "
           "style=\"border-style: solid; border-color: "_s
           + border + u"; background-color: "_s + background
           + u"; margin-bottom: 8px;\"><tr><td><b style=\"color: "_s + border + u";\">"_s
           + heading.toHtmlEscaped() + u"</b>"_s + body + u"</td></tr></table>"_s;
}

QString WithNotice(const QString &html, const QString &block)
{
    static const QRegularExpression body(u"<body[^>]*>"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    // The block goes right after the first opening body tag, attributes included; without a body
    // tag it is placed before the whole text.
    const QRegularExpressionMatch m = body.match(html);
    if (!m.hasMatch())
        return block + html;
    QString out = html;
    out.insert(m.capturedEnd(), block);
    return out;
}

} // namespace mv
