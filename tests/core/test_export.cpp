/*
 * Tests the table export: picking a format from a file name, the Excel workbook, the XML, text and
 * HTML outputs, value formatting, pictures, the package check and handling of failures. Helpers
 * read the outputs back. Unzip pulls one member out of a workbook through the unzip tool, and
 * ReadSheet turns the first worksheet into cells with shared strings resolved and number format
 * codes attached. Golden loads expected files from the test data folder. The failure tests first
 * write a previous file, then make the export fail through a missing or read-only folder, a file
 * size limit or a cancelling progress callback, and afterwards check the old bytes and the folder
 * listing.
 */
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "core/reports/export.h"
#include "core/reports/packagecheck.h"
#include "core/usererror.h"
#include "sampletable.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

TableData Sales(bool grouped)
{
    return test::SampleSales(grouped);
}

// Reads an expected output from the folder named by MORVIQUE_TEST_DATA, so any change in a
// writer's bytes must be matched by a change in these files.
QByteArray Golden(const QString &name)
{
    return test::ReadAll(QStringLiteral(MORVIQUE_TEST_DATA) + u'/' + name);
}

// Runs unzip -p to print one member of a zip on standard output, waiting up to 30 seconds. A
// timeout, a missing tool or a missing member all give an empty array. Only a required member
// records a test failure, so optional parts such as a shared strings table may be absent.
QByteArray Unzip(const QString &zip, const QString &member, bool required = true)
{
    QProcess p;
    p.start(u"unzip"_s, {u"-p"_s, zip, member});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        if (!required)
            return {};
        ADD_FAILURE() << "unzip -p " << member.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

// The cells of the first worksheet by reference ("A1"), with the text of shared strings
// resolved, the number formats of the cells, and the merged ranges.
struct Sheet
{
    struct Cell
    {
        bool number = false;
        QString text;
        QString numberFormat;
    };
    QHash<QString, Cell> cells;
    QStringList merged;

    // Looks up a cell by reference. An absent cell yields a static default, so it reads as empty,
    // non-numeric text without inserting anything into the hash.
    const Cell &at(const QString &ref) const
    {
        static const Cell empty;
        auto it = cells.constFind(ref);
        return it == cells.constEnd() ? empty : *it;
    }
};

// Reads the workbook in three passes: shared strings, then styles, then the first worksheet,
// because a cell's text and format depend on the first two tables. A cell's s attribute indexes
// the xf entries inside cellXfs, and each entry's numFmtId is looked up among the custom numFmt
// codes plus the built-in ids 0, 1 and 2. For example, s="2" with a third xf of numFmtId 2 gives
// "0.00". Unknown ids give an empty format.
Sheet ReadSheet(const QString &xlsx)
{
    QStringList shared;
    {
        // Rows written as they come carry their texts inline; a table of shared strings may
        // still be there.
        const QByteArray strings = Unzip(xlsx, u"xl/sharedStrings.xml"_s, false);
        QXmlStreamReader xml(strings);
        QString current;
        while (!xml.atEnd()) {
            xml.readNext();
            // The texts of all runs in one si entry are joined, so rich text reads back as one
            // string.
            if (xml.isStartElement() && xml.name() == u"si"_s)
                current.clear();
            else if (xml.isStartElement() && xml.name() == u"t"_s)
                current += xml.readElementText();
            else if (xml.isEndElement() && xml.name() == u"si"_s)
                shared << current;
        }
        // The error only counts when the table was present, since sheets written with inline texts
        // may have no shared strings at all.
        EXPECT_TRUE(strings.isEmpty() || !xml.hasError()) << xml.errorString().toStdString();
    }
    QHash<int, QString> formatCodes{{0, u"General"_s}, {1, u"0"_s}, {2, u"0.00"_s}};
    QList<int> styleFormats;
    {
        QXmlStreamReader xml(Unzip(xlsx, u"xl/styles.xml"_s));
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            // A numFmt entry declares a custom code under its id and is inserted over any built-in
            // with the same id.
            if (xml.isStartElement() && xml.name() == u"numFmt"_s) {
                formatCodes.insert(xml.attributes().value(u"numFmtId"_s).toInt(),
                                   xml.attributes().value(u"formatCode"_s).toString());
            } else if (xml.isStartElement() && xml.name() == u"cellXfs"_s) {
                inCellXfs = true;
            } else if (xml.isEndElement() && xml.name() == u"cellXfs"_s) {
                inCellXfs = false;
            } else if (inCellXfs && xml.isStartElement() && xml.name() == u"xf"_s) {
                styleFormats << xml.attributes().value(u"numFmtId"_s).toInt();
            }
        }
    }
    Sheet sheet;
    QXmlStreamReader xml(Unzip(xlsx, u"xl/worksheets/sheet1.xml"_s));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"mergeCell"_s)
            sheet.merged << xml.attributes().value(u"ref"_s).toString();
        if (!xml.isStartElement() || xml.name() != u"c"_s)
            continue;
        const QString ref = xml.attributes().value(u"r"_s).toString();
        const QString type = xml.attributes().value(u"t"_s).toString();
        const int style = xml.attributes().value(u"s"_s).toInt();
        QString v;
        // Reads children until this cell's end tag. A v element holds a number or a shared string
        // index, and t elements hold inline text, which is appended in order.
        while (!(xml.isEndElement() && xml.name() == u"c"_s) && !xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"v"_s)
                v = xml.readElementText();
            else if (xml.isStartElement() && xml.name() == u"t"_s) // an inline text
                v += xml.readElementText();
        }
        Sheet::Cell cell;
        // A missing t attribute or "n" marks a number. With "s", v is an index into the shared
        // strings, and an index out of range yields empty text. A missing s attribute reads as 0,
        // the first xf.
        cell.number = type.isEmpty() || type == u"n"_s;
        cell.text = type == u"s"_s ? shared.value(v.toInt()) : v;
        cell.numberFormat = formatCodes.value(styleFormats.value(style));
        sheet.cells.insert(ref, cell);
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return sheet;
}

