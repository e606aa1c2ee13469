/*
 * Implements the export and report commands. The three ExportGrid overloads all end in the
 * ExportWriter one: it asks for a target through ChooseTarget, derives the format from the chosen
 * path, runs the writer, and turns UserError and DbError into messages. PrintReport renders the
 * template with the rows and a ReportInfo (shop, operator, print time, period), then prints
 * directly or opens a preview whose toolbar gains a PDF export; both routes paint through
 * PaintReport. RenderReportToPdf paints the same HTML into an in-memory A4 PDF, and only after
 * that succeeds does it open the target file.
 */
#include "ui/widgets/reportactions.h"

#include <functional>
#include <optional>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>

#include "core/data/db.h"
#include "core/data/safefile.h"
#include "core/reports/columns.h"
#include "core/reports/export.h"
#include "core/reports/reporttemplate.h"
#include "core/usererror.h"
#include "modules/printmodule.h"
#include "ui/context/appcontext.h"
#include "ui/context/appinfo.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/context/printing.h"
#include "ui/widgets/f_template_editor.h"
#include "ui/widgets/progresswait.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The first choice writes what the operator most likely wants; a .xls name is accepted for
// habit's sake and gets the same Excel 2007+ content.
const QString kExportFilters = u"Excel 2007+ (*.xlsx);;"
                               "Excel文件 (*.xls)（以Excel 2007+格式保存）;;"
                               "XML文件 (*.xml);;"
                               "文本文件 (*.txt);;"
                               "网页文件 (*.html)"_s;

// Both report fonts use this family list and differ only in point size: 9 for the body and 8 for
// the page footer in PaintReport.
QFont ReportFont(qreal points)
{
    QFont f;
    f.setFamilies({u"Noto Sans CJK SC"_s, u"Noto Serif CJK SC"_s});
    f.setPointSizeF(points);
    return f;
}

// The extension of a filter such as "文本文件 (*.txt)", with its dot.
QString FilterExtension(const QString &filter)
{
    // Captures the dotted extension inside "(*.ext)", so "文本文件 (*.txt)" gives ".txt". Only letters
    // and digits are accepted, so a "(*.*)" filter yields an empty string. The pattern is static,
    // so it is compiled once.
    static const QRegularExpression pattern(u"\\(\\*(\\.[A-Za-z0-9]+)\\)"_s);
    const QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Asks the save dialog for a file; a name without an extension gets the chosen filter's. An
// existing file is replaced only when the operator agrees. Empty when cancelled.
QString ChooseTarget(AppContext &ctx,
                     QWidget *parent,
                     const QString &caption,
                     const QString &suggestedName,
                     const QString &filters,
                     const std::function<bool(const QString &)> &accepted)
{
    // The dialog starts in the configured export folder when a configuration exists and names one.
    // Otherwise it starts from the bare suggested name.
    const QString folder = ctx.config().exists() ? ctx.config().exportFolder() : QString();
    const QString start = folder.isEmpty() ? suggestedName : QDir(folder).filePath(suggestedName);
    // The preselected filter is the first one, which is Excel 2007+ for kExportFilters. It is
    // passed by pointer so the dialog can report the filter the operator picked.
    QString chosenFilter = filters.section(u";;"_s, 0, 0);
    QString path = ctx.files().saveFile(parent, caption, start, filters, &chosenFilter);
    if (path.isEmpty())
        return {};
    // A typed name "报表" with the text filter chosen becomes "报表.txt". When the chosen filter has
    // no extension, the first extension in the whole filter string is used instead, which is
    // ".xlsx" for kExportFilters.
    if (QFileInfo(path).suffix().isEmpty()) {
        QString ext = FilterExtension(chosenFilter);
        if (ext.isEmpty())
            ext = FilterExtension(filters);
        path += ext;
    }
    // The caller's check runs before the overwrite question, so a rejected path never asks about
    // replacing. Callers treat the empty result as a cancel.
    if (!accepted(path))
        return {};
    // Only an explicit Yes goes on; every other answer cancels.
    if (QFileInfo::exists(path)) {
        const auto answer = ctx.prompt().question(
            parent, kTip, u"文件“%1”已存在，要替换它吗？"_s.arg(QFileInfo(path).fileName()));
        if (answer != Prompt::Answer::Yes)
            return {};
    }
    return path;
}

// The unit name wins, and the shop title is used only when the unit name is empty.
QString ShopName(AppContext &ctx)
{
    const QString unit = ctx.config().unitName();
    return unit.isEmpty() ? ctx.config().shopTitle() : unit;
}

// The period is shown on the report as given; windows without a period bar pass an empty Period.
ReportInfo InfoFor(AppContext &ctx, const Period &period)
{
    ReportInfo info;
    info.shop = ShopName(ctx);
    info.operatorName = ctx.session().userName;
    info.printedAt = ctx.clock().now();
    info.periodStart = period.start;
    info.periodEnd = period.end;
    return info;
}

// Left, top, right and bottom in millimetres. The print document and the PDF writer both use these
// margins, so printed and exported pages lay out alike.
const QMarginsF kReportMarginsMm(15, 12, 15, 10);

void ExportPdf(AppContext &ctx, QWidget *parent, const QString &title, const QString &html)
{
    // There is only one filter, so every path is accepted.
    const QString path = ChooseTarget(
        ctx, parent, u"导出PDF"_s, title + u".pdf"_s, u"PDF文件 (*.pdf)"_s, [](const QString &) {
            return true;
        });
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = RenderReportToPdf(html, path);
    QApplication::restoreOverrideCursor();
    // A false result covers both a failed paint and a failed file write, and both show this one
    // message.
    if (!ok) {
        ctx.prompt().error(
            parent,
            kHintCaption,
            u"导出失败：无法写入文件“%1”，请检查文件夹是否允许写入、磁盘是否已满"_s.arg(
                QDir::toNativeSeparators(path)));
    }
}

} // namespace

