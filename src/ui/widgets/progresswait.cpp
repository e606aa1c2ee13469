/*
 * Shows the progress window for long work. The constructor starts a clock. wait() blocks on a
 * worker ticket for the quiet period, then polls it. step() serves work done on this thread. Both
 * go through update(), which creates the dialog only once kQuietMs has passed, moves the bar,
 * processes events and records "取消" once.
 */
#include "ui/widgets/progresswait.h"

#include <climits>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

constexpr int kPollMs = 20;

} // namespace

ProgressWait::Look ProgressWait::Query()
{
    // Maximum 0 gives a busy bar with no value.
    return {u"queryProgress"_s, u"查询"_s, u"正在查询，请稍候..."_s, 0};
}

ProgressWait::Look ProgressWait::Export(qsizetype rows)
{
    return {u"exportProgress"_s, u"导出"_s, u"正在导出%1行，请稍候..."_s.arg(rows), rows};
}

ProgressWait::ProgressWait(QWidget *parent, Look look)
    : m_parent(parent)
    , m_look(std::move(look))
{
    m_clock.start();
}

ProgressWait::~ProgressWait() = default;

void ProgressWait::show()
{
    // QProgressDialog takes an int range, so counts above INT_MAX are clamped.
    const int maximum = int(qMin<qsizetype>(m_look.maximum, INT_MAX));
    m_dialog = std::make_unique<QProgressDialog>(
        m_look.label, u"取消"_s, 0, maximum, m_parent ? m_parent->window() : nullptr);
    m_dialog->setObjectName(m_look.objectName);
    m_dialog->setWindowTitle(m_look.title);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    // The quiet period has already passed when this runs, so the dialog appears at once.
    m_dialog->setMinimumDuration(0);
    // With both turned off, reaching the maximum neither hides nor resets the dialog; it stays
    // until this object goes.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->show();
}

void ProgressWait::update(qsizetype done)
{
    if (!m_dialog) {
        if (m_clock.elapsed() < kQuietMs)
            return;
        show();
    }
    if (m_dialog->maximum() > 0)
        m_dialog->setValue(int(qMin<qsizetype>(done, m_dialog->maximum())));
    // Events are handled for up to 20 ms, which repaints and lets "取消" be pressed. The
    // application-modal dialog keeps other windows from taking input.
    QCoreApplication::processEvents(QEventLoop::AllEvents, kPollMs);
    // The first press is recorded once and relabels the dialog. Later calls change nothing.
    if (m_dialog->wasCanceled() && !m_cancelled) {
        m_cancelled = true;
        m_dialog->setLabelText(u"正在取消..."_s);
    }
}

void ProgressWait::wait(const DbWorker::Ticket &ticket, const std::function<qsizetype()> &done)
{
    // Quick work shows nothing and takes no input meanwhile.
    const qint64 quiet = kQuietMs - m_clock.elapsed();
    // For example, if 150 ms have passed since construction, this waits up to 250 ms more without
    // any dialog.
    if (ticket.waitFor(int(qMax<qint64>(0, quiet))))
        return;
    // The loop only ends when the ticket finishes, so after a cancel it keeps polling until the
    // worker stops.
    while (!ticket.waitFor(kPollMs)) {
        update(done ? done() : 0);
        if (m_cancelled && !ticket.cancelled())
            ticket.cancel();
    }
}

bool ProgressWait::step(qsizetype done)
{
    update(done);
    return !m_cancelled;
}

} // namespace mv
