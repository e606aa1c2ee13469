#include "core/reports/export.h"

#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "core/data/safefile.h"
#include "core/reports/packagecheck.h"
#include "core/reports/xlsxlib.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Excel's sheet limit, header row included.
constexpr qsizetype kMaxSheetRows = 1048576;
constexpr qsizetype kMaxCellText = 32767;

[[noreturn]] void Fail(const QString &reason)
{
    throw UserError(u"导出失败："_s + reason);
}

QString SaveError(const AtomicFile &file, const QString &path)
{
    if (file.diskFull())
        return u"写入“%1”时出错，磁盘可能已满（%2）"_s.arg(QDir::toNativeSeparators(path),
                                                           file.errorString());
    return file.errorString();
}

QString ShortWriteError(const QString &path)
{
    return u"写入“%1”时出错，磁盘可能已满"_s.arg(QDir::toNativeSeparators(path));
}

QString FormatName(ColumnFormat format)
{
    switch (format) {
    case ColumnFormat::Text:
        return u"text"_s;
    case ColumnFormat::Integer:
        return u"integer"_s;
    case ColumnFormat::Money:
        return u"money"_s;
    case ColumnFormat::Number:
        return u"number"_s;
    case ColumnFormat::Date:
        return u"date"_s;
    case ColumnFormat::DateTime:
        return u"datetime"_s;
    case ColumnFormat::Flag:
        return u"flag"_s;
    case ColumnFormat::Percent:
        return u"percent"_s;
    }
    return u"text"_s;
}

QString Cell(const TableData &data, int row, int column)
{
    return FormatValue(data.rows.at(row).value(column), data.columns.at(column).format);
}

QList<int> AllRows(const TableData &data)
{
    QList<int> rows(data.rows.size());
    for (int r = 0; r < rows.size(); ++r)
        rows[r] = r;
    return rows;
}

bool Grouped(const TableStream &stream)
{
    return stream.groupColumn >= 0 && stream.groupColumn < stream.columns.size();
}

// A footer line in the making: the count and the sums of the summed columns, added up row by row
// as FooterCells() adds them.
class Tally
{
public:
    explicit Tally(const QList<ColumnSpec> &columns)
        : m_columns(columns)
        , m_sums(columns.size(), 0.0)
    {}
    // `row` holds a value for every column.
    void add(const QVariantList &row)
    {
        ++m_count;
        for (int c = 1; c < m_columns.size(); ++c)
            if (m_columns.at(c).summed)
                m_sums[c] += row.at(c).toDouble();
    }
    qsizetype count() const
    {
        return m_count;
    }
    void reset()
    {
        m_sums.fill(0.0);
        m_count = 0;
    }
    QStringList cells() const
    {
        QStringList out(m_columns.size());
        for (int c = 1; c < m_columns.size(); ++c)
            if (m_columns.at(c).summed)
                out[c] = FormatSum(m_sums.at(c), m_columns.at(c).format);
        if (!out.isEmpty())
            out[0] = CountText(m_count);
        return out;
    }

private:
    const QList<ColumnSpec> &m_columns;
    QList<double> m_sums;
    qsizetype m_count = 0;
};

// What each format does with the lines of the grid, in the order the grid shows them.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void begin() = 0;
    // A group starts: its heading as the grid shows it, the value as shown, and its row count.
    virtual void heading(const QString &heading, const QString &value, qsizetype rows) = 0;
    // A data row: one value per column, each shown in its column's format.
    virtual void row(const QVariantList &values) = 0;
    virtual void groupFooter(const QStringList &cells, qsizetype count) = 0;
    virtual void footer(const QStringList &cells, qsizetype count) = 0;
};

struct Cancelled
{};

