/*
 * Builds the report template designer: a plain-text editor coloured by TemplateHighlighter beside
 * a preview rendered from the window's table data. Each edit restarts a single-shot timer whose
 * timeout calls refreshPreview. refreshPreview renders at most kPreviewRows rows, adds notices for
 * unknown names and cut-off rows, and refreshes the status line. The status line combines whether
 * the template file exists, the document's modified flag, and the last render's error or warning
 * count. Closing goes through reject, which offers to save unsaved edits and keeps the window open
 * if saving fails.
 */
#include "ui/widgets/f_template_editor.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "core/usererror.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Block state handed to the next line when a <!-- comment is not closed on this one; state 0 means
// no comment is open.
constexpr int kInComment = 1;

// Bold is set only on request, while italic is always set explicitly, to true or false.
QTextCharFormat Format(const QColor &colour, bool bold = false, bool italic = false)
{
    QTextCharFormat f;
    f.setForeground(colour);
    if (bold)
        f.setFontWeight(QFont::Bold);
    f.setFontItalic(italic);
    return f;
}

} // namespace

TemplateHighlighter::TemplateHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
    , m_tag(Format(QColor(0x1f, 0x4e, 0x9c)))
    , m_value(Format(QColor(0xa3, 0x15, 0x15)))
    , m_entity(Format(QColor(0x6a, 0x1b, 0x9a)))
    , m_comment(Format(QColor(0x80, 0x80, 0x80), false, true))
    , m_variable(Format(QColor(0xb3, 0x5c, 0x00), true))
    , m_section(Format(QColor(0x00, 0x7a, 0x3d), true))
{
    m_section.setBackground(QColor(0xe8, 0xf5, 0xe9));
    m_variable.setBackground(QColor(0xff, 0xf3, 0xe0));
}

// Formats one line in layers, and later passes overwrite earlier ones: tags with their quoted
// values, then entities, then HTML comments, then Mustache tags. So a {{...}} inside an attribute
// or a comment still shows in its Mustache colour.
void TemplateHighlighter::highlightBlock(const QString &text)
{
    // The closing > is optional, so a tag that is still being typed, or that runs past the line,
    // is coloured to the end of its match.
    static const QRegularExpression tag(u"</?[A-Za-z!][^>]*>?"_s);
    static const QRegularExpression value(u"\"[^\"]*\"|'[^']*'"_s);
    static const QRegularExpression entity(u"&#?[A-Za-z0-9]+;"_s);
    // Matches both {{...}} and {{{...}}}; group 1 captures an optional sigil after the braces and
    // spaces, and that sigil picks the format below.
    static const QRegularExpression mustache(u"\\{\\{\\{?\\s*([#^/!>&=]?)[^}]*\\}?\\}\\}"_s);

    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        setFormat(int(m.capturedStart()), int(m.capturedLength()), m_tag);
        const QString inner = m.captured();
        // Quoted values are searched only inside the tag's text, so their offsets are relative to
        // the tag and must be shifted by the tag's start.
        for (auto v = value.globalMatch(inner); v.hasNext();) {
            const QRegularExpressionMatch vm = v.next();
            setFormat(
                int(m.capturedStart() + vm.capturedStart()), int(vm.capturedLength()), m_value);
        }
    }
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        setFormat(int(m.capturedStart()), int(m.capturedLength()), m_entity);
    }

    // Comments may span lines.
    setCurrentBlockState(0);
    // A line continuing an open comment is formatted from column 0; otherwise formatting starts at
    // the first <!--, if there is one.
    qsizetype start = previousBlockState() == kInComment ? 0 : text.indexOf(u"<!--"_s);
    while (start >= 0) {
        const qsizetype end = text.indexOf(u"-->"_s, start);
        qsizetype length;
        if (end < 0) {
            setCurrentBlockState(kInComment);
            length = text.size() - start;
        } else {
            // The +3 takes in the closing -->; for "<!-- x -->" at start 0, end is 7 and length is
            // 10.
            length = end - start + 3;
        }
        setFormat(int(start), int(length), m_comment);
        // When the comment ran to the end of the line, start + length equals the text size,
        // indexOf returns -1, and the loop ends.
        start = text.indexOf(u"<!--"_s, start + length);
    }

    for (auto it = mustache.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString sigil = m.captured(1);
        // # ^ / take the section format and ! takes the comment format; any other sigil, or none,
        // gets the variable format.
        const bool section = sigil == u"#"_s || sigil == u"^"_s || sigil == u"/"_s;
        setFormat(int(m.capturedStart()),
                  int(m.capturedLength()),
                  sigil == u"!"_s ? m_comment
                  : section       ? m_section
                                  : m_variable);
    }
}

