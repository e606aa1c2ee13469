#include "ui/app/f_flash.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/context/appinfo.h"

using namespace Qt::StringLiterals;

namespace mv {

Tt_flash::Tt_flash()
    : QSplashScreen(picture())
{
    setObjectName(u"Tt_flash"_s);
}

QPixmap Tt_flash::picture()
{
    QPixmap pix(492, 260);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient bg(0, 0, 492, 260);
    bg.setColorAt(0.0, QColor(0x8e, 0x2d, 0x5c));
    bg.setColorAt(1.0, QColor(0x3a, 0x1c, 0x4d));
    p.fillRect(pix.rect(), bg);

    // A pair of scissors' loops and blades, the shop's trade, as a simple mark.
    p.setPen(QPen(QColor(255, 255, 255, 200), 6));
    p.drawEllipse(QPointF(70, 95), 22, 22);
    p.drawEllipse(QPointF(70, 165), 22, 22);
    p.drawLine(QPointF(88, 108), QPointF(160, 152));
    p.drawLine(QPointF(88, 152), QPointF(160, 108));

    p.setPen(Qt::white);
    QFont title(u"Noto Sans CJK SC"_s);
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(180, 70, 300, 50), Qt::AlignLeft | Qt::AlignVCenter, u"Morvique"_s);
    title.setPixelSize(26);
    p.setFont(title);
    p.drawText(QRect(180, 118, 300, 40), Qt::AlignLeft | Qt::AlignVCenter, u"会员管理系统"_s);

    QFont small(u"Noto Sans CJK SC"_s);
    small.setPixelSize(13);
    p.setFont(small);
    p.setPen(QColor(255, 255, 255, 190));
    p.drawText(
        QRect(180, 160, 300, 24), Qt::AlignLeft | Qt::AlignVCenter, u"会员 · 收银 · 统计 · 财务"_s);
    p.drawText(QRect(16, 228, 460, 24),
               Qt::AlignRight | Qt::AlignVCenter,
               kVersionText.trimmed() + u"  正在启动..."_s);
    p.end();
    return pix;
}

} // namespace mv