// Reads the stream once and tells the sink every line; throws Cancelled when progress says so.
// Returns the rows read.
qsizetype Drive(const TableStream &stream, Sink &sink)
{
    constexpr qsizetype kProgressEvery = 4096;
    const qsizetype columns = stream.columns.size();
    const bool grouped = Grouped(stream);
    const QString groupCaption =
        grouped ? stream.columns.at(stream.groupColumn).caption : QString();
    const ColumnFormat groupFormat =
        grouped ? stream.columns.at(stream.groupColumn).format : ColumnFormat::Text;
    Tally all(stream.columns);
    Tally group(stream.columns);
    bool inGroup = false;
    QString groupText;
    QVariantList values;
    sink.begin();
    while (stream.next(values)) {
        if (values.size() < columns)
            values.resize(columns);
        if (grouped) {
            QString text = FormatValue(values.at(stream.groupColumn), groupFormat);
            if (!inGroup || text != groupText) {
                if (inGroup)
                    sink.groupFooter(group.cells(), group.count());
                group.reset();
                inGroup = true;
                groupText = std::move(text);
                const qsizetype rows =
                    stream.groupCount ? stream.groupCount(values.at(stream.groupColumn)) : 0;
                sink.heading(groupCaption + u": "_s + groupText, groupText, rows);
            }
            group.add(values);
        }
        all.add(values);
        sink.row(values);
        if (stream.progress && all.count() % kProgressEvery == 0 && !stream.progress(all.count()))
            throw Cancelled{};
    }
    if (inGroup)
        sink.groupFooter(group.cells(), group.count());
    sink.footer(all.cells(), all.count());
    return all.count();
}

// The last word of the progress before the finished file takes the chosen name: "取消" pressed
// while the file was being finished (the packing of a workbook takes a while) still holds.
bool Proceed(const TableStream &stream, qsizetype rows)
{
    return !stream.progress || stream.progress(rows);
}

// ---- escaping --------------------------------------------------------------------------------

// What a format does with the characters of a shown value: a text line turns tab and line breaks
// into spaces; a web page writes the markup characters as references; XML does too and leaves
// out the characters it cannot hold (control characters other than tab and line breaks, U+FFFE
// and U+FFFF), and in an attribute it writes tab and line breaks as references.
enum class Markup { Line, Html, XmlText, XmlAttribute };

struct SpecialBytes
{
    bool at[256] = {};
};

constexpr SpecialBytes SpecialsOf(Markup markup)
{
    SpecialBytes s;
    if (markup == Markup::Line) {
        s.at[u'\t'] = s.at[u'\n'] = s.at[u'\r'] = true;
        return s;
    }
    s.at[u'<'] = s.at[u'>'] = s.at[u'&'] = s.at[u'"'] = true;
    if (markup == Markup::Html)
        return s;
    for (int c = 0; c < 0x20; ++c)
        s.at[c] = markup == Markup::XmlAttribute || (c != u'\t' && c != u'\n' && c != u'\r');
    s.at[0xEF] = true; // the first byte of U+FFFE and U+FFFF
    return s;
}

constexpr SpecialBytes kSpecials[] = {SpecialsOf(Markup::Line),
                                      SpecialsOf(Markup::Html),
                                      SpecialsOf(Markup::XmlText),
                                      SpecialsOf(Markup::XmlAttribute)};

// Writes the UTF-8 text from `from` to the end of `out` as `markup` wants it. Most texts hold
// nothing special and are only looked at.
void Escape(QByteArray &out, qsizetype from, Markup markup)
{
    const SpecialBytes &special = kSpecials[int(markup)];
    const auto *bytes = reinterpret_cast<const uchar *>(out.constData());
    qsizetype first = from;
    while (first < out.size() && !special.at[bytes[first]])
        ++first;
    if (first == out.size())
        return;
    const QByteArray text = out.mid(first);
    out.truncate(first);
    const bool xml = markup == Markup::XmlText || markup == Markup::XmlAttribute;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar c = uchar(text.at(i));
        if (!special.at[c]) {
            out.append(char(c));
            continue;
        }
        switch (c) {
        case u'<':
            out.append("&lt;");
            break;
        case u'>':
            out.append("&gt;");
            break;
        case u'&':
            out.append("&amp;");
            break;
        case u'"':
            out.append("&quot;");
            break;
        case u'\t':
        case u'\n':
        case u'\r':
            if (markup == Markup::Line)
                out.append(' ');
            else
                out.append("&#" + QByteArray::number(c) + ';');
            break;
        case 0xEF:
            if (i + 2 < text.size() && uchar(text.at(i + 1)) == 0xBF
                && (uchar(text.at(i + 2)) == 0xBE || uchar(text.at(i + 2)) == 0xBF))
                i += 2; // U+FFFE or U+FFFF: left out
            else
                out.append(char(c));
            break;
        default:
            if (!xml)
                out.append(char(c)); // a control character XML cannot hold is left out
            break;
        }
    }
}