QStringList FilesIn(const QString &folder)
{
    // Hidden files are listed too, so a leftover temporary file with a dot name still shows up in
    // the checks.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(ExportFormat, ChosenByTheExtensionUpperCased)
{
    // Expected format per path: the last suffix decides, compared without case. A .xls name gives
    // the same workbook as .xlsx, and a suffix on a folder or before another suffix gives no
    // format.
    const std::pair<QString, std::optional<ExportFormat>> cases[] = {
        {u"a.xls"_s, ExportFormat::Xlsx},
        {u"a.XlS"_s, ExportFormat::Xlsx},
        {u"a.xlsx"_s, ExportFormat::Xlsx},
        {u"b.XML"_s, ExportFormat::Xml},
        {u"c.txt"_s, ExportFormat::Text},
        {u"d.html"_s, ExportFormat::Html},
        {u"d.HTM"_s, ExportFormat::Html},
        {u"报表.doc"_s, std::nullopt},
        {u"a.csv"_s, std::nullopt},
        {u"noextension"_s, std::nullopt},
        {u"folder.xls/name"_s, std::nullopt},
        {u"a.txt.bak"_s, std::nullopt},
    };
    for (const auto &[path, expected] : cases)
        EXPECT_EQ(ExportFormatForPath(path), expected) << path.toStdString();
}

TEST(Export, ExcelHoldsNumbersWithTheirFormatsAndTheGroups)
{
    QTemporaryDir dir;
    // A .xls name gets the same Excel 2007+ workbook.
    const QString path = dir.filePath(u"明细.xls"_s);
    ExportTable(Sales(true), path, ExportFormat::Xlsx);
    const Sheet s = ReadSheet(path);

    // Row 1 holds the column captions as text in columns A to E.
    const QStringList header{u"日期"_s, u"商品名称"_s, u"类别"_s, u"数量"_s, u"金额"_s};
    for (int c = 0; c < header.size(); ++c) {
        // Builds A1 to E1 from the column index, which works only for up to 26 columns.
        const QString ref = QChar(u'A' + c) + u"1"_s;
        EXPECT_FALSE(s.at(ref).number) << ref.toStdString();
        EXPECT_EQ(s.at(ref).text, header.at(c)) << ref.toStdString();
    }
    // Group 洗护: heading across all columns, its two lines, its sum line.
    EXPECT_EQ(s.at(u"A2"_s).text, u"类别: 洗护"_s);
    EXPECT_TRUE(s.merged.contains(u"A2:E2"_s)) << s.merged.join(u' ').toStdString();
    EXPECT_FALSE(s.at(u"A3"_s).number); // dates are text as shown
    EXPECT_EQ(s.at(u"A3"_s).text, u"2026-05-01"_s);
    EXPECT_EQ(s.at(u"B3"_s).text, u"洗发水"_s);
    EXPECT_TRUE(s.at(u"D3"_s).number);
    EXPECT_EQ(s.at(u"D3"_s).text, u"2"_s);
    EXPECT_EQ(s.at(u"D3"_s).numberFormat, u"0"_s);
    EXPECT_TRUE(s.at(u"E3"_s).number);
    EXPECT_EQ(s.at(u"E3"_s).text.toDouble(), 36.5);
    EXPECT_EQ(s.at(u"E3"_s).numberFormat, u"0.00"_s);
    EXPECT_EQ(s.at(u"E4"_s).text.toDouble(), -18.25);
    // Row 5 is the group's sum line: the count in column A, quantity 2 + -1 = 1 and amount 36.5 -
    // 18.25 = 18.25.
    EXPECT_EQ(s.at(u"A5"_s).text, u"记录:2"_s);
    EXPECT_EQ(s.at(u"D5"_s).text.toDouble(), 1);
    EXPECT_EQ(s.at(u"E5"_s).text.toDouble(), 18.25);
    EXPECT_EQ(s.at(u"E5"_s).numberFormat, u"0.00"_s);
    // Group 美发; the amount is the value as shown (199.999 shows as 200.00).
    EXPECT_EQ(s.at(u"A6"_s).text, u"类别: 美发"_s);
    EXPECT_EQ(s.at(u"B8"_s).text, u"烫发 <特价> & \"染\t发\""_s);
    EXPECT_EQ(s.at(u"E8"_s).text.toDouble(), 200.0);
    // The second group's amount sums to 30.00 + 200.00 = 230.00.
    EXPECT_EQ(s.at(u"E9"_s).text.toDouble(), 230.0);
    // The footer over all rows.
    EXPECT_EQ(s.at(u"A10"_s).text, u"记录:4"_s);
    // Grand totals are quantities 1 + 2 = 3 and amounts 18.25 + 230.00 = 248.25, and nothing
    // follows in row 11.
    EXPECT_EQ(s.at(u"D10"_s).text.toDouble(), 3);
    EXPECT_EQ(s.at(u"E10"_s).text.toDouble(), 248.25);
    EXPECT_FALSE(s.cells.contains(u"A11"_s));
}

TEST(Export, XmlDocumentCarriesColumnsGroupsRowsAndFooters)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"明细.xml"_s);
    ExportTable(Sales(true), path, ExportFormat::Xml);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reads the XML back and flattens each element into a string, so one comparison checks both
    // order and content.
    QXmlStreamReader xml(&file);
    QStringList columns;
    QStringList lines; // one per group, row and footer, in document order
    QString line;
    QString table;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attrs = xml.attributes();
        const auto a = [&](const QString &name) {
            return attrs.value(name).toString();
        };
        if (xml.name() == u"table"_s) {
            table = a(u"title"_s) + u'|' + a(u"rows"_s);
        } else if (xml.name() == u"column"_s) {
            // A column reads field=caption/format/summed. As the expected list shows, the summed
            // attribute is empty on columns without sums.
            columns << a(u"field"_s) + u'=' + a(u"caption"_s) + u'/' + a(u"format"_s) + u'/'
                           + a(u"summed"_s);
        } else if (xml.name() == u"group"_s) {
            lines << u"group "_s + a(u"caption"_s) + u'=' + a(u"value"_s) + u" ("_s + a(u"rows"_s)
                         + u')';
        } else if (xml.name() == u"row"_s) {
            // Cells are read as field=text until the row closes; readNextStartElement stops at the
            // row's end tag.
            QStringList cells;
            while (xml.readNextStartElement()) {
                EXPECT_EQ(xml.name(), u"cell"_s);
                const QString field = xml.attributes().value(u"field"_s).toString();
                cells << field + u'=' + xml.readElementText();
            }
            lines << cells.join(u';');
        } else if (xml.name() == u"footer"_s) {
            // A footer reads its count, then one field=value per summed column.
            line = u"footer "_s + a(u"count"_s);
            while (xml.readNextStartElement()) {
                const QString field = xml.attributes().value(u"field"_s).toString();
                line += u' ' + field + u'=' + xml.readElementText();
            }
            lines << line;
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(table, u"零售出库明细|4"_s);
    EXPECT_EQ(columns,
              QStringList({u"fsrq=日期/date/"_s,
                           u"goods=商品名称/text/"_s,
                           u"class=类别/text/"_s,
                           u"sl=数量/integer/true"_s,
                           u"je=金额/money/true"_s}));
    // Values are the shown texts, so 199.999 appears as 200.00 and the group sum as 230.00.
    EXPECT_EQ(lines,
              QStringList({
                  u"group 类别=洗护 (2)"_s,
                  u"fsrq=2026-05-01;goods=洗发水;class=洗护;sl=2;je=36.50"_s,
                  u"fsrq=2026-05-02;goods=护发素;class=洗护;sl=-1;je=-18.25"_s,
                  u"footer 2 sl=1 je=18.25"_s,
                  u"group 类别=美发 (2)"_s,
                  u"fsrq=2026-05-02;goods=剪发;class=美发;sl=1;je=30.00"_s,
                  u"fsrq=2026-05-03;goods=烫发 <特价> & \"染\t发\";class=美发;sl=1;je=200.00"_s,
                  u"footer 2 sl=2 je=230.00"_s,
                  u"footer 4 sl=3 je=248.25"_s,
              }));
}

