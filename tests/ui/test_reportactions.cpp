/*
 * Tests the report actions: exporting a table through a scripted save dialog, replacing existing
 * files, unknown formats and write failures, rendering a template to PDF, printing through the
 * preview dialog, rejecting a broken template, and the template editor. The fixture sets the clock
 * to 1 May 2026 and names the operator. The files object answers each file dialog with a path and
 * an optional filter and records the captions and filters it was shown. PDF contents are read back
 * with the external pdftotext tool and compared in a normalized, whitespace-free form, so page
 * layout does not affect the checks.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <QTimer>

#include "core/reports/export.h"
#include "core/reports/reporttemplate.h"
#include "core/usererror.h"
#include "sampletable.h"
#include "scripted.h"
#include "testhome.h"
#include "ui/context/appcontext.h"
#include "ui/widgets/f_template_editor.h"
#include "ui/widgets/reportactions.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

// The text argument carries angle brackets, an ampersand, quotes and a tab, so every export format
// has to escape it; extraRows adds rows after the sample ones.
TableData Sales(int extraRows = 0)
{
    return test::SampleSales(false, u"烫发 <特价> & \"染\t发\""_s, extraRows);
}

// Text compared without blanks and in compatibility form: the CJK font's glyphs of some
// characters are shared with radical forms, which a PDF's text layer then names (⽇ for 日).
QString Plain(const QString &text)
{
    // NFKC maps radical forms back to their characters; the one code point that remains is mapped
    // to 页 by hand, and all whitespace goes, so pdftotext's line breaks do not matter.
    QString plain = text.normalized(QString::NormalizationForm_KC).replace(QChar(0x2EDA), u'页');
    plain.remove(QRegularExpression(u"\\s+"_s));
    return plain;
}

QString PdfText(const QString &pdf, int page = 0)
{
    QStringList args;
    // A positive page limits the text to that page through -f and -l; 0 reads the whole document,
    // and "-" sends the text to stdout.
    if (page > 0)
        args << u"-f"_s << QString::number(page) << u"-l"_s << QString::number(page);
    args << pdf << u"-"_s;
    QProcess p;
    p.start(u"pdftotext"_s, args);
    // After a 30 s timeout or a nonzero exit, the failure is recorded and the empty result makes
    // the later contains checks fail instead of crashing.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext: " << p.readAllStandardError().toStdString();
        return {};
    }
    return Plain(QString::fromUtf8(p.readAllStandardOutput()));
}

// Replaces the editor's text the way typing does (setPlainText would count as unmodified).
void Type(QPlainTextEdit *editor, const QString &text)
{
    editor->selectAll();
    editor->insertPlainText(text);
}

class ReportActions : public test::WindowFixture
{
protected:
    // The operator name set here is the one the PDF checks look for.
    ReportActions()
        : WindowFixture(QDateTime(QDate(2026, 5, 1), QTime(8, 0)), Data::Closed)
    {
        ctx.session().userName = u"张三"_s;
    }

    QString out(const QString &name) const
    {
        return home.file(name);
    }
};

TEST_F(ReportActions, ExportAsksWhereAndWritesTheChosenFormat)
{
    // A name without an extension gets the chosen filter's.
    files->answer(out(u"明细"_s), u"文本文件 (*.txt)"_s);
    ExportGrid(ctx, nullptr, Sales());
    // Compared byte for byte with the stored expected export.
    EXPECT_EQ(test::ReadAll(out(u"明细.txt"_s)),
              test::ReadAll(QStringLiteral(MORVIQUE_TEST_DATA) + u"/export_plain.txt"_s));
    ASSERT_EQ(files->captions, QStringList{u"导出为"_s});
    // All filters arrive as one string joined by ";;".
    const QStringList filters = files->filters.first().split(u";;"_s);
    ASSERT_EQ(filters.size(), 5);
    EXPECT_EQ(filters.at(0), u"Excel 2007+ (*.xlsx)"_s);
    EXPECT_TRUE(filters.at(1).startsWith(u"Excel文件 (*.xls)"_s));
    EXPECT_TRUE(filters.at(1).contains(u"Excel 2007+"_s)); // says what a .xls name gets
    EXPECT_EQ(filters.at(2), u"XML文件 (*.xml)"_s);
    EXPECT_EQ(filters.at(3), u"文本文件 (*.txt)"_s);
    EXPECT_EQ(filters.at(4), u"网页文件 (*.html)"_s);

    // Without a chosen filter the first one decides: an Excel workbook.
    files->answer(out(u"明细2"_s));
    ExportGrid(ctx, nullptr, Sales());
    // "PK" opens every zip file, and so every xlsx workbook.
    EXPECT_TRUE(test::ReadAll(out(u"明细2.xlsx"_s)).startsWith("PK"));

    // The extension is compared upper-cased.
    files->answer(out(u"明细3.XlS"_s));
    ExportGrid(ctx, nullptr, Sales());
    // The name is kept as typed while the content is a workbook.
    EXPECT_TRUE(test::ReadAll(out(u"明细3.XlS"_s)).startsWith("PK"));

    // Cancelled: nothing happens.
    files->answer(QString());
    ExportGrid(ctx, nullptr, Sales());
}

TEST_F(ReportActions, ExportAsksBeforeReplacingAFile)
{
    const QString path = out(u"明细.xml"_s);
    files->answer(path);
    ExportGrid(ctx, nullptr, Sales());
    const QByteArray first = test::ReadAll(path);
    ASSERT_TRUE(first.contains("洗发水"));

    TableData other = Sales();
    // Dropping the first row removes 洗发水, so the file's content tells which export wrote it.
    other.rows.removeFirst();
    const QString question = u"文件“明细.xml”已存在，要替换它吗？"_s;
    files->answer(path);
    prompt->expect(Kind::Question, u"提示"_s, question, Prompt::Answer::No);
    ExportGrid(ctx, nullptr, other);
    EXPECT_EQ(test::ReadAll(path), first);

    files->answer(path);
    prompt->expect(Kind::Question, u"提示"_s, question, Prompt::Answer::Yes);
    ExportGrid(ctx, nullptr, other);
    EXPECT_FALSE(test::ReadAll(path).contains("洗发水"));
    EXPECT_TRUE(test::ReadAll(path).contains("剪发"));
}

TEST_F(ReportActions, UnsupportedFormatWritesNothing)
{
    // .doc matches none of the five filters.
    files->answer(out(u"明细.doc"_s));
    prompt->expect(Kind::Info, u"温馨提示"_s, u"不支持的导出格式"_s);
    ExportGrid(ctx, nullptr, Sales());
    EXPECT_FALSE(QFile::exists(out(u"明细.doc"_s)));
    EXPECT_TRUE(prompt->done());
}

TEST_F(ReportActions, ExportFailureIsShown)
{
    const QString path = out(u"没有的文件夹/明细.txt"_s);
    QString expected;
    // The expected text comes from ExportTable itself, so the check does not depend on the
    // system's wording of the error.
    try {
        ExportTable(Sales(), path, ExportFormat::Text);
    } catch (const UserError &e) {
        expected = e.message();
    }
    ASSERT_TRUE(expected.startsWith(u"导出失败："_s));
    files->answer(path);
    prompt->expect(Kind::Error, u"温馨提示"_s, expected);
    ExportGrid(ctx, nullptr, Sales());
}

TEST_F(ReportActions, PdfHoldsTheReportWithRepeatedHeadersAndPageNumbers)
{
    // Period from 1 to 31 May; the operator appears in the page header.
    ReportInfo info{u"美丽发廊"_s,
                    u"张三"_s,
                    QDateTime(QDate(2026, 5, 1), QTime(0, 0)),
                    QDateTime(QDate(2026, 5, 31), QTime(23, 59, 59)),
                    QDateTime(QDate(2026, 6, 1), QTime(9, 30))};
    // The four sample rows plus 100 more give 104 records, enough for at least three pages.
    TableData data = Sales(100);
    const RenderedReport report = RenderReport(DefaultTemplate(data), data, info);
    ASSERT_TRUE(report.ok());
    const QString pdf = out(u"报表.pdf"_s);
    ASSERT_TRUE(RenderReportToPdf(report.html, pdf));

    const QString all = PdfText(pdf);
    for (const QString &part : {u"零售出库明细"_s,
                                u"美丽发廊"_s,
                                u"起止时间：2026-05-01 至 2026-05-31"_s,
                                u"操作员：张三"_s,
                                u"洗发水"_s,
                                u"护理100"_s,
                                u"记录:104"_s,
                                u"1248.25"_s}) {
        EXPECT_TRUE(all.contains(Plain(part))) << part.toStdString();
    }
    // Plain is applied to the pattern too, removing its spaces the way it removes them from the
    // text.
    static const QRegularExpression total(Plain(u"第 1 页 / 共 (\\d+) 页"_s));
    const QRegularExpressionMatch m = total.match(all);
    ASSERT_TRUE(m.hasMatch()) << all.toStdString();
    const int pages = m.captured(1).toInt();
    ASSERT_GE(pages, 3);
    // A later page starts with the table's header again and carries its number.
    const QString second = PdfText(pdf, 2);
    EXPECT_TRUE(second.contains(Plain(u"商品名称"_s)));
    EXPECT_TRUE(second.contains(Plain(u"第 2 页 / 共 %1 页"_s.arg(pages))));
    EXPECT_FALSE(second.contains(Plain(u"洗发水"_s)));
}

TEST_F(ReportActions, PreviewExportsPdfWithTheWindowsPeriod)
{
    // With direct printing off, PrintReport is expected to open a preview dialog.
    ctx.config().setPrintDirect(false);
    QWidget window;
    const Period period{QDateTime(QDate(2026, 5, 1), QTime(0, 0)),
                        QDateTime(QDate(2026, 5, 3), QTime(23, 59, 59))};

    const QString pdf = out(u"预览.pdf"_s);
    files->answer(pdf);
    bool triggered = false;
    bool sawPreview = false;
    // PrintReport blocks in the preview's modal loop, so drive polls every 20 ms until the preview
    // is the active modal, triggers its PDF action, which saves through the scripted dialog, and
    // rejects it so PrintReport returns.
    std::function<void()> drive = [&] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!preview) {
            QTimer::singleShot(20, drive);
            return;
        }
        sawPreview = true;
        if (auto *action = preview->findChild<QAction *>(u"actionPdf"_s)) {
            action->trigger();
            triggered = true;
        }
        preview->reject();
    };
    QTimer::singleShot(0, drive);
    PrintReport(ctx, &window, u"零售出库明细"_s, Sales(), period);
    ASSERT_TRUE(sawPreview);
    ASSERT_TRUE(triggered);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(Plain(u"起止时间：2026-05-01 至 2026-05-03"_s)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(Plain(u"操作员：张三"_s)));
    // The four sample rows.
    EXPECT_TRUE(text.contains(Plain(u"记录:4"_s)));
}

TEST_F(ReportActions, PrintRefusesABrokenTemplate)
{
    SaveTemplate(u"零售出库明细"_s, u"<p>\n{{#rows}}{{goods}}</p>"_s);
    prompt->expect(Kind::Error,
                   u"温馨提示"_s,
                   u"报表模板“%1”有误，请先在“零售出库明细设计”中改正：\n"
                   "第2行：“{{#rows}}”缺少结束标签“{{/rows}}”"_s.arg(
                       QDir::toNativeSeparators(TemplatePath(u"零售出库明细"_s))));
    // No parent; the scripted error prompt is the only expected outcome.
    PrintReport(ctx, nullptr, u"零售出库明细"_s, Sales());
}

TEST_F(ReportActions, EditorPreviewsFollowsTheTextAndSaves)
{
    // With no saved template, the editor starts from the default one and is unmodified.
    Tt_template_editor w(ctx, u"零售出库明细"_s, Sales(), ReportInfo{});
    EXPECT_EQ(w.editor()->toPlainText(), DefaultTemplate(Sales()));
    EXPECT_TRUE(w.preview()->toPlainText().contains(u"洗发水"_s));
    EXPECT_FALSE(w.isModified());

    // A broken template shows its error in the preview once the typing pauses.
    Type(w.editor(), u"<h1>{{title}}</h1>\n{{#rows}}{{goods}}"_s);
    // The preview updates after a pause in typing, so this waits up to 3 s for the error text.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return w.preview()->toPlainText().contains(u"报表模板有误"_s);
        },
        3000));
    EXPECT_TRUE(w.preview()->toPlainText().contains(u"第2行"_s));
    EXPECT_FALSE(w.lastRender().ok());

    // A name the report does not have renders empty, and the preview says so.
    Type(w.editor(), u"<p>{{#rows}}{{goods}}/{{price}};{{/rows}}</p>"_s);
    // Renders at once instead of waiting for the pause.
    w.refreshPreview();
    const QString shown = w.preview()->toPlainText();
    // price renders empty, so each row shows as "洗发水/;".
    EXPECT_TRUE(shown.contains(u"洗发水/;"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"报表中没有“price”，显示为空"_s)) << shown.toStdString();

    // Section tags and variables are coloured differently.
    const QList<QTextLayout::FormatRange> formats =
        w.editor()->document()->firstBlock().layout()->formats();
    QSet<QRgb> colours;
    for (const QTextLayout::FormatRange &r : formats)
        colours.insert(r.format.foreground().color().rgb());
    EXPECT_GE(colours.size(), 3); // tag, section, variable

    ASSERT_TRUE(w.isModified());
    QTest::mouseClick(w.findChild<QPushButton *>(u"btnSave"_s), Qt::LeftButton);
    EXPECT_FALSE(w.isModified());
    EXPECT_EQ(test::ReadAll(TemplatePath(u"零售出库明细"_s)),
              u"<p>{{#rows}}{{goods}}/{{price}};{{/rows}}</p>"_s.toUtf8());

    // Closing with unsaved changes asks; "No" leaves the saved file as it was.
    w.restoreDefault();
    EXPECT_TRUE(w.isModified());
    prompt->expect(Kind::Question, u"提示"_s, u"报表模板已修改，是否保存？"_s, Prompt::Answer::No);
    w.reject();
    EXPECT_EQ(test::ReadAll(TemplatePath(u"零售出库明细"_s)),
              u"<p>{{#rows}}{{goods}}/{{price}};{{/rows}}</p>"_s.toUtf8());
}

TEST_F(ReportActions, EditorStartsFromTheSavedTemplateAndSavesOnClose)
{
    // A saved template is loaded in place of the default.
    SaveTemplate(u"单据明细"_s, u"<p>{{title}}</p>"_s);
    Tt_template_editor w(ctx, u"单据明细"_s, Sales(), ReportInfo{});
    EXPECT_EQ(w.editor()->toPlainText(), u"<p>{{title}}</p>"_s);
    Type(w.editor(), u"<p>{{title}}！</p>"_s);
    prompt->expect(Kind::Question, u"提示"_s, u"报表模板已修改，是否保存？"_s, Prompt::Answer::Yes);
    w.reject();
    EXPECT_EQ(test::ReadAll(TemplatePath(u"单据明细"_s)), u"<p>{{title}}！</p>"_s.toUtf8());
}

} // namespace