// Whether the text a format shows may hold a character that Escape() rewrites: numbers, flags
// and percentages never do.
bool MayNeedEscape(ColumnFormat format)
{
    return format == ColumnFormat::Text || format == ColumnFormat::Date
           || format == ColumnFormat::DateTime;
}

// ---- text, web page and XML ------------------------------------------------------------------

// Lines collected as UTF-8 and handed to the device in large slices (the safe file writes
// straight to its descriptor). A short write of the device (a full disk) is remembered: the
// export then fails.
class ByteSink : public Sink
{
public:
    ByteSink(const TableStream &stream, QIODevice &device)
        : m_stream(stream)
        , m_device(device)
    {
        m_out.reserve(kSlice + kSlice / 4);
        for (const ColumnSpec &col : stream.columns)
            m_formats << col.format;
    }
    // Hands over the rest; false when any write fell short.
    bool finish()
    {
        flush();
        return m_ok;
    }

protected:
    // A value of column `c` as shown, written for `markup`.
    void value(const QVariant &v, qsizetype c, Markup markup)
    {
        const qsizetype from = m_out.size();
        AppendFormatted(m_out, v, m_formats.at(c));
        if (MayNeedEscape(m_formats.at(c)))
            Escape(m_out, from, markup);
    }
    void text(const QString &s, Markup markup)
    {
        const qsizetype from = m_out.size();
        m_out.append(s.toUtf8());
        Escape(m_out, from, markup);
    }
    // After each line: a full slice goes to the device.
    void lineDone()
    {
        if (m_out.size() >= kSlice)
            flush();
    }

    const TableStream &m_stream;
    QList<ColumnFormat> m_formats;
    QByteArray m_out;

private:
    void flush()
    {
        if (m_ok && !m_out.isEmpty() && m_device.write(m_out) != m_out.size())
            m_ok = false;
        m_out.resize(0);
    }

    static constexpr qsizetype kSlice = 1024 * 1024;
    QIODevice &m_device;
    bool m_ok = true;
};

// One line of cells between tabs; a tab or line break inside a cell becomes a space.
class TextSink : public ByteSink
{
public:
    using ByteSink::ByteSink;
    void begin() override
    {
        QStringList captions;
        for (const ColumnSpec &col : m_stream.columns)
            captions << col.caption;
        line(captions);
    }
    void heading(const QString &heading, const QString &, qsizetype) override
    {
        line({heading});
    }
    void row(const QVariantList &values) override
    {
        for (qsizetype c = 0; c < m_formats.size(); ++c) {
            if (c > 0)
                m_out.append('\t');
            value(values.at(c), c, Markup::Line);
        }
        m_out.append('\n');
        lineDone();
    }
    void groupFooter(const QStringList &cells, qsizetype) override
    {
        line(cells);
    }
    void footer(const QStringList &cells, qsizetype) override
    {
        line(cells);
    }

private:
    void line(const QStringList &cells)
    {
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (c > 0)
                m_out.append('\t');
            text(cells.at(c), Markup::Line);
        }
        m_out.append('\n');
        lineDone();
    }
};