Tt_template_editor::Tt_template_editor(AppContext &ctx,
                                       const QString &templateName,
                                       const TableData &table,
                                       const ReportInfo &info,
                                       QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_name(templateName)
    , m_data(table)
    , m_info(info)
{
    setObjectName(u"Tt_template_editor"_s);
    setWindowTitle(u"报表设计 - "_s + templateName);

    auto *save = new QPushButton(u"保存"_s, this);
    save->setObjectName(u"btnSave"_s);
    save->setShortcut(QKeySequence::Save);
    save->setToolTip(u"保存到 prints/%1.html（Ctrl+S）"_s.arg(templateName));
    auto *restore = new QPushButton(u"恢复默认"_s, this);
    restore->setObjectName(u"btnDefault"_s);
    restore->setToolTip(u"换成按当前列生成的默认模板（可撤销）"_s);
    m_fields = new QComboBox(this);
    m_fields->setObjectName(u"cbbFields"_s);
    m_fields->addItem(u"插入字段…"_s);
    // Item 0 is a prompt; each column item shows its caption and tag, and its item data holds the
    // bare field name that insertField wraps in braces.
    for (const ColumnSpec &col : m_data.columns)
        m_fields->addItem(u"%1  {{%2}}"_s.arg(col.caption, col.field), col.field);
    // Fixed names listed after the columns, in the same label-and-tag form.
    for (const auto &[name, label] : std::initializer_list<std::pair<QString, QString>>{
             {u"title"_s, u"标题"_s},
             {u"shop"_s, u"单位名称"_s},
             {u"operator"_s, u"操作员"_s},
             {u"period_start"_s, u"起始日期"_s},
             {u"period_end"_s, u"终止日期"_s},
             {u"printed_at"_s, u"打印时间"_s},
             {u"row_number"_s, u"序号"_s},
             {u"footer.count_text"_s, u"记录数"_s}}) {
        m_fields->addItem(u"%1  {{%2}}"_s.arg(label, name), name);
    }
    auto *close = new QPushButton(u"关闭"_s, this);
    close->setObjectName(u"btnClose"_s);

    auto *tools = new QHBoxLayout;
    tools->addWidget(save);
    tools->addWidget(restore);
    tools->addWidget(m_fields);
    tools->addStretch(1);
    tools->addWidget(close);

    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(u"templateText"_s);
    QFont mono(u"Noto Sans Mono CJK SC"_s);
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(10);
    m_editor->setFont(mono);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stops fall every four space widths of the chosen font.
    m_editor->setTabStopDistance(QFontMetricsF(mono).horizontalAdvance(u' ') * 4);
    m_editor->setMinimumSize(560, 620);
    // The highlighter's parent is the document, which owns and deletes it.
    new TemplateHighlighter(m_editor->document());

    m_preview = new QTextBrowser(this);
    m_preview->setObjectName(u"preview"_s);
    // Links in the preview are not followed, so clicking one leaves the rendered report in place.
    m_preview->setOpenLinks(false);
    m_preview->setMinimumSize(620, 620);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_editor);
    split->addWidget(m_preview);
    split->setChildrenCollapsible(false);

    m_status = new QLabel(this);
    m_status->setObjectName(u"lblStatus"_s);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(split, 1);
    layout->addWidget(m_status);

    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    // The preview renders 400 ms after the last change, because every textChanged restarts the
    // timer.
    m_debounce->setInterval(400);
    connect(m_debounce, &QTimer::timeout, this, &Tt_template_editor::refreshPreview);

    // The text is loaded before textChanged is connected and the modified flag is then cleared, so
    // loading counts neither as an edit nor as a reason for a second render.
    m_editor->setPlainText(LoadTemplate(m_name, m_data));
    m_editor->document()->setModified(false);
    refreshPreview();

    connect(m_editor, &QPlainTextEdit::textChanged, m_debounce, qOverload<>(&QTimer::start));
    connect(m_editor->document(), &QTextDocument::modificationChanged, this, [this] {
        updateStatus();
    });
    connect(save, &QPushButton::clicked, this, [this] {
        this->save();
    });
    connect(restore, &QPushButton::clicked, this, &Tt_template_editor::restoreDefault);
    connect(m_fields, &QComboBox::activated, this, &Tt_template_editor::insertField);
    connect(close, &QPushButton::clicked, this, &Tt_template_editor::reject);
}