// PNG bytes used as the picture in the grouped XML golden.
const QByteArray kTinyPng =
    QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwA"
                           "ChwGA60e6kgAAAABJRU5ErkJggg==");

// The XML goldens add what its writing must get right: a title with characters an attribute
// escapes, an empty cell, a line break in a text, a picture; and a footer with no sums.
TableData XmlSample(bool grouped)
{
    TableData t = Sales(grouped);
    t.title = u"零售\"出库\" <明细> & 1\t2"_s;
    if (grouped) {
        // Clears the quantity of the second row to produce an empty cell.
        t.rows[1][3] = QVariant();
        t.rows[2][1] = u"护发素\n(新)"_s;
        t.picture = kTinyPng;
    } else {
        // The plain variant turns off every sum and keeps one row, giving a footer with only its
        // count.
        for (ColumnSpec &c : t.columns)
            c.summed = false;
        t.rows.resize(1);
    }
    return t;
}

TEST(Export, TextHtmlAndXmlMatchTheGoldenFiles)
{
    QTemporaryDir dir;
    const struct
    {
        TableData table;
        ExportFormat format;
        QString name;
    } cases[] = {
        {Sales(true), ExportFormat::Text, u"export_grouped.txt"_s},
        {Sales(false), ExportFormat::Text, u"export_plain.txt"_s},
        {Sales(true), ExportFormat::Html, u"export_grouped.html"_s},
        {XmlSample(true), ExportFormat::Xml, u"export_grouped.xml"_s},
        {XmlSample(false), ExportFormat::Xml, u"export_plain.xml"_s},
    };
    // Each case writes to its own file name and compares every byte with the golden of that name.
    // Any change in a writer's spacing, escaping or order therefore needs the golden updated.
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.name);
        ExportTable(c.table, path, c.format);
        EXPECT_EQ(test::ReadAll(path), Golden(c.name)) << c.name.toStdString();
    }
}