class HtmlSink : public ByteSink
{
public:
    using ByteSink::ByteSink;
    void begin() override
    {
        const QString title = m_stream.title.toHtmlEscaped();
        QString out =
            u"<!DOCTYPE html>\n"
            "<html lang=\"zh-CN\">\n"
            "<head>\n"
            "<meta charset=\"utf-8\">\n"
            "<title>"_s
            + title
            + u"</title>\n"
              "<style>\n"
              "body { font-family: \"Noto Sans CJK SC\", sans-serif; font-size: 14px; "
              "margin: 16px; }\n"
              "h1 { font-size: 20px; }\n"
              "table { border-collapse: collapse; }\n"
              "th, td { border: 1px solid #999; padding: 3px 8px; white-space: nowrap; }\n"
              "th { background: #e8e8e8; }\n"
              "td.num { text-align: right; }\n"
              "tr.group td { background: #f2f2f2; font-weight: bold; }\n"
              "tr.subtotal td, tfoot td { font-weight: bold; }\n"
              "</style>\n"
              "</head>\n"
              "<body>\n"
              "<h1>"_s
            + title + u"</h1>\n"_s;
        if (!m_stream.picture.isEmpty())
            out += u"<p><img src=\"data:image/png;base64,"_s
                   + QString::fromLatin1(m_stream.picture.toBase64()) + u"\" alt=\"图表\"></p>\n"_s;
        out += u"<table>\n<thead>\n<tr>"_s;
        for (const ColumnSpec &col : m_stream.columns)
            out += u"<th>"_s + col.caption.toHtmlEscaped() + u"</th>"_s;
        out += u"</tr>\n</thead>\n<tbody>\n"_s;
        m_out.append(out.toUtf8());
    }
    void heading(const QString &heading, const QString &, qsizetype) override
    {
        m_out.append("<tr class=\"group\"><td colspan=\"");
        m_out.append(QByteArray::number(qMax<qsizetype>(1, m_formats.size())));
        m_out.append("\">");
        text(heading, Markup::Html);
        m_out.append("</td></tr>\n");
        lineDone();
    }
    void row(const QVariantList &values) override
    {
        m_out.append("<tr>");
        for (qsizetype c = 0; c < m_formats.size(); ++c) {
            m_out.append(open(c));
            value(values.at(c), c, Markup::Html);
            m_out.append("</td>");
        }
        m_out.append("</tr>\n");
        lineDone();
    }
    void groupFooter(const QStringList &cells, qsizetype) override
    {
        m_out.append("<tr class=\"subtotal\">");
        cellsHtml(cells);
        m_out.append("</tr>\n");
        lineDone();
    }
    void footer(const QStringList &cells, qsizetype) override
    {
        m_out.append("</tbody>\n<tfoot>\n<tr>");
        cellsHtml(cells);
        m_out.append("</tr>\n</tfoot>\n</table>\n</body>\n</html>\n");
        lineDone();
    }

private:
    const char *open(qsizetype c) const
    {
        return c < m_formats.size() && IsNumeric(m_formats.at(c)) ? "<td class=\"num\">" : "<td>";
    }
    void cellsHtml(const QStringList &cells)
    {
        for (qsizetype c = 0; c < cells.size(); ++c) {
            m_out.append(open(c));
            text(cells.at(c), Markup::Html);
            m_out.append("</td>");
        }
    }
};