void ExportGrid(AppContext &ctx, QWidget *parent, const TableData &data)
{
    // The table becomes a stream so that tables and streamed rows share one writing path.
    ExportGrid(ctx, parent, StreamOf(data));
}

void ExportGrid(AppContext &ctx, QWidget *parent, TableStream rows)
{
    // The title is copied before `rows` is moved into the lambda, so it is not read from a
    // moved-from object.
    const QString title = rows.title;
    ExportGrid(ctx,
               parent,
               ExportWriter{title,
                            [parent, rows = std::move(rows)](const QString &path,
                                                             ExportFormat format) mutable {
                                // The progress window lives only for one write call. rows.progress
                                // holds a reference to it, so the callback is set inside the call,
                                // which is why the lambda is mutable. The callback passes the
                                // window's step result back to the stream writer.
                                ProgressWait progress(parent, ProgressWait::Export(rows.count));
                                rows.progress = [&progress](qsizetype written) {
                                    return progress.step(written);
                                };
                                return ExportStream(rows, path, format);
                            }});
}

void ExportGrid(AppContext &ctx, QWidget *parent, const ExportWriter &writer)
{
    std::optional<ExportFormat> format;
    const QString path =
        ChooseTarget(ctx, parent, u"导出为"_s, writer.title, kExportFilters, [&](const QString &p) {
            format = ExportFormatForPath(p);
            if (!format)
                ctx.prompt().info(parent, kHintCaption, u"不支持的导出格式"_s);
            return format.has_value();
        });
    if (path.isEmpty())
        return;
    // The writer's false result (operator cancelled) is ignored, so a cancelled export shows no
    // message. Exceptions of other types propagate.
    try {
        writer.write(path, *format);
    } catch (const UserError &e) {
        ctx.prompt().error(parent, kHintCaption, e.message());
    } catch (const DbError &e) {
        ReportFailure(
            ctx, parent, e, u"导出失败：读取数据时出错，请重新查询后再试"_s, kHintCaption);
    }
}

void DesignReport(AppContext &ctx,
                  QWidget *parent,
                  const QString &templateName,
                  const TableData &data,
                  const Period &period)
{
    // The editor is modal and gets the rows for its preview.
    Tt_template_editor editor(ctx, templateName, data, InfoFor(ctx, period), parent);
    editor.exec();
}