// A control character XML cannot hold (a form feed pasted into a remark) is left out; the rest of
// the export goes on as usual.
TEST(Export, XmlLeavesOutCharactersItCannotHold)
{
    TableData t = Sales(false);
    // Adds characters XML 1.0 forbids: U+0001 in the title, and a form feed, a vertical tab and
    // the noncharacter U+FFFE in the first row's goods name.
    t.title = u"明细\x01"_s;
    t.rows[0][1] = u"洗\x0c发水\x0b"_s + QChar(0xFFFE);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.xml"_s);
    ExportTable(t, path, ExportFormat::Xml);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList goods;
    QString title;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"table"_s)
            title = xml.attributes().value(u"title"_s).toString();
        else if (xml.name() == u"cell"_s && xml.attributes().value(u"field"_s) == u"goods"_s)
            goods << xml.readElementText();
    }
    // Parsing without error shows that the file stays well-formed.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(title, u"明细"_s);
    EXPECT_EQ(goods.value(0), u"洗发水"_s);
    // All four rows are still written, so only the characters are dropped.
    EXPECT_EQ(goods.size(), 4);
}

// The bytes an export writes for a value are the text the grid shows, made without the text on
// the way; a workbook's number is that text read back.
TEST(Export, ValuesAreWrittenAsTheGridShowsThem)
{
    // Every value is tried in every format, 34 values by 8 formats. This checks AppendFormatted
    // and ShownNumber against FormatValue over each pair, including signed zeros, binary ties,
    // huge and non-finite numbers, strings that look like numbers or dates, an impossible date and
    // a lone surrogate.
    const QVariant values[] = {
        QVariant(),
        QVariant(QString()),
        0,
        qlonglong(-7),
        qlonglong(1234567890123),
        0.0,
        -0.0,
        0.004,
        -0.004,
        -0.005,
        0.125, // a tie in binary: rounded by its text
        1.005,
        2.675,
        36.5,
        -18.25,
        199.999,
        999999999.994,
        123456789.125,
        4.5e14,
        1e15,
        -1e20,
        std::nan(""),
        std::numeric_limits<double>::infinity(),
        true,
        u"12.5"_s,
        u"abc"_s,
        u"2026-05-01 09:15:00"_s,
        u"2026-02-30 09:15:00"_s,
        u"2026-05-01"_s,
        QDateTime(QDate(2026, 5, 1), QTime(9, 15)),
        QDate(2026, 5, 1),
        u"洗发水 <特价> & \"染\t发\""_s,
        u"😀 表情"_s,
        QString(QChar(0xD800)) + u"x"_s, // a lone surrogate
    };
    const ColumnFormat formats[] = {ColumnFormat::Text,
                                    ColumnFormat::Integer,
                                    ColumnFormat::Money,
                                    ColumnFormat::Number,
                                    ColumnFormat::Date,
                                    ColumnFormat::DateTime,
                                    ColumnFormat::Flag,
                                    ColumnFormat::Percent};
    for (const QVariant &v : values) {
        for (ColumnFormat f : formats) {
            const QString shown = FormatValue(v, f);
            // Starting from "x" checks that AppendFormatted appends after the bytes already there
            // instead of replacing them.
            QByteArray bytes = "x";
            AppendFormatted(bytes, v, f);
            EXPECT_EQ(bytes, "x" + shown.toUtf8()) << v.toString().toStdString() << " " << int(f);
            bool ok = false;
            const double number = shown.toDouble(&ok);
            // ShownNumber must give a number exactly when the format is numeric and the shown text
            // is non-empty and parses. For example, Money with 199.999 shows "200.00", so 200.0 is
            // expected; any format IsNumeric rejects expects none.
            const bool readsBack = IsNumeric(f) && !shown.isEmpty() && ok;
            const std::optional<double> expected =
                readsBack ? std::optional<double>(number) : std::nullopt;
            const std::optional<double> got = ShownNumber(v, f);
            EXPECT_EQ(got.has_value(), expected.has_value()) << shown.toStdString();
            // NaN never equals itself, so for NaN only presence is compared. The signbit check
            // keeps "-0.00" apart from "0.00", which compare equal as doubles.
            if (got && expected && !std::isnan(*expected)) {
                EXPECT_EQ(*got, *expected) << shown.toStdString();
                EXPECT_EQ(std::signbit(*got), std::signbit(*expected)) << shown.toStdString();
            }
        }
    }
    // Amounts as a shop has them: cents, and sums of them that missed a cent by a hair.
    QRandomGenerator random(20260501);
    for (int i = 0; i < 20000; ++i) {
        // cents lies in -1000000 to 999999, so amounts run from -10000.00 to 9999.99.
        const double cents = double(random.bounded(2000000)) - 1000000;
        // Odd i takes the exact cent amount. Even i adds an offset in [-0.01, 0.01): for example,
        // 12.34 plus 0.004 gives 12.344, which must show and read back as 12.34.
        const double x = i % 2 ? cents / 100 : cents / 100 + (random.generateDouble() - 0.5) / 50;
        QByteArray bytes;
        AppendFormatted(bytes, x, ColumnFormat::Money);
        // ASSERT stops at the first mismatch rather than reporting thousands.
        ASSERT_EQ(bytes, FormatValue(x, ColumnFormat::Money).toUtf8()) << x;
        ASSERT_EQ(ShownNumber(x, ColumnFormat::Money),
                  FormatValue(x, ColumnFormat::Money).toDouble())
            << x;
    }
}