bool Tt_template_editor::isModified() const
{
    return m_editor->document()->isModified();
}

void Tt_template_editor::refreshPreview()
{
    // Stops a pending timeout, so a direct call is not followed by a duplicate render.
    m_debounce->stop();
    m_rendered = RenderReport(m_editor->toPlainText(), m_data, m_info, kPreviewRows);
    QString html = m_rendered.html;
    // Notices are added only to a successful render; a failed render's html is shown as returned.
    if (m_rendered.ok()) {
        QString notices;
        if (!m_rendered.warnings.isEmpty()) {
            notices += NoticeBlock(
                u"模板中有报表没有的名称，这些位置显示为空："_s, m_rendered.warnings, false);
        }
        // With 1200 rows, for example, the preview holds 500 and the notice gives both 500 and
        // 1200.
        if (m_data.rows.size() > kPreviewRows) {
            notices += NoticeBlock(
                u"预览只显示前%1行，打印时包含全部%2行"_s.arg(kPreviewRows).arg(m_data.rows.size()),
                {},
                false);
        }
        if (!notices.isEmpty())
            html = WithNotice(html, notices);
    }
    // Keep the reader's place while the text changes under them.
    const int scroll = m_preview->verticalScrollBar()->value();
    m_preview->setHtml(html);
    m_preview->verticalScrollBar()->setValue(scroll);
    updateStatus();
}

bool Tt_template_editor::save()
{
    try {
        // Only a UserError is caught and reported; the modified flag is cleared only after the
        // write returns normally.
        SaveTemplate(m_name, m_editor->toPlainText());
    } catch (const UserError &e) {
        context().prompt().error(this, kHintCaption, e.message());
        return false;
    }
    m_editor->document()->setModified(false);
    updateStatus();
    return true;
}

void Tt_template_editor::restoreDefault()
{
    // Replacing the whole document through a cursor is a single undoable edit that also sets the
    // modified flag; the template is not written to disk.
    QTextCursor cursor(m_editor->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(DefaultTemplate(m_data));
    refreshPreview();
}

void Tt_template_editor::reject()
{
    // Yes saves and closes, or stays open if the save failed; any other answer closes without
    // saving.
    if (isModified()) {
        const auto answer =
            context().prompt().question(this, kTip, u"报表模板已修改，是否保存？"_s);
        if (answer == Prompt::Answer::Yes && !save())
            return;
    }
    Tt_base_1::reject();
}

void Tt_template_editor::insertField(int index)
{
    // Index 0 is the prompt item, so choosing it inserts nothing.
    if (index <= 0)
        return;
    m_editor->insertPlainText(u"{{"_s + m_fields->itemData(index).toString() + u"}}"_s);
    // Returns the combo to the prompt item so it again reads as a menu.
    m_fields->setCurrentIndex(0);
    m_editor->setFocus();
}

void Tt_template_editor::updateStatus()
{
    // Whether the file exists, not the modified flag, decides between showing the path and the
    // unsaved-default note.
    QString state = QFileInfo::exists(TemplatePath(m_name)) ? u"prints/%1.html"_s.arg(m_name)
                                                            : u"默认模板（尚未保存）"_s;
    if (isModified())
        state += u"　已修改"_s;
    // An error replaces the warning count; with three unknown names, for example, the count shown
    // is 3.
    if (!m_rendered.ok())
        state += u"　模板有误："_s + m_rendered.error;
    else if (!m_rendered.warnings.isEmpty())
        state += u"　%1处名称不存在"_s.arg(m_rendered.warnings.size());
    m_status->setText(state);
}

} // namespace mv