void PrintReport(AppContext &ctx,
                 QWidget *parent,
                 const QString &templateName,
                 const TableData &data,
                 const Period &period)
{
    const RenderedReport report =
        RenderReport(LoadTemplate(templateName, data), data, InfoFor(ctx, period));
    // A template that does not render stops printing. The message names the template file, the
    // "<name>设计" menu to fix it in, and the render error.
    if (!report.ok()) {
        ctx.prompt().error(
            parent,
            kHintCaption,
            u"报表模板“%1”有误，请先在“%2设计”中改正：\n%3"_s.arg(
                QDir::toNativeSeparators(TemplatePath(templateName)), templateName, report.error));
        return;
    }

    // Without a print module, the operator gets kNoPrintModule instead.
    PrintModule *printing = Printing();
    if (!printing) {
        ctx.prompt().error(parent, kHintCaption, QString::fromUtf16(kNoPrintModule));
        return;
    }
    const PrintModule::Document document{data.title, kProductName, kReportMarginsMm};
    const QString html = report.html;
    // One paint callback serves both direct printing and preview. It passes the page range it is
    // asked for straight to PaintReport.
    const PrintModule::Paint paint = [html](QPagedPaintDevice &device, int from, int to) {
        PaintReport(device, html, from, to);
    };
    // With direct printing configured, the preview and its PDF action are skipped.
    if (ctx.config().printDirect()) {
        printing->print(parent, u"打印 - "_s + data.title, document, paint);
        return;
    }
    printing->preview(parent,
                      u"打印预览 - "_s + data.title,
                      QSize(960, 900),
                      document,
                      paint,
                      [&](QDialog &preview) {
                          // The action goes on the first toolbar found in the preview. A preview
                          // without a toolbar simply gets no PDF export.
                          if (auto *bar = preview.findChild<QToolBar *>()) {
                              bar->addSeparator();
                              QAction *pdf = bar->addAction(
                                  preview.style()->standardIcon(QStyle::SP_DialogSaveButton),
                                  u"导出PDF"_s);
                              pdf->setObjectName(u"actionPdf"_s);
                              pdf->setToolTip(u"将报表保存为PDF文件"_s);
                              // The preview is the connection's context, so the connection ends
                              // when the dialog is destroyed.
                              QObject::connect(pdf, &QAction::triggered, &preview, [&] {
                                  ExportPdf(ctx, &preview, data.title, html);
                              });
                          }
                      });
}

bool PaintReport(QPagedPaintDevice &device, const QString &html, int fromPage, int toPage)
{
    QTextDocument doc;
    // Laid out for the device itself, so fonts and lengths come out at its resolution.
    doc.documentLayout()->setPaintDevice(&device);
    doc.setDefaultFont(ReportFont(9));
    doc.setDocumentMargin(0);
    doc.setHtml(html);

    // The footer band is one footer-font line plus 4 points of space. At 600 dpi, 4 points is
    // 600·4/72 ≈ 33 pixels.
    const int dpi = device.logicalDpiY();
    const QRectF area = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const QFont footerFont = ReportFont(8);
    // The bottom band holds the page number; the document gets the rest of the page.
    const qreal band = QFontMetricsF(footerFont, &device).height() + dpi * 4.0 / 72.0;
    const QSizeF body(area.width(), area.height() - band);
    doc.setPageSize(body);

    const int pages = doc.pageCount();
    // A page number of 0 or less means "from the start" or "to the end". With 5 pages, (0,0) gives
    // 1..5, (7,0) gives 5..5, and (4,3) gives 4..4, because the last page is never below the
    // first.
    const int first = qBound(1, fromPage > 0 ? fromPage : 1, pages);
    const int last = qBound(first, toPage > 0 ? toPage : pages, pages);

    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int page = first; page <= last; ++page) {
        // newPage is called only between pages, and a failure stops painting with false.
        if (page > first && !device.newPage())
            return false;
        painter.save();
        // The document is laid out as one tall strip of page-sized slices. Page 3 with a body
        // height of 6000 px shifts the painter up by 12000 and clips to that slice.
        const QRectF view(0, (page - 1) * body.height(), body.width(), body.height());
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        // Text is forced to black whatever the application palette is.
        context.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();

        painter.setFont(footerFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, body.height(), body.width(), band),
                         Qt::AlignHCenter | Qt::AlignBottom,
                         u"第 %1 页 / 共 %2 页"_s.arg(page).arg(pages));
    }
    // A failure to finish the device also counts as a failed paint.
    return painter.end();
}

bool RenderReportToPdf(const QString &html, const QString &pdfPath)
{
    // Built in memory first: the PDF writer does not notice a short write on a full disk.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        // The PDF uses 600 dpi, A4, and the same margins as printing.
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(kReportMarginsMm, QPageLayout::Millimeter);
        writer.setCreator(kProductName);
        // The probe document exists only to read the HTML title into the PDF metadata.
        QTextDocument probe;
        probe.setHtml(html);
        writer.setTitle(probe.metaInformation(QTextDocument::DocumentTitle));
        // Returning here, before the file is opened, leaves the target untouched.
        if (!PaintReport(writer, html))
            return false;
    }
    AtomicFile file(pdfPath);
    if (!file.open())
        return false;
    file.device().write(pdf.data());
    // The result is the commit's result.
    return file.commit();
}

} // namespace mv
