/*
 * Editor for a single schedule entry, in Add or Change mode. firstShown puts the current time, to
 * the whole second, in the time box. In Change mode it then loads the entry with the given id.
 * save updates that entry or inserts a new one and keeps its id, then accepts only if the call
 * succeeds. An event filter makes Enter in the time box move focus to the text.
 */
#include "ui/admin/f_rc_wh.h"

#include <QKeyEvent>

#include "core/admin/schedule.h"
#include "ui/admin/f_rc.h"
#include "ui/context/appcontext.h"
#include "ui/context/guard.h"
#include "ui_f_rc_wh.h"

using namespace Qt::StringLiterals;

namespace mv {

Tt_rc_wh::Tt_rc_wh(AppContext &ctx, int mode, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_rc_wh>())
{
    m_ui->setupUi(this);
    setObjectName(u"Tt_rc_wh"_s);
    setMode(mode);
    // Enter in the time box goes on to the text; in the text it starts a new line.
    m_ui->timeEdit->installEventFilter(this);
    connect(m_ui->btnSave, &QPushButton::clicked, this, &Tt_rc_wh::save);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

Tt_rc_wh::~Tt_rc_wh() = default;

QDateTimeEdit *Tt_rc_wh::timeEdit() const
{
    return m_ui->timeEdit;
}

QPlainTextEdit *Tt_rc_wh::textEdit() const
{
    return m_ui->textEdit;
}

void Tt_rc_wh::firstShown()
{
    const QDateTime now = context().clock().now();
    // Milliseconds are cut, so 09:00:05.318 becomes 09:00:05.000.
    m_ui->timeEdit->setDateTime(now.addMSecs(-now.time().msec()));
    if (mode() == Change) {
        // An id already set is kept; otherwise it comes from the window's opening.
        if (m_id == 0)
            m_id = opening().recordId();
        guarded([&] {
            const ScheduleEntry entry = FindScheduleEntry(context().db(), m_id);
            // An id of 0 means nothing was found, and the boxes keep the current time and empty
            // text.
            if (entry.id != 0) {
                m_ui->timeEdit->setDateTime(entry.when);
                m_ui->textEdit->setPlainText(entry.text);
            }
        });
    }
    m_ui->textEdit->setFocus();
}

bool Tt_rc_wh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->timeEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_ui->textEdit->setFocus();
            // Returning true consumes the key, so the time box itself never handles Enter.
            return true;
        }
    }
    return Tt_base_1::eventFilter(watched, event);
}

void Tt_rc_wh::save()
{
    AppContext &ctx = context();
    const QDateTime when = m_ui->timeEdit->dateTime();
    const QString text = m_ui->textEdit->toPlainText();
    try {
        // In Add mode the returned id is stored in m_id, and Tt_rc reads it after accept to select
        // the new row.
        if (mode() == Change)
            UpdateScheduleEntry(ctx.db(), m_id, when, text);
        else
            m_id = AddScheduleEntry(ctx.db(), when, text);
    } catch (const Error &e) {
        // The dialog stays open with the input intact, so the user can retry.
        ReportFailure(ctx, this, e, u"操作失败"_s);
        return;
    }
    ctx.prompt().info(this, kTip, u"操作成功"_s);
    accept();
}

} // namespace mv
