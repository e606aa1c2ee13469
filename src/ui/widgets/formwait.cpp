/*
 * Keeps one process-wide wait window in a QPointer, which reads null once the window is destroyed.
 * showText creates the window on first use, moves it to the caller's top-level window, and centres
 * it over that window or the primary screen. It then starts an 80 ms timer that advances the
 * spinner step and repaints. Finally it pumps non-input events so the text appears before the
 * caller's long work blocks the event loop. Empty text stops the timer and hides the window
 * without destroying it.
 */
#include "ui/widgets/formwait.h"

#include <cmath>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace mv {

namespace {
QPointer<TFrmWait> g_wait;
}

TFrmWait::TFrmWait(QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                  | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(u"TFrmWait"_s);
    // Only a notice: showing and hiding it leaves the working window active, so its keys (F2,
    // F3, ...) keep working afterwards.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(520, 44);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(48, 0, 8, 0);
    m_label = new QLabel(this);
    m_label->setObjectName(u"waitText"_s);
    layout->addWidget(m_label);
    m_timer = new QTimer(this);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

TFrmWait *TFrmWait::instance()
{
    return g_wait;
}

QString TFrmWait::text() const
{
    return m_label->text();
}

void TFrmWait::showText(QWidget *parent, const QString &text)
{
    if (text.isEmpty()) {
        if (g_wait) {
            g_wait->m_timer->stop();
            g_wait->hide();
        }
        return;
    }
    // With no parent, an existing window keeps its current owner; only a first creation can be
    // ownerless.
    QWidget *owner = parent ? parent->window() : nullptr;
    if (!g_wait)
        g_wait = new TFrmWait(owner);
    else if (owner && g_wait->parentWidget() != owner)
        // Belongs to the window it waits over: hidden again, it hands the keys back to it.
        g_wait->setParent(owner, g_wait->windowFlags());
    g_wait->m_label->setText(text);
    const QWidget *anchor = parent ? parent->window() : nullptr;
    const QRect area =
        anchor ? anchor->frameGeometry()
               : (QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                : QRect(0, 0, 1024, 768));
    QRect r = g_wait->frameGeometry();
    r.moveCenter(area.center());
    g_wait->move(r.topLeft());
    g_wait->m_timer->start();
    g_wait->show();
    g_wait->raise();
    // repaint paints at once, and processEvents lets the show and move take effect while user
    // input stays queued rather than being handled mid-operation.
    g_wait->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmWait::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // A ring of twelve dots, one of them lit, turning.
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(24, 22);
    for (int i = 0; i < 12; ++i) {
        // i·π/6 places the twelve dots 30 degrees apart on a circle of radius 11 around the
        // centre.
        const double angle = i * M_PI / 6.0;
        const QPointF dot = centre + QPointF(std::cos(angle) * 11, std::sin(angle) * 11);
        // age counts the steps since dot i was lit: at step 3, dot 1 has age 2 and alpha 219, and
        // the oldest dot (age 11) has alpha 57.
        const int age = (m_step - i + 12) % 12;
        QColor c = palette().highlight().color();
        c.setAlpha(255 - age * 18);
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.drawEllipse(dot, 2.5, 2.5);
    }
}

} // namespace mv
