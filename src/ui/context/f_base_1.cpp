/*
 * Gives every dialog its common behaviour. Flags and font are set at construction. The first show
 * fixes the size and centres the window. The help box follows each show and hide, and firstShown
 * runs once.
 */
#include "ui/context/f_base_1.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

#include "ui/context/appcontext.h"
#include "ui/context/guard.h"
#include "ui/context/helpboard.h"

using namespace Qt::StringLiterals;

namespace mv {

Tt_base_1::Tt_base_1(AppContext &ctx, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
{
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont f = font();
    f.setFamilies({u"Noto Sans CJK SC"_s, u"Noto Serif CJK SC"_s});
    f.setPixelSize(12);
    setFont(f);
}

void Tt_base_1::showEvent(QShowEvent *event)
{
    // Sizing and centring happen only on the first show, so a window the operator moved keeps its
    // place when shown again.
    if (!m_placed && !m_sizeFree) {
        m_placed = true;
        if (layout())
            layout()->setSizeConstraint(QLayout::SetFixedSize);
        else
            setFixedSize(size());
        // Without a primary screen, the window stays where it is.
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect r = frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
    }
    if (!m_helpBox.isEmpty() && m_ctx.helpBoard())
        m_ctx.helpBoard()->showHelp(m_helpBox);
    QDialog::showEvent(event);
    // Runs after QDialog::showEvent, so firstShown sees the window already placed and shown.
    if (!m_opened) {
        m_opened = true;
        firstShown();
    }
}

void Tt_base_1::hideEvent(QHideEvent *event)
{
    if (!m_helpBox.isEmpty() && m_ctx.helpBoard())
        m_ctx.helpBoard()->hideHelp(m_helpBox);
    QDialog::hideEvent(event);
}

bool Tt_base_1::guarded(const std::function<void()> &work)
{
    return RunGuarded(m_ctx, this, work);
}

} // namespace mv
