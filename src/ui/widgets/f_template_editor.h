#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include "core/reports/columns.h"
#include "core/reports/reporttemplate.h"
#include "ui/context/f_base_1.h"

class QComboBox;
class QPagedPaintDevice;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
class QTimer;

namespace mv {

// Colours HTML tags, attribute values, entities and comments, and the Mustache tags on top.
class TemplateHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit TemplateHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    QTextCharFormat m_tag;
    QTextCharFormat m_value;
    QTextCharFormat m_entity;
    QTextCharFormat m_comment;
    QTextCharFormat m_variable;
    QTextCharFormat m_section;
};

// The report designer: the template's text on the left, the report rendered on the window's
// current rows on the right, following the typing after a short pause. Errors of the template
// show in the preview. "保存" writes prints/<name>.html.
class Tt_template_editor : public Tt_base_1
{
    Q_OBJECT
public:
    // Rows shown in the preview; the footer still counts all of them.
    static constexpr int kPreviewRows = 500;

    Tt_template_editor(AppContext &ctx,
                       const QString &templateName,
                       const TableData &table,
                       const ReportInfo &info,
                       QWidget *parent = nullptr);

    QPlainTextEdit *editor() const
    {
        return m_editor;
    }
    QTextBrowser *preview() const
    {
        return m_preview;
    }
    const RenderedReport &lastRender() const
    {
        return m_rendered;
    }
    bool isModified() const;
    // Renders the preview now instead of after the pause.
    void refreshPreview();
    // Saves the template; false (after telling the operator) when it could not be written.
    bool save();
    // Replaces the text with the generated default (undoable; not saved).
    void restoreDefault();

public slots:
    // Asks to save unsaved changes before closing.
    void reject() override;

private:
    void insertField(int index);
    void updateStatus();

    QString m_name;
    TableData m_data;
    ReportInfo m_info;
    RenderedReport m_rendered;
    QPlainTextEdit *m_editor = nullptr;
    QTextBrowser *m_preview = nullptr;
    QComboBox *m_fields = nullptr;
    QLabel *m_status = nullptr;
    QTimer *m_debounce = nullptr;
};

// Lays a rendered report out on A4 pages of `device` (a printer or a PDF writer): table headers
// repeat on every page and the pages are numbered at the bottom. Pages outside fromPage..toPage
// (1-based; 0 means unlimited) are skipped. False when the device cannot be painted on.
bool PaintReport(QPagedPaintDevice &device, const QString &html, int fromPage = 0, int toPage = 0);
// Writes a rendered report as a PDF file; the file under `pdfPath` is replaced only when complete.
bool RenderReportToPdf(const QString &html, const QString &pdfPath);

} // namespace mv