// A statistics window's chart goes with its rows: into the workbook, the web page and the XML.
TEST(Export, APictureGoesWithTheRows)
{
    const QByteArray png =
        QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwA"
                               "ChwGA60e6kgAAAABJRU5ErkJggg==");
    TableData data = Sales(false);
    data.picture = png;
    QTemporaryDir dir;
    const QString book = dir.filePath(u"chart.xlsx"_s);
    ExportTable(data, book, ExportFormat::Xlsx);
    // The workbook keeps the picture as its own media member, byte for byte, and the sheet still
    // starts with the header at A1.
    EXPECT_EQ(Unzip(book, u"xl/media/image1.png"_s), png);
    EXPECT_EQ(ReadSheet(book).at(u"A1"_s).text, u"日期"_s);

    // The HTML page embeds the picture inline, as a base64 data URL in an img tag.
    const QString dataUrl = u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64());
    const QString page = dir.filePath(u"chart.html"_s);
    ExportTable(data, page, ExportFormat::Html);
    EXPECT_TRUE(QString::fromUtf8(test::ReadAll(page)).contains(u"<img src=\""_s + dataUrl));

    const QString xml = dir.filePath(u"chart.xml"_s);
    ExportTable(data, xml, ExportFormat::Xml);
    QFile file(xml);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    QByteArray read;
    while (!reader.atEnd()) {
        reader.readNext();
        // The XML carries the picture as base64 text in a picture element.
        if (reader.isStartElement() && reader.name() == u"picture"_s)
            read = QByteArray::fromBase64(reader.readElementText().toLatin1());
    }
    EXPECT_EQ(read, png);

    // Without one nothing is added.
    ExportTable(Sales(false), page, ExportFormat::Html);
    // Rewriting the same page without a picture leaves no img tag, so nothing of the previous page
    // survives.
    EXPECT_FALSE(QString::fromUtf8(test::ReadAll(page)).contains(u"<img"_s));
}

