#include "core/reports/export.h"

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

bool WriteBytes(QIODevice &file, const QByteArray &bytes)
{
    return file.write(bytes) == bytes.size();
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

QStringList RowCells(const TableData &data, int row)
{
    QStringList cells;
    cells.reserve(data.columns.size());
    for (int c = 0; c < data.columns.size(); ++c)
        cells << Cell(data, row, c);
    return cells;
}

QList<int> AllRows(const TableData &data)
{
    QList<int> rows(data.rows.size());
    for (int r = 0; r < rows.size(); ++r)
        rows[r] = r;
    return rows;
}

// Calls the visitors in the order the grid shows its lines: for a grouped table each group's
// heading, its rows and its sum line; otherwise the rows alone. The header and the footer are
// the caller's.
template <typename Heading, typename Row, typename GroupFooter>
void ForEachLine(const TableData &data, Heading &&heading, Row &&row, GroupFooter &&groupFooter)
{
    if (data.groupColumn < 0 || data.groupColumn >= data.columns.size()) {
        for (int r = 0; r < data.rows.size(); ++r)
            row(r);
        return;
    }
    for (const RowGroup &group : GroupRows(data)) {
        heading(group);
        for (int r : group.rows)
            row(r);
        groupFooter(group);
    }
}

// ---- text ------------------------------------------------------------------------------------

QString TextLine(const QStringList &cells)
{
    QStringList clean;
    clean.reserve(cells.size());
    for (QString cell : cells) {
        cell.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
        clean << cell;
    }
    return clean.join(u'\t') + u'\n';
}

QByteArray TextExport(const TableData &data)
{
    QString out;
    QStringList captions;
    for (const ColumnSpec &col : data.columns)
        captions << col.caption;
    out += TextLine(captions);
    ForEachLine(
        data,
        [&](const RowGroup &g) {
            out += TextLine({GroupHeading(data, g)});
        },
        [&](int r) {
            out += TextLine(RowCells(data, r));
        },
        [&](const RowGroup &g) {
            out += TextLine(FooterCells(data, g.rows));
        });
    out += TextLine(FooterCells(data));
    return out.toUtf8();
}

// ---- HTML ------------------------------------------------------------------------------------

QString HtmlCells(const TableData &data, const QStringList &cells, const QString &tag)
{
    QString out;
    for (int c = 0; c < cells.size(); ++c) {
        const bool numeric = c < data.columns.size() && IsNumeric(data.columns.at(c).format);
        out += u'<' + tag + (numeric ? u" class=\"num\">"_s : u">"_s) + cells.at(c).toHtmlEscaped()
               + u"</"_s + tag + u'>';
    }
    return out;
}

QByteArray HtmlExport(const TableData &data)
{
    const QString title = data.title.toHtmlEscaped();
    QString out = u"<!DOCTYPE html>\n"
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
                  + title + u"</h1>\n<table>\n<thead>\n<tr>"_s;
    for (const ColumnSpec &col : data.columns)
        out += u"<th>"_s + col.caption.toHtmlEscaped() + u"</th>"_s;
    out += u"</tr>\n</thead>\n<tbody>\n"_s;
    const QString span = QString::number(qMax<qsizetype>(1, data.columns.size()));
    ForEachLine(
        data,
        [&](const RowGroup &g) {
            out += u"<tr class=\"group\"><td colspan=\""_s + span + u"\">"_s
                   + GroupHeading(data, g).toHtmlEscaped() + u"</td></tr>\n"_s;
        },
        [&](int r) {
            out += u"<tr>"_s + HtmlCells(data, RowCells(data, r), u"td"_s) + u"</tr>\n"_s;
        },
        [&](const RowGroup &g) {
            out += u"<tr class=\"subtotal\">"_s
                   + HtmlCells(data, FooterCells(data, g.rows), u"td"_s) + u"</tr>\n"_s;
        });
    out += u"</tbody>\n<tfoot>\n<tr>"_s + HtmlCells(data, FooterCells(data), u"td"_s)
           + u"</tr>\n</tfoot>\n</table>\n</body>\n</html>\n"_s;
    return out.toUtf8();
}

// ---- XML -------------------------------------------------------------------------------------

void XmlFooter(QXmlStreamWriter &xml, const TableData &data, const QList<int> &rows)
{
    const QStringList cells = FooterCells(data, rows);
    xml.writeStartElement(u"footer"_s);
    xml.writeAttribute(u"count"_s, QString::number(rows.size()));
    for (int c = 0; c < data.columns.size(); ++c) {
        if (!data.columns.at(c).summed)
            continue;
        xml.writeStartElement(u"sum"_s);
        xml.writeAttribute(u"field"_s, data.columns.at(c).field);
        xml.writeCharacters(cells.at(c));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

bool XmlExport(const TableData &data, QIODevice &device)
{
    QXmlStreamWriter xml(&device);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(u"table"_s);
    xml.writeAttribute(u"title"_s, data.title);
    xml.writeAttribute(u"rows"_s, QString::number(data.rows.size()));
    xml.writeStartElement(u"columns"_s);
    for (const ColumnSpec &col : data.columns) {
        xml.writeEmptyElement(u"column"_s);
        xml.writeAttribute(u"field"_s, col.field);
        xml.writeAttribute(u"caption"_s, col.caption);
        xml.writeAttribute(u"format"_s, FormatName(col.format));
        if (col.summed)
            xml.writeAttribute(u"summed"_s, u"true"_s);
    }
    xml.writeEndElement();
    const QString groupCaption = data.groupColumn >= 0 && data.groupColumn < data.columns.size()
                                     ? data.columns.at(data.groupColumn).caption
                                     : QString();
    ForEachLine(
        data,
        [&](const RowGroup &g) {
            xml.writeStartElement(u"group"_s);
            xml.writeAttribute(u"caption"_s, groupCaption);
            xml.writeAttribute(u"value"_s, g.value);
            xml.writeAttribute(u"rows"_s, QString::number(g.rows.size()));
        },
        [&](int r) {
            xml.writeStartElement(u"row"_s);
            for (int c = 0; c < data.columns.size(); ++c) {
                const QString text = Cell(data, r, c);
                if (text.isEmpty()) {
                    xml.writeEmptyElement(u"cell"_s);
                    xml.writeAttribute(u"field"_s, data.columns.at(c).field);
                } else {
                    xml.writeStartElement(u"cell"_s);
                    xml.writeAttribute(u"field"_s, data.columns.at(c).field);
                    xml.writeCharacters(text);
                    xml.writeEndElement();
                }
            }
            xml.writeEndElement();
        },
        [&](const RowGroup &g) {
            XmlFooter(xml, data, g.rows);
            xml.writeEndElement(); // group
        });
    XmlFooter(xml, data, AllRows(data));
    xml.writeEndElement();
    xml.writeEndDocument();
    return !xml.hasError();
}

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

class XlsxWriter
{
public:
    XlsxWriter(const TableData &data, const QString &file)
        : m_data(data)
    {
        lxw_workbook_options options = {LXW_FALSE, nullptr, LXW_FALSE};
        m_book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
        if (!m_book)
            Fail(u"无法创建Excel工作簿"_s);
    }
    ~XlsxWriter()
    {
        // Only reached without close() when writing threw: nothing more is written.
        if (m_book)
            lxw_workbook_free(m_book);
    }
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    void write()
    {
        const QByteArray sheetName = SheetName(m_data.title).toUtf8();
        m_sheet = workbook_add_worksheet(m_book, sheetName.constData());
        if (!m_sheet)
            Fail(u"无法创建Excel工作表"_s);
        makeFormats();

        const int columns = int(m_data.columns.size());
        for (int c = 0; c < columns; ++c)
            text(0, c, m_data.columns.at(c).caption, m_header);
        worksheet_freeze_panes(m_sheet, 1, 0);
        setWidths();

        lxw_row_t row = 1;
        ForEachLine(
            m_data,
            [&](const RowGroup &g) {
                const QByteArray heading = Utf8(GroupHeading(m_data, g));
                if (columns > 1)
                    worksheet_merge_range(
                        m_sheet, row, 0, row, lxw_col_t(columns - 1), heading.constData(), m_group);
                else
                    worksheet_write_string(m_sheet, row, 0, heading.constData(), m_group);
                ++row;
            },
            [&](int r) {
                for (int c = 0; c < columns; ++c)
                    value(row, c, Cell(m_data, r, c), false);
                ++row;
            },
            [&](const RowGroup &g) {
                footer(row++, FooterCells(m_data, g.rows));
            });
        footer(row, FooterCells(m_data));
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

    void setWidths()
    {
        // A sample of the rows is enough to size the columns.
        const int sample = int(qMin<qsizetype>(m_data.rows.size(), 2000));
        for (int c = 0; c < m_data.columns.size(); ++c) {
            double width = DisplayWidth(m_data.columns.at(c).caption);
            for (int r = 0; r < sample; ++r)
                width = qMax(width, DisplayWidth(Cell(m_data, r, c)));
            worksheet_set_column(
                m_sheet, lxw_col_t(c), lxw_col_t(c), qBound(6.0, width + 2, 60.0), nullptr);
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
        const ColumnFormat format = m_data.columns.at(column).format;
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

    void footer(lxw_row_t row, const QStringList &cells)
    {
        for (int c = 0; c < cells.size(); ++c) {
            if (m_data.columns.at(c).summed)
                value(row, c, cells.at(c), true);
            else
                text(row, c, cells.at(c), m_text[1]);
        }
    }

    const TableData &m_data;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_header = nullptr;
    lxw_format *m_group = nullptr;
    lxw_format *m_text[2] = {};
    lxw_format *m_money[2] = {};
    lxw_format *m_integer[2] = {};
    lxw_format *m_number[2] = {};
};

quint32 Le(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// The library does not notice when its own temporary files cannot be written (a full temporary
// folder) and then packs truncated parts. Every part of the finished package is therefore
// unpacked and each XML part must be complete.
bool WorkbookComplete(const QByteArray &zip)
{
    const qsizetype eocd = zip.lastIndexOf(QByteArrayView("PK\x05\x06"));
    if (eocd < 0 || eocd + 22 > zip.size())
        return false;
    const quint32 entries = Le(zip, eocd + 10, 2);
    qsizetype at = Le(zip, eocd + 16, 4);
    if (entries == 0)
        return false;
    for (quint32 i = 0; i < entries; ++i) {
        if (at + 46 > zip.size() || Le(zip, at, 4) != 0x02014b50)
            return false;
        const quint32 method = Le(zip, at + 10, 2);
        const quint32 packed = Le(zip, at + 20, 4);
        const quint32 size = Le(zip, at + 24, 4);
        const quint32 nameLength = Le(zip, at + 28, 2);
        const quint32 local = Le(zip, at + 42, 4);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        at += 46 + nameLength + Le(zip, at + 30, 2) + Le(zip, at + 32, 2);

        if (qsizetype(local) + 30 > zip.size() || Le(zip, local, 4) != 0x04034b50)
            return false;
        const qsizetype start = local + 30 + Le(zip, local + 26, 2) + Le(zip, local + 28, 2);
        if (start + qsizetype(packed) > zip.size())
            return false;
        QByteArray content;
        if (method == 0) {
            content = zip.mid(start, packed);
        } else if (method == Z_DEFLATED) {
            content.resize(size);
            z_stream z{};
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                return false;
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + start));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef *>(content.data());
            z.avail_out = size;
            const int result = inflate(&z, Z_FINISH);
            const uLong produced = z.total_out;
            inflateEnd(&z);
            if (result != Z_STREAM_END || produced != size)
                return false;
        } else {
            return false;
        }
        if (name.endsWith(u".xml"_s) || name.endsWith(u".rels"_s)) {
            QXmlStreamReader xml(content);
            while (!xml.atEnd())
                xml.readNext();
            if (xml.hasError())
                return false;
        }
    }
    return true;
}

void XlsxExport(const TableData &data, const QString &path)
{
    const qsizetype groups = data.groupColumn >= 0 ? GroupRows(data).size() * 2 : 0;
    if (data.rows.size() + groups + 2 > kMaxSheetRows)
        Fail(u"行数超过Excel工作表的上限（%1行），请缩小查询范围或导出为其他格式"_s.arg(
            kMaxSheetRows));

    // The library writes the workbook to a file of its own choosing only when closed; it goes to
    // a temporary file first and then through the same safe replacement as the other formats.
    QTemporaryFile temp(QDir::temp().filePath(u"morvique-export-XXXXXX.xlsx"_s));
    if (!temp.open())
        Fail(u"无法创建临时文件（%1）"_s.arg(temp.errorString()));
    temp.close();
    {
        XlsxWriter writer(data, temp.fileName());
        writer.write();
        writer.close();
    }
    QFile built(temp.fileName());
    if (!built.open(QIODevice::ReadOnly))
        Fail(u"无法读取临时文件（%1）"_s.arg(built.errorString()));
    const QByteArray bytes = built.readAll();
    if (!WorkbookComplete(bytes))
        Fail(u"生成的Excel文件不完整，临时文件夹所在的磁盘可能已满"_s);
    WriteSaved(path, [&](QIODevice &file) {
        return WriteBytes(file, bytes);
    });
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

void ExportTable(const TableData &data, const QString &path, ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xlsx:
        XlsxExport(data, path);
        return;
    case ExportFormat::Xml:
        WriteSaved(path, [&](QIODevice &file) {
            return XmlExport(data, file);
        });
        return;
    case ExportFormat::Text: {
        const QByteArray bytes = TextExport(data);
        WriteSaved(path, [&](QIODevice &file) {
            return WriteBytes(file, bytes);
        });
        return;
    }
    case ExportFormat::Html: {
        const QByteArray bytes = HtmlExport(data);
        WriteSaved(path, [&](QIODevice &file) {
            return WriteBytes(file, bytes);
        });
        return;
    }
    }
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
