#include "core/reports/export.h"

#include <memory>
#include <xlsxwriter.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include "core/data/safefile.h"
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

// Writes through a temporary file beside the target that replaces it only once complete, so a
// failure never leaves a half-written file under the chosen name. `write` tells whether all of
// its data went out: a full disk may take part of a write without reporting an error.
template <typename Write> void WriteSaved(const QString &path, Write &&write)
{
    AtomicFile file(path);
    if (!file.open())
        Fail(SaveError(file, path));
    if (!write(file.device())) {
        file.cancel();
        Fail(ShortWriteError(path));
    }
    if (!file.commit())
        Fail(SaveError(file, path));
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
    void add(const QVariantList &row)
    {
        ++m_count;
        for (int c = 1; c < m_columns.size(); ++c)
            if (m_columns.at(c).summed)
                m_sums[c] += row.value(c).toDouble();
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
    // A data row: the raw values and their texts as shown.
    virtual void row(const QVariantList &values, const QStringList &cells) = 0;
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
    const bool grouped = Grouped(stream);
    const QString groupCaption =
        grouped ? stream.columns.at(stream.groupColumn).caption : QString();
    Tally all(stream.columns);
    Tally group(stream.columns);
    bool inGroup = false;
    QString groupText;
    QVariantList values;
    QStringList cells;
    sink.begin();
    while (stream.next(values)) {
        cells.resize(stream.columns.size());
        for (int c = 0; c < stream.columns.size(); ++c)
            cells[c] = FormatValue(values.value(c), stream.columns.at(c).format);
        if (grouped && (!inGroup || cells.at(stream.groupColumn) != groupText)) {
            if (inGroup)
                sink.groupFooter(group.cells(), group.count());
            group.reset();
            inGroup = true;
            groupText = cells.at(stream.groupColumn);
            const qsizetype rows =
                stream.groupCount ? stream.groupCount(values.value(stream.groupColumn)) : 0;
            sink.heading(groupCaption + u": "_s + groupText, groupText, rows);
        }
        if (grouped)
            group.add(values);
        all.add(values);
        sink.row(values, cells);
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

// Collects the many small writes of a line or an XML element and hands them to the target in
// large slices (the safe file writes straight to its descriptor). A short write of the target
// (a full disk) is remembered; every later write then fails.
class SliceWriter : public QIODevice
{
public:
    explicit SliceWriter(QIODevice &target)
        : m_target(target)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    // Hands over what is collected; false when any write of the target fell short.
    bool flushAll()
    {
        if (m_ok && !m_slice.isEmpty() && m_target.write(m_slice) != m_slice.size())
            m_ok = false;
        m_slice.clear();
        return m_ok;
    }

protected:
    qint64 readData(char *, qint64) override
    {
        return -1;
    }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (!m_ok)
            return -1;
        m_slice.append(data, size);
        if (m_slice.size() >= kSlice && !flushAll())
            return -1;
        return size;
    }

private:
    static constexpr qsizetype kSlice = 1024 * 1024;
    QIODevice &m_target;
    QByteArray m_slice;
    bool m_ok = true;
};

// A sink writing to a device; a short write (a full disk) is remembered and ends the export.
class DeviceSink : public Sink
{
public:
    explicit DeviceSink(QIODevice &device)
        : m_device(device)
    {}
    bool ok() const
    {
        return m_ok;
    }

protected:
    void put(const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        if (m_ok && m_device.write(bytes) != bytes.size())
            m_ok = false;
    }

private:
    QIODevice &m_device;
    bool m_ok = true;
};

// ---- text ------------------------------------------------------------------------------------

// One line of cells between tabs; a tab or line break inside a cell becomes a space. Written
// into one buffer: the line is built for every row of an export.
QString TextLine(const QStringList &cells)
{
    qsizetype size = cells.size();
    for (const QString &cell : cells)
        size += cell.size();
    QString line;
    line.reserve(size);
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c > 0)
            line += u'\t';
        const qsizetype start = line.size();
        line += cells.at(c);
        for (qsizetype i = start; i < line.size(); ++i) {
            const QChar ch = line.at(i);
            if (ch == u'\t' || ch == u'\r' || ch == u'\n')
                line[i] = u' ';
        }
    }
    line += u'\n';
    return line;
}