// The document as QXmlStreamWriter writes it with automatic formatting (two spaces a level),
// written here directly: the writer's per-call work and its many small writes cost more than the
// rest of the export. Every line starts with a line break and its indent; elements without
// content close themselves.
class XmlSink : public ByteSink
{
public:
    XmlSink(const TableStream &stream, QIODevice &device)
        : ByteSink(stream, device)
    {
        // The rows sit in the table, or in their group.
        const QByteArray indent(Grouped(stream) ? 6 : 4, ' ');
        for (const ColumnSpec &col : stream.columns) {
            QByteArray cell = '\n' + indent + "<cell field=\"";
            const qsizetype from = cell.size();
            cell.append(col.field.toUtf8());
            Escape(cell, from, Markup::XmlAttribute);
            cell.append("\">");
            m_cellOpen << cell;
        }
        m_rowIndent = Grouped(stream) ? 2 : 1;
    }
    void begin() override
    {
        m_out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        startTag(0, "table");
        attribute("title", m_stream.title);
        attribute("rows", QString::number(m_stream.count));
        m_out.append('>');
        startTag(1, "columns");
        if (m_stream.columns.isEmpty()) {
            m_out.append("/>");
        } else {
            m_out.append('>');
            for (const ColumnSpec &col : m_stream.columns) {
                startTag(2, "column");
                attribute("field", col.field);
                attribute("caption", col.caption);
                attribute("format", FormatName(col.format));
                if (col.summed)
                    attribute("summed", u"true"_s);
                m_out.append("/>");
            }
            endTag(1, "columns");
        }
        if (!m_stream.picture.isEmpty()) {
            startTag(1, "picture");
            m_out.append(" type=\"image/png\" encoding=\"base64\">");
            m_out.append(m_stream.picture.toBase64());
            m_out.append("</picture>");
        }
        lineDone();
    }
    void heading(const QString &, const QString &value, qsizetype rows) override
    {
        startTag(1, "group");
        attribute("caption", m_stream.columns.at(m_stream.groupColumn).caption);
        attribute("value", value);
        attribute("rows", QString::number(rows));
        m_out.append('>');
    }
    void row(const QVariantList &values) override
    {
        startTag(m_rowIndent, "row");
        if (m_formats.isEmpty()) {
            m_out.append("/>");
            return;
        }
        m_out.append('>');
        for (qsizetype c = 0; c < m_formats.size(); ++c) {
            m_out.append(m_cellOpen.at(c));
            const qsizetype from = m_out.size();
            value(values.at(c), c, Markup::XmlText);
            if (m_out.size() == from) {
                m_out.chop(1); // no text: <cell field="…"/>
                m_out.append("/>");
            } else {
                m_out.append("</cell>");
            }
        }
        endTag(m_rowIndent, "row");
        lineDone();
    }
    void groupFooter(const QStringList &cells, qsizetype count) override
    {
        writeFooter(2, cells, count);
        endTag(1, "group");
        lineDone();
    }
    void footer(const QStringList &cells, qsizetype count) override
    {
        writeFooter(1, cells, count);
        endTag(0, "table");
        m_out.append('\n');
        lineDone();
    }

private:
    void startTag(int level, const char *name)
    {
        newLine(level);
        m_out.append('<');
        m_out.append(name);
    }
    void endTag(int level, const char *name)
    {
        newLine(level);
        m_out.append("</");
        m_out.append(name);
        m_out.append('>');
    }
    void newLine(int level)
    {
        m_out.append('\n');
        m_out.append(QByteArray(2 * level, ' '));
    }
    void attribute(const char *name, const QString &value)
    {
        m_out.append(' ');
        m_out.append(name);
        m_out.append("=\"");
        text(value, Markup::XmlAttribute);
        m_out.append('"');
    }
    void writeFooter(int level, const QStringList &cells, qsizetype count)
    {
        startTag(level, "footer");
        attribute("count", QString::number(count));
        bool any = false;
        for (qsizetype c = 0; c < m_stream.columns.size(); ++c) {
            if (!m_stream.columns.at(c).summed)
                continue;
            if (!any)
                m_out.append('>');
            any = true;
            startTag(level + 1, "sum");
            attribute("field", m_stream.columns.at(c).field);
            m_out.append('>');
            text(cells.at(c), Markup::XmlText);
            m_out.append("</sum>");
        }
        if (any)
            endTag(level, "footer");
        else
            m_out.append("/>");
    }

    QList<QByteArray> m_cellOpen; // "\n      <cell field=\"…\">" of each column
    int m_rowIndent = 1;
};

// ---- Excel -----------------------------------------------------------------------------------

// Column width in Excel's character units: CJK characters take two.
double DisplayWidth(const QString &text)
{
    double w = 0;
    for (const QChar ch : text)
        w += ch.unicode() >= 0x2E80 ? 2 : 1;
    return w;
}

QString SheetName(const QString &title)
{
    QString name = title;
    for (const QChar bad : u"[]:*?/\\"_s)
        name.replace(bad, u'_');
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    name.truncate(31);
    return name.isEmpty() ? u"Sheet1"_s : name;
}

// Rows go out one by one in the library's constant-memory mode: each row is written to its
// temporary file as soon as the next begins, so the workbook never lives in memory.
class XlsxSink : public Sink
{
public:
    XlsxSink(const TableStream &stream, const QString &file)
        : m_x(Library())
        , m_stream(stream)
        , m_widths(stream.columns.size(), 0.0)
    {
        lxw_workbook_options options = {LXW_TRUE, nullptr, LXW_FALSE};
        m_book = m_x.workbookNew(QFile::encodeName(file).constData(), &options);
        if (!m_book)
            Fail(u"无法创建Excel工作簿"_s);
    }
    ~XlsxSink() override
    {
        // Only reached without close() when writing threw: nothing more is written.
        if (m_book)
            m_x.workbookFree(m_book);
    }
    XlsxSink(const XlsxSink &) = delete;
    XlsxSink &operator=(const XlsxSink &) = delete;