// Runs a program in a folder (empty means the current one) and waits up to 30 seconds. A timeout
// or a crash gives -1; otherwise it returns the exit code.
int RunIn(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

// A workbook whose worksheet lost a stretch of its rows, as the library leaves it when its
// temporary file could not take them all: the part cut and closed again by the tags that follow
// the rows, or cut off; the zip around it is sound. And a damaged byte in the packed data.
TEST(Export, PackageCheckFindsCutAndDamagedParts)
{
    QTemporaryDir dir;
    const QString book = dir.filePath(u"book.xlsx"_s);
    ExportTable(test::SampleSales(true, u"烫发"_s, 300), book, ExportFormat::Xlsx);
    // A fresh export must pass the check before the damaged variants are tried.
    EXPECT_TRUE(PackageComplete(book));

    const QString parts = dir.filePath(u"parts"_s);
    // Unpacks the workbook so the worksheet can be replaced and the folder zipped again.
    ASSERT_EQ(RunIn(u"unzip"_s, {u"-q"_s, book, u"-d"_s, parts}), 0);
    const QString sheetPath = parts + u"/xl/worksheets/sheet1.xml"_s;
    const QByteArray sheet = test::ReadAll(sheetPath);
    const qsizetype rowsEnd = sheet.indexOf("</sheetData>");
    ASSERT_GT(rowsEnd, 0);
    // The cuts fall past half of the rows. cellStart is the first "<c " from there, and cellEnd
    // lies just after the first "</c>", 4 being that tag's length.
    const qsizetype cellStart = sheet.indexOf("<c ", rowsEnd / 2);
    const qsizetype cellEnd = sheet.indexOf("</c>", rowsEnd / 2) + 4;
    const struct
    {
        const char *name;
        QByteArray sheet;
        bool complete;
    } cases[] = {
        {"repacked whole", sheet, true},
        {"cut inside a cell's tag", sheet.left(cellStart + 5) + sheet.mid(rowsEnd), false},
        {"cut after a cell", sheet.left(cellEnd) + sheet.mid(rowsEnd), false},
        {"cut off at the end", sheet.left(sheet.size() - 20), false},
        {"empty", QByteArray(), false},
    };
    // Each case writes its worksheet, repacks the whole folder into a new zip and expects the
    // check to answer as listed. The "repacked whole" case shows that repacking alone does not
    // count as damage.
    for (const auto &c : cases) {
        QFile out(sheetPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.sheet);
        out.close();
        const QString repacked = dir.filePath(u"repacked.xlsx"_s);
        // Removed first, because zip adds to an existing archive instead of starting a new one.
        QFile::remove(repacked);
        // Zipped from inside the folder with "." so members keep paths such as
        // xl/worksheets/sheet1.xml.
        ASSERT_EQ(RunIn(u"zip"_s, {u"-q"_s, u"-r"_s, repacked, u"."_s}, parts), 0);
        EXPECT_EQ(PackageComplete(repacked), c.complete) << c.name;
    }

    QByteArray bytes = test::ReadAll(book);
    // The first match of the name is taken as the one in the local header, which comes before the
    // central directory.
    const qsizetype name = bytes.indexOf("xl/worksheets/sheet1.xml"); // its local header
    ASSERT_GT(name, 0);
    // The two bytes just before the name are the little-endian length of the extra field.
    const int extra = uchar(bytes.at(name - 2)) | uchar(bytes.at(name - 1)) << 8;
    // The packed data starts after the 24-character name and the extra field.
    const qsizetype data = name + 24 + extra;
    // Flipping one bit 100 bytes into the packed data keeps the zip's structure intact while the
    // content no longer matches.
    bytes[data + 100] = char(bytes.at(data + 100) ^ 0x10);
    const QString damaged = dir.filePath(u"damaged.xlsx"_s);
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    EXPECT_FALSE(PackageComplete(damaged));
}

TEST(Export, ReplacesAnExistingFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.txt"_s);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A file far longer than the text export: bytes from it would remain if the export wrote
        // over it in place without truncating.
        f.write(QByteArray(100000, 'x'));
    }
    ExportTable(Sales(false), path, ExportFormat::Text);
    EXPECT_EQ(test::ReadAll(path), Golden(u"export_plain.txt"_s));
    // No temporary or backup file may remain beside the export.
    EXPECT_EQ(FilesIn(dir.path()), QStringList{u"a.txt"_s});
}