class TextSink : public DeviceSink
{
public:
    TextSink(const TableStream &stream, QIODevice &device)
        : DeviceSink(device)
        , m_stream(stream)
    {}
    void begin() override
    {
        QStringList captions;
        for (const ColumnSpec &col : m_stream.columns)
            captions << col.caption;
        put(TextLine(captions));
    }
    void heading(const QString &heading, const QString &, qsizetype) override
    {
        put(TextLine({heading}));
    }
    void row(const QVariantList &, const QStringList &cells) override
    {
        put(TextLine(cells));
    }
    void groupFooter(const QStringList &cells, qsizetype) override
    {
        put(TextLine(cells));
    }
    void footer(const QStringList &cells, qsizetype) override
    {
        put(TextLine(cells));
    }

private:
    const TableStream &m_stream;
};

// ---- HTML ------------------------------------------------------------------------------------

class HtmlSink : public DeviceSink
{
public:
    HtmlSink(const TableStream &stream, QIODevice &device)
        : DeviceSink(device)
        , m_stream(stream)
    {}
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
        put(out);
    }
    void heading(const QString &heading, const QString &, qsizetype) override
    {
        const QString span = QString::number(qMax<qsizetype>(1, m_stream.columns.size()));
        put(u"<tr class=\"group\"><td colspan=\""_s + span + u"\">"_s + heading.toHtmlEscaped()
            + u"</td></tr>\n"_s);
    }
    void row(const QVariantList &, const QStringList &cells) override
    {
        put(u"<tr>"_s + cellsHtml(cells) + u"</tr>\n"_s);
    }
    void groupFooter(const QStringList &cells, qsizetype) override
    {
        put(u"<tr class=\"subtotal\">"_s + cellsHtml(cells) + u"</tr>\n"_s);
    }
    void footer(const QStringList &cells, qsizetype) override
    {
        put(u"</tbody>\n<tfoot>\n<tr>"_s + cellsHtml(cells)
            + u"</tr>\n</tfoot>\n</table>\n</body>\n</html>\n"_s);
    }

private:
    QString cellsHtml(const QStringList &cells) const
    {
        QString out;
        for (int c = 0; c < cells.size(); ++c) {
            const bool numeric =
                c < m_stream.columns.size() && IsNumeric(m_stream.columns.at(c).format);
            out += (numeric ? u"<td class=\"num\">"_s : u"<td>"_s) + cells.at(c).toHtmlEscaped()
                   + u"</td>"_s;
        }
        return out;
    }

    const TableStream &m_stream;
};

// ---- XML -------------------------------------------------------------------------------------