    void begin() override
    {
        const QByteArray sheetName = SheetName(m_stream.title).toUtf8();
        m_sheet = m_x.addWorksheet(m_book, sheetName.constData());
        if (!m_sheet)
            Fail(u"无法创建Excel工作表"_s);
        makeFormats();
        for (int c = 0; c < m_stream.columns.size(); ++c) {
            text(0, c, m_stream.columns.at(c).caption, m_header);
            m_widths[c] = DisplayWidth(m_stream.columns.at(c).caption);
        }
        m_x.freezePanes(m_sheet, 1, 0);
        if (!m_stream.picture.isEmpty()) {
            // Right of the table, one empty column between.
            const lxw_col_t column = lxw_col_t(m_stream.columns.size() + 1);
            if (m_x.insertImageBuffer(
                    m_sheet,
                    0,
                    column,
                    reinterpret_cast<const unsigned char *>(m_stream.picture.constData()),
                    size_t(m_stream.picture.size()))
                != LXW_NO_ERROR)
                Fail(u"无法把图表写入Excel工作簿"_s);
        }
    }
    void heading(const QString &heading, const QString &, qsizetype) override
    {
        const QByteArray bytes = Utf8(heading);
        const int columns = int(m_stream.columns.size());
        if (columns > 1)
            m_x.mergeRange(
                m_sheet, m_row, 0, m_row, lxw_col_t(columns - 1), bytes.constData(), m_group);
        else
            m_x.writeString(m_sheet, m_row, 0, bytes.constData(), m_group);
        ++m_row;
    }
    // Numbers as shown (the display text's number), other values as their text.
    void row(const QVariantList &values) override
    {
        // A sample of the rows is enough to size the columns.
        const bool sample = m_sampled < 2000;
        for (int c = 0; c < m_stream.columns.size(); ++c) {
            const QVariant &v = values.at(c);
            const ColumnFormat format = m_stream.columns.at(c).format;
            if (sample)
                m_widths[c] = qMax(m_widths.at(c), DisplayWidth(FormatValue(v, format)));
            if (const std::optional<double> number = ShownNumber(v, format)) {
                m_x.writeNumber(m_sheet, m_row, lxw_col_t(c), *number, numberFormat(c, false));
                continue;
            }
            m_cell.resize(0);
            AppendFormatted(m_cell, v, format);
            if (m_cell.isEmpty())
                continue;
            if (m_cell.size() > kMaxCellText) // may be over the limit in characters too
                m_cell = Utf8(FormatValue(v, format));
            m_x.writeString(m_sheet, m_row, lxw_col_t(c), m_cell.constData(), nullptr);
        }
        ++m_sampled;
        ++m_row;
    }
    void groupFooter(const QStringList &cells, qsizetype) override
    {
        footerLine(m_row++, cells);
    }
    void footer(const QStringList &cells, qsizetype) override
    {
        footerLine(m_row, cells);
        for (int c = 0; c < m_stream.columns.size(); ++c)
            m_x.setColumn(m_sheet,
                          lxw_col_t(c),
                          lxw_col_t(c),
                          qBound(6.0, m_widths.at(c) + 2, 60.0),
                          nullptr);
    }

    void close()
    {
        const lxw_error err = m_x.close(m_book);
        m_book = nullptr;
        if (err != LXW_NO_ERROR)
            Fail(u"无法生成Excel文件（%1）"_s.arg(QString::fromUtf8(m_x.strerror(err))));
    }

private:
    static const XlsxLib &Library()
    {
        const XlsxLib *x = Xlsx();
        if (!x)
            Fail(u"无法导出Excel文件：本机没有安装Excel导出库（libxlsxwriter）"_s);
        return *x;
    }
    static QByteArray Utf8(const QString &s)
    {
        return s.left(kMaxCellText).toUtf8();
    }