// The four formats that the failure tests run through.
const ExportFormat kAllFormats[] = {
    ExportFormat::Xlsx, ExportFormat::Xml, ExportFormat::Text, ExportFormat::Html};

TEST(Export, MissingFolderFailsWithAClearMessage)
{
    QTemporaryDir dir;
    // The file's folder does not exist. Each format must throw UserError with the same message
    // start and create nothing.
    const QString path = dir.filePath(u"没有这个文件夹/a.txt"_s);
    for (ExportFormat f : kAllFormats) {
        try {
            ExportTable(Sales(false), path, f);
            ADD_FAILURE() << "no error";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.message().startsWith(u"导出失败：无法在文件夹"_s))
                << e.message().toStdString();
        }
    }
    EXPECT_TRUE(FilesIn(dir.path()).isEmpty());
}

TEST(Export, ReadOnlyFolderLeavesNothing)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser may write into read-only folders";
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"只读"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    // The owner may read and enter the folder but not write into it.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    for (ExportFormat f : kAllFormats) {
        try {
            // The .xlsx name does not matter here: the format passed decides what is written, and
            // each one must fail with the export failure prefix.
            ExportTable(Sales(true), folder + u"/a.xlsx"_s, f);
            ADD_FAILURE() << "no error";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.message().startsWith(u"导出失败："_s)) << e.message().toStdString();
        }
    }
    // Nothing may be left in the folder, not even a temporary file.
    EXPECT_TRUE(FilesIn(folder).isEmpty());
    // Gives write permission back so the temporary directory can remove whatever ended up inside.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Stands in for a full disk: writes past a few kilobytes fail (as for the superuser too).
class FileSizeLimit
{
public:
    // Lowers the process's soft file size limit for the lifetime of the object. SIGXFSZ is
    // ignored, so a write past the limit fails with an error instead of ending the process. The
    // destructor restores the old limit and handler, and copying is deleted so they are restored
    // only once.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        // Only the soft limit changes; the hard limit stays as it was, so the destructor can raise
        // the soft limit again.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = nullptr;
};