class XmlSink : public Sink
{
public:
    XmlSink(const TableStream &stream, QIODevice &device)
        : m_stream(stream)
        , m_xml(&device)
    {
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
    }
    bool ok() const
    {
        return !m_xml.hasError();
    }
    void begin() override
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(u"table"_s);
        m_xml.writeAttribute(u"title"_s, m_stream.title);
        m_xml.writeAttribute(u"rows"_s, QString::number(m_stream.count));
        m_xml.writeStartElement(u"columns"_s);
        for (const ColumnSpec &col : m_stream.columns) {
            m_xml.writeEmptyElement(u"column"_s);
            m_xml.writeAttribute(u"field"_s, col.field);
            m_xml.writeAttribute(u"caption"_s, col.caption);
            m_xml.writeAttribute(u"format"_s, FormatName(col.format));
            if (col.summed)
                m_xml.writeAttribute(u"summed"_s, u"true"_s);
        }
        m_xml.writeEndElement();
        if (!m_stream.picture.isEmpty()) {
            m_xml.writeStartElement(u"picture"_s);
            m_xml.writeAttribute(u"type"_s, u"image/png"_s);
            m_xml.writeAttribute(u"encoding"_s, u"base64"_s);
            m_xml.writeCharacters(QString::fromLatin1(m_stream.picture.toBase64()));
            m_xml.writeEndElement();
        }
    }
    void heading(const QString &, const QString &value, qsizetype rows) override
    {
        m_xml.writeStartElement(u"group"_s);
        m_xml.writeAttribute(u"caption"_s, m_stream.columns.at(m_stream.groupColumn).caption);
        m_xml.writeAttribute(u"value"_s, value);
        m_xml.writeAttribute(u"rows"_s, QString::number(rows));
    }
    void row(const QVariantList &, const QStringList &cells) override
    {
        m_xml.writeStartElement(u"row"_s);
        for (int c = 0; c < m_stream.columns.size(); ++c) {
            const QString &text = cells.at(c);
            if (text.isEmpty()) {
                m_xml.writeEmptyElement(u"cell"_s);
                m_xml.writeAttribute(u"field"_s, m_stream.columns.at(c).field);
            } else {
                m_xml.writeStartElement(u"cell"_s);
                m_xml.writeAttribute(u"field"_s, m_stream.columns.at(c).field);
                m_xml.writeCharacters(text);
                m_xml.writeEndElement();
            }
        }
        m_xml.writeEndElement();
    }
    void groupFooter(const QStringList &cells, qsizetype count) override
    {
        writeFooter(cells, count);
        m_xml.writeEndElement(); // group
    }
    void footer(const QStringList &cells, qsizetype count) override
    {
        writeFooter(cells, count);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    void writeFooter(const QStringList &cells, qsizetype count)
    {
        m_xml.writeStartElement(u"footer"_s);
        m_xml.writeAttribute(u"count"_s, QString::number(count));
        for (int c = 0; c < m_stream.columns.size(); ++c) {
            if (!m_stream.columns.at(c).summed)
                continue;
            m_xml.writeStartElement(u"sum"_s);
            m_xml.writeAttribute(u"field"_s, m_stream.columns.at(c).field);
            m_xml.writeCharacters(cells.at(c));
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    const TableStream &m_stream;
    QXmlStreamWriter m_xml;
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
        : m_stream(stream)
        , m_widths(stream.columns.size(), 0.0)
    {
        lxw_workbook_options options = {LXW_TRUE, nullptr, LXW_FALSE};
        m_book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
        if (!m_book)
            Fail(u"无法创建Excel工作簿"_s);
    }
    ~XlsxSink() override
    {
        // Only reached without close() when writing threw: nothing more is written.
        if (m_book)
            lxw_workbook_free(m_book);
    }
    XlsxSink(const XlsxSink &) = delete;
    XlsxSink &operator=(const XlsxSink &) = delete;

    void begin() override
    {
        const QByteArray sheetName = SheetName(m_stream.title).toUtf8();
        m_sheet = workbook_add_worksheet(m_book, sheetName.constData());
        if (!m_sheet)
            Fail(u"无法创建Excel工作表"_s);
        makeFormats();
        for (int c = 0; c < m_stream.columns.size(); ++c) {
            text(0, c, m_stream.columns.at(c).caption, m_header);
            m_widths[c] = DisplayWidth(m_stream.columns.at(c).caption);
        }
        worksheet_freeze_panes(m_sheet, 1, 0);
        if (!m_stream.picture.isEmpty()) {
            // Right of the table, one empty column between.
            const lxw_col_t column = lxw_col_t(m_stream.columns.size() + 1);
            if (worksheet_insert_image_buffer(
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
            worksheet_merge_range(
                m_sheet, m_row, 0, m_row, lxw_col_t(columns - 1), bytes.constData(), m_group);
        else
            worksheet_write_string(m_sheet, m_row, 0, bytes.constData(), m_group);
        ++m_row;
    }
    void row(const QVariantList &, const QStringList &cells) override
    {
        // A sample of the rows is enough to size the columns.
        const bool sample = m_sampled < 2000;
        for (int c = 0; c < m_stream.columns.size(); ++c) {
            value(m_row, c, cells.at(c), false);
            if (sample)
                m_widths[c] = qMax(m_widths.at(c), DisplayWidth(cells.at(c)));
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
            worksheet_set_column(m_sheet,
                                 lxw_col_t(c),
                                 lxw_col_t(c),
                                 qBound(6.0, m_widths.at(c) + 2, 60.0),
                                 nullptr);
    }

    void close()
    {
        const lxw_error err = workbook_close(m_book);
        m_book = nullptr;
        if (err != LXW_NO_ERROR)
            Fail(u"无法生成Excel文件（%1）"_s.arg(QString::fromUtf8(lxw_strerror(err))));
    }

private:
    static QByteArray Utf8(const QString &s)
    {
        return s.left(kMaxCellText).toUtf8();
    }

    void makeFormats()
    {
        m_header = workbook_add_format(m_book);
        format_set_bold(m_header);
        format_set_bg_color(m_header, 0xE8E8E8);
        format_set_border(m_header, LXW_BORDER_THIN);
        format_set_align(m_header, LXW_ALIGN_CENTER);

        m_group = workbook_add_format(m_book);
        format_set_bold(m_group);
        format_set_bg_color(m_group, 0xF2F2F2);

        for (int bold = 0; bold < 2; ++bold) {
            m_text[bold] = workbook_add_format(m_book);
            m_money[bold] = workbook_add_format(m_book);
            format_set_num_format(m_money[bold], "0.00");
            m_integer[bold] = workbook_add_format(m_book);
            format_set_num_format(m_integer[bold], "0");
            m_number[bold] = workbook_add_format(m_book);
            if (bold) {
                for (lxw_format *f : {m_text[1], m_money[1], m_integer[1], m_number[1]}) {
                    format_set_bold(f);
                    format_set_top(f, LXW_BORDER_THIN);
                }
            }
        }
    }

    void text(lxw_row_t row, int column, const QString &s, lxw_format *format)
    {
        if (s.isEmpty() && !format)
            return;
        worksheet_write_string(m_sheet, row, lxw_col_t(column), Utf8(s).constData(), format);
    }

    // Numbers as shown: the display text read back, so the workbook holds what the grid showed.
    void value(lxw_row_t row, int column, const QString &shown, bool bold)
    {
        const ColumnFormat format = m_stream.columns.at(column).format;
        if (IsNumeric(format) && !shown.isEmpty()) {
            bool ok = false;
            const double number = shown.toDouble(&ok);
            if (ok) {
                lxw_format *f = format == ColumnFormat::Money     ? m_money[bold]
                                : format == ColumnFormat::Integer ? m_integer[bold]
                                                                  : m_number[bold];
                worksheet_write_number(m_sheet, row, lxw_col_t(column), number, f);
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
    qsizetype m_sampled = 0;
    lxw_row_t m_row = 1;
};

quint32 Le(const char *b, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[i]);
    return v;
}

// Reads `size` bytes at `at`; false when the file is shorter.
bool ReadAt(QFile &file, qint64 at, qint64 size, QByteArray &out)
{
    out.resize(size);
    return file.seek(at) && file.read(out.data(), size) == size;
}

// One part of the package unpacked in slices; an XML part is parsed as it comes and must be
// complete. Memory stays at a slice whatever the size of the part.
bool PartComplete(
    QFile &zip, qint64 start, quint32 method, quint32 packed, quint32 size, bool isXml)
{
    constexpr qint64 kSlice = 256 * 1024;
    QXmlStreamReader xml;
    auto feed = [&](const char *data, qint64 n) {
        if (!isXml)
            return;
        xml.addData(QByteArray(data, n));
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::Invalid)
                break;
    };
    auto xmlDone = [&] {
        if (!isXml)
            return true;
        // A document still open after the last byte (or no document at all) is a cut-off part.
        while (!xml.atEnd())
            xml.readNext();
        return !xml.hasError();
    };
    if (!zip.seek(start))
        return false;
    if (method == 0) {
        if (packed != size)
            return false;
        qint64 left = packed;
        QByteArray slice;
        while (left > 0) {
            slice = zip.read(qMin(left, kSlice));
            if (slice.isEmpty())
                return false;
            left -= slice.size();
            feed(slice.constData(), slice.size());
        }
        return xmlDone();
    }
    if (method != Z_DEFLATED)
        return false;
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    QByteArray in;
    QByteArray out(kSlice, Qt::Uninitialized);
    qint64 left = packed;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        if (z.avail_in == 0) {
            if (left == 0)
                break;
            in = zip.read(qMin(left, kSlice));
            if (in.isEmpty())
                break;
            left -= in.size();
            z.next_in = reinterpret_cast<Bytef *>(in.data());
            z.avail_in = uInt(in.size());
        }
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        result = inflate(&z, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        feed(out.constData(), out.size() - z.avail_out);
    }
    const uLong produced = z.total_out;
    inflateEnd(&z);
    return result == Z_STREAM_END && produced == size && xmlDone();
}

// The library does not notice when its own temporary files cannot be written (a full temporary
// folder) and then packs truncated parts. Every part of the finished package is therefore
// unpacked and each XML part must be complete; the file is read in slices, never whole.
bool WorkbookComplete(const QString &path)
{
    QFile zip(path);
    if (!zip.open(QIODevice::ReadOnly))
        return false;
    const qint64 length = zip.size();
    // The end record sits in the last 22 bytes plus a comment of up to 64 KiB.
    const qint64 tailStart = qMax<qint64>(0, length - (22 + 65535));
    QByteArray tail;
    if (!ReadAt(zip, tailStart, length - tailStart, tail))
        return false;
    const qsizetype eocd = tail.lastIndexOf(QByteArrayView("PK\x05\x06"));
    if (eocd < 0 || eocd + 22 > tail.size())
        return false;
    const quint32 entries = Le(tail.constData() + eocd + 10, 2);
    const quint32 directorySize = Le(tail.constData() + eocd + 12, 4);
    const qint64 directoryStart = Le(tail.constData() + eocd + 16, 4);
    if (entries == 0 || directoryStart + directorySize > length)
        return false;
    QByteArray dir;
    if (!ReadAt(zip, directoryStart, directorySize, dir))
        return false;
    qsizetype at = 0;
    for (quint32 i = 0; i < entries; ++i) {
        if (at + 46 > dir.size() || Le(dir.constData() + at, 4) != 0x02014b50)
            return false;
        const char *e = dir.constData() + at;
        const quint32 method = Le(e + 10, 2);
        const quint32 packed = Le(e + 20, 4);
        const quint32 size = Le(e + 24, 4);
        const quint32 nameLength = Le(e + 28, 2);
        const qint64 local = Le(e + 42, 4);
        if (at + 46 + qsizetype(nameLength) > dir.size())
            return false;
        const QString name = QString::fromUtf8(dir.mid(at + 46, nameLength));
        at += 46 + nameLength + Le(e + 30, 2) + Le(e + 32, 2);

        QByteArray header;
        if (!ReadAt(zip, local, 30, header) || Le(header.constData(), 4) != 0x04034b50)
            return false;
        const qint64 start =
            local + 30 + Le(header.constData() + 26, 2) + Le(header.constData() + 28, 2);
        if (start + qint64(packed) > length)
            return false;
        const bool isXml = name.endsWith(u".xml"_s) || name.endsWith(u".rels"_s);
        if (!PartComplete(zip, start, method, packed, size, isXml))
            return false;
    }
    return true;
}

// Copies the finished workbook into the open target in slices.
bool CopyInto(const QString &from, QIODevice &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray slice = in.read(1024 * 1024);
        if (slice.isEmpty() || to.write(slice) != slice.size())
            return false;
    }
    return true;
}

bool XlsxExport(const TableStream &stream, const QString &path)
{
    const qsizetype groups = Grouped(stream) ? stream.groups * 2 : 0;
    if (stream.count + groups + 2 > kMaxSheetRows)
        Fail(u"行数超过Excel工作表的上限（%1行），请缩小查询范围或导出为其他格式"_s.arg(
            kMaxSheetRows));

    // The library writes the workbook to a file of its own choosing only when closed; it goes to
    // a temporary file first and then through the same safe replacement as the other formats.
    QTemporaryFile temp(QDir::temp().filePath(u"morvique-export-XXXXXX.xlsx"_s));
    if (!temp.open())
        Fail(u"无法创建临时文件（%1）"_s.arg(temp.errorString()));
    temp.close();
    qsizetype rows = 0;
    {
        XlsxSink sink(stream, temp.fileName());
        try {
            rows = Drive(stream, sink);
        } catch (const Cancelled &) {
            return false;
        }
        sink.close();
    }
    if (!WorkbookComplete(temp.fileName()))
        Fail(u"生成的Excel文件不完整，临时文件夹所在的磁盘可能已满"_s);
    if (!Proceed(stream, rows))
        return false;
    WriteSaved(path, [&](QIODevice &file) {
        return CopyInto(temp.fileName(), file);
    });
    return true;
}

// Text, web page and XML go straight into the safely replaced file.
template <typename SinkType> bool StreamSaved(const TableStream &stream, const QString &path)
{
    AtomicFile file(path);
    if (!file.open())
        Fail(SaveError(file, path));
    SliceWriter out(file.device());
    SinkType sink(stream, out);
    qsizetype rows = 0;
    try {
        rows = Drive(stream, sink);
    } catch (const Cancelled &) {
        file.cancel();
        return false;
    } catch (...) {
        file.cancel();
        throw;
    }
    if (!sink.ok() || !out.flushAll()) {
        file.cancel();
        Fail(ShortWriteError(path));
    }
    if (!Proceed(stream, rows)) {
        file.cancel();
        return false;
    }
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