    void makeFormats()
    {
        m_header = m_x.addFormat(m_book);
        m_x.setBold(m_header);
        m_x.setBgColor(m_header, 0xE8E8E8);
        m_x.setBorder(m_header, LXW_BORDER_THIN);
        m_x.setAlign(m_header, LXW_ALIGN_CENTER);

        m_group = m_x.addFormat(m_book);
        m_x.setBold(m_group);
        m_x.setBgColor(m_group, 0xF2F2F2);

        for (int bold = 0; bold < 2; ++bold) {
            m_text[bold] = m_x.addFormat(m_book);
            m_money[bold] = m_x.addFormat(m_book);
            m_x.setNumFormat(m_money[bold], "0.00");
            m_integer[bold] = m_x.addFormat(m_book);
            m_x.setNumFormat(m_integer[bold], "0");
            m_number[bold] = m_x.addFormat(m_book);
            if (bold) {
                for (lxw_format *f : {m_text[1], m_money[1], m_integer[1], m_number[1]}) {
                    m_x.setBold(f);
                    m_x.setTop(f, LXW_BORDER_THIN);
                }
            }
        }
    }

    lxw_format *numberFormat(int column, bool bold) const
    {
        const ColumnFormat format = m_stream.columns.at(column).format;
        return format == ColumnFormat::Money     ? m_money[bold]
               : format == ColumnFormat::Integer ? m_integer[bold]
                                                 : m_number[bold];
    }

    void text(lxw_row_t row, int column, const QString &s, lxw_format *format)
    {
        if (s.isEmpty() && !format)
            return;
        m_x.writeString(m_sheet, row, lxw_col_t(column), Utf8(s).constData(), format);
    }

    // A footer's sum as shown: the display text read back, so the workbook holds what the grid
    // showed.
    void value(lxw_row_t row, int column, const QString &shown, bool bold)
    {
        const ColumnFormat format = m_stream.columns.at(column).format;
        if (IsNumeric(format) && !shown.isEmpty()) {
            bool ok = false;
            const double number = shown.toDouble(&ok);
            if (ok) {
                m_x.writeNumber(
                    m_sheet, row, lxw_col_t(column), number, numberFormat(column, bold));
                return;
            }
        }
        text(row, column, shown, bold ? m_text[1] : nullptr);
    }

    void footerLine(lxw_row_t row, const QStringList &cells)
    {
        for (int c = 0; c < cells.size(); ++c) {
            if (m_stream.columns.at(c).summed)
                value(row, c, cells.at(c), true);
            else
                text(row, c, cells.at(c), m_text[1]);
        }
    }

    const XlsxLib &m_x;
    const TableStream &m_stream;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_header = nullptr;
    lxw_format *m_group = nullptr;
    lxw_format *m_text[2] = {};
    lxw_format *m_money[2] = {};
    lxw_format *m_integer[2] = {};
    lxw_format *m_number[2] = {};
    QList<double> m_widths;
    QByteArray m_cell; // the UTF-8 of a text cell, reused row after row
    qsizetype m_sampled = 0;
    lxw_row_t m_row = 1;
};

bool XlsxExport(const TableStream &stream, const QString &path)
{
    const qsizetype groups = Grouped(stream) ? stream.groups * 2 : 0;
    if (stream.count + groups + 2 > kMaxSheetRows)
        Fail(u"行数超过Excel工作表的上限（%1行），请缩小查询范围或导出为其他格式"_s.arg(
            kMaxSheetRows));

    // The library writes the workbook to a file it opens by name when closed: the safe file's
    // temporary file beside the target, which is checked and then takes the chosen name.
    AtomicFile file(path);
    if (!file.open())
        Fail(SaveError(file, path));
    qsizetype rows = 0;
    {
        XlsxSink sink(stream, file.temporaryPath());
        try {
            rows = Drive(stream, sink);
        } catch (const Cancelled &) {
            return false;
        }
        sink.close();
    }
    // The library does not notice when its own temporary files cannot be written (a full
    // temporary folder) and then packs cut-off parts without a word.
    if (!PackageComplete(file.temporaryPath()))
        Fail(u"生成的Excel文件不完整，临时文件夹所在的磁盘可能已满"_s);
    if (!Proceed(stream, rows))
        return false;
    if (!file.commit())
        Fail(SaveError(file, path));
    return true;
}