TEST(Export, FullDiskKeepsThePreviousFile)
{
    QTemporaryDir dir;
    TableData big = Sales(true);
    // Distinct names keep the workbook's shared strings from packing small.
    for (int i = 0; i < 3000; ++i)
        big.rows.append({u"2026-05-04 08:00:00"_s, u"商品%1"_s.arg(i), u"洗护"_s, i, i * 1.25});
    for (ExportFormat f : kAllFormats) {
        // The name has no suffix; the format comes from the loop.
        const QString path = dir.filePath(u"报表"_s);
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("previous export");
        }
        QString message;
        {
            // The limit exists only during the export, so writing the previous file and the reads
            // afterwards run without it.
            FileSizeLimit limit(16 * 1024);
            try {
                ExportTable(big, path, f);
            } catch (const UserError &e) {
                message = e.message();
            }
        }
        // message stays empty if no error is thrown, which fails this check.
        EXPECT_TRUE(message.startsWith(u"导出失败："_s)) << int(f) << message.toStdString();
        EXPECT_EQ(test::ReadAll(path), QByteArray("previous export")) << int(f);
        EXPECT_EQ(FilesIn(dir.path()), QStringList{u"报表"_s}) << int(f);
    }
}

// Rows made as they are asked for, as a cursor hands them over; "取消" in the progress stops the
// export and leaves the file that was there.
TEST(Export, CancelledStreamLeavesThePreviousFile)
{
    QTemporaryDir dir;
    for (ExportFormat f : kAllFormats) {
        const QString path = dir.filePath(u"报表"_s);
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("previous export");
        }
        // A stream hands out rows through next, which returns false once count rows have been
        // made.
        TableStream stream;
        stream.title = u"流水"_s;
        stream.columns = Sales(false).columns;
        stream.count = 100000;
        qsizetype made = 0;
        stream.next = [&](QVariantList &row) {
            if (made == stream.count)
                return false;
            ++made;
            row = {u"2026-05-04 08:00:00"_s, u"商品%1"_s.arg(made), u"洗护"_s, 1, 1.25};
            return true;
        };
        QList<qsizetype> reported;
        // progress gets the number of rows written so far and returns false to cancel. Here the
        // second call cancels.
        stream.progress = [&](qsizetype written) {
            reported << written;
            return reported.size() < 2;
        };
        EXPECT_FALSE(ExportStream(stream, path, f)) << int(f);
        // Progress comes every 4096 rows. made being 8192 shows that no row is pulled after the
        // cancel.
        EXPECT_EQ(reported, (QList<qsizetype>{4096, 8192})) << int(f);
        EXPECT_EQ(made, 8192) << int(f);
        EXPECT_EQ(test::ReadAll(path), QByteArray("previous export")) << int(f);
        EXPECT_EQ(FilesIn(dir.path()), QStringList{u"报表"_s}) << int(f);
    }
}

TEST(Export, FooterCellsPutTheCountFirstAndSumTheirColumns)
{
    TableData t = Sales(false);
    t.columns[0].summed = true; // the count takes the first column, as in the grid
    t.columns[0].format = ColumnFormat::Integer;
    // The second row's amount is null and adds nothing to the sum.
    t.rows = {{5, u"a"_s, u"x"_s, 1, 1.5}, {7, u"b"_s, u"x"_s, 2, QVariant()}};
    // All rows: the count 2 takes the first cell instead of the sum 5 + 7, quantities give 1 + 2 =
    // 3, amounts give 1.5 shown as 1.50, and unsummed columns are empty.
    EXPECT_EQ(FooterCells(t), QStringList({u"记录:2"_s, u""_s, u""_s, u"3"_s, u"1.50"_s}));
    // Only row index 1: count 1, quantity 2, and its null amount sums to 0.00.
    EXPECT_EQ(FooterCells(t, {1}), QStringList({u"记录:1"_s, u""_s, u""_s, u"2"_s, u"0.00"_s}));
    // An empty list means no rows, not all rows: count 0 and zero sums.
    EXPECT_EQ(FooterCells(t, {}), QStringList({u"记录:0"_s, u""_s, u""_s, u"0"_s, u"0.00"_s}));
}

} // namespace