// Text, web page and XML go straight into the safely replaced file.
template <typename SinkType> bool StreamSaved(const TableStream &stream, const QString &path)
{
    AtomicFile file(path);
    if (!file.open())
        Fail(SaveError(file, path));
    SinkType sink(stream, file.device());
    qsizetype rows = 0;
    try {
        rows = Drive(stream, sink);
    } catch (const Cancelled &) {
        return false;
    }
    if (!sink.finish())
        Fail(ShortWriteError(path));
    if (!Proceed(stream, rows))
        return false;
    if (!file.commit())
        Fail(SaveError(file, path));
    return true;
}

} // namespace

std::optional<ExportFormat> ExportFormatForPath(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == u"XLS"_s || ext == u"XLSX"_s)
        return ExportFormat::Xlsx;
    if (ext == u"XML"_s)
        return ExportFormat::Xml;
    if (ext == u"TXT"_s)
        return ExportFormat::Text;
    if (ext == u"HTML"_s || ext == u"HTM"_s)
        return ExportFormat::Html;
    return std::nullopt;
}

bool ExportStream(const TableStream &stream, const QString &path, ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xlsx:
        return XlsxExport(stream, path);
    case ExportFormat::Xml:
        return StreamSaved<XmlSink>(stream, path);
    case ExportFormat::Text:
        return StreamSaved<TextSink>(stream, path);
    case ExportFormat::Html:
        return StreamSaved<HtmlSink>(stream, path);
    }
    return false;
}

TableStream StreamOf(const TableData &data)
{
    TableStream stream;
    stream.title = data.title;
    stream.columns = data.columns;
    stream.groupColumn = data.groupColumn;
    stream.count = data.rows.size();
    stream.picture = data.picture;
    // Rows in the grid's order: group by group (each group's rows in their order).
    auto order = std::make_shared<QList<int>>();
    if (Grouped(stream)) {
        const QList<RowGroup> groups = GroupRows(data);
        stream.groups = groups.size();
        auto counts = std::make_shared<QHash<QString, qsizetype>>();
        for (const RowGroup &g : groups) {
            order->append(g.rows);
            counts->insert(g.value, g.rows.size());
        }
        const ColumnFormat format = data.columns.at(data.groupColumn).format;
        stream.groupCount = [counts, format](const QVariant &value) {
            return counts->value(FormatValue(value, format));
        };
    } else {
        *order = AllRows(data);
    }
    auto at = std::make_shared<qsizetype>(0);
    stream.next = [&data, order, at](QVariantList &row) {
        if (*at >= order->size())
            return false;
        row = data.rows.at(order->at((*at)++));
        return true;
    };
    return stream;
}

void ExportTable(const TableData &data, const QString &path, ExportFormat format)
{
    ExportStream(StreamOf(data), path, format);
}

QList<RowGroup> GroupRows(const TableData &data)
{
    QList<RowGroup> groups;
    if (data.groupColumn < 0 || data.groupColumn >= data.columns.size())
        return groups;
    QHash<QString, qsizetype> index;
    for (int r = 0; r < data.rows.size(); ++r) {
        const QString value = Cell(data, r, data.groupColumn);
        auto it = index.constFind(value);
        if (it == index.constEnd()) {
            it = index.insert(value, groups.size());
            groups.append({value, {}});
        }
        groups[*it].rows.append(r);
    }
    return groups;
}

QString GroupHeading(const TableData &data, const RowGroup &group)
{
    const QString caption = data.groupColumn >= 0 && data.groupColumn < data.columns.size()
                                ? data.columns.at(data.groupColumn).caption
                                : QString();
    return caption + u": "_s + group.value;
}

QString CountText(qsizetype count)
{
    return u"记录:"_s + QString::number(count);
}

QStringList FooterCells(const TableData &data, const QList<int> &rows)
{
    QStringList cells(data.columns.size());
    for (int c = 1; c < data.columns.size(); ++c) {
        if (!data.columns.at(c).summed)
            continue;
        double sum = 0;
        for (int r : rows)
            sum += data.rows.at(r).value(c).toDouble();
        cells[c] = FormatSum(sum, data.columns.at(c).format);
    }
    if (!cells.isEmpty())
        cells[0] = CountText(rows.size());
    return cells;
}

QStringList FooterCells(const TableData &data)
{
    return FooterCells(data, AllRows(data));
}

} // namespace mv
