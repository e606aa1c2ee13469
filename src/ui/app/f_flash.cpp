/*
 * Provides the start-up splash picture: the constructor hands QSplashScreen whatever cachedPicture
 * returns for the path cacheFile builds. cachedPicture reads a PNG kept from an earlier start and
 * otherwise falls back to picture(), which paints a gradient, a mark and the texts onto a
 * fixed-size pixmap. The drawn picture is then stored through QSaveFile for the next start.
 */
#include "ui/app/f_flash.h"

#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/buildversion.h"
#include "ui/context/appinfo.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QSize kSize(492, 260);
// Raise when the drawing changes: the kept pictures of the old drawing are then not used.
constexpr int kDrawingRevision = 1;

} // namespace

Tt_flash::Tt_flash()
    : QSplashScreen(cachedPicture(cacheFile()))
{
    setObjectName(u"Tt_flash"_s);
}

QString Tt_flash::cacheFile()
{
    // The name carries the build version, kDrawingRevision and the version text's hash in hex, so
    // a change to any of them gives a new file name and the picture is drawn afresh.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + u"/morvique/splash-%1-%2-%3.png"_s.arg(BuildVersion())
                 .arg(kDrawingRevision)
                 .arg(qHash(kVersionText), 0, 16);
}

QPixmap Tt_flash::cachedPicture(const QString &cacheFile)
{
    QPixmap kept;
    // A file that does not load as PNG, or one of another size, is ignored and the picture is
    // drawn again.
    if (kept.load(cacheFile, "PNG") && kept.size() == kSize)
        return kept;
    const QPixmap drawn = picture();
    // A cache that cannot be written only costs the next start the drawing again.
    if (QDir().mkpath(QFileInfo(cacheFile).absolutePath())) {
        QSaveFile file(cacheFile);
        // Without commit() QSaveFile discards what it wrote, so a failed save leaves no
        // half-written PNG under the cache name.
        if (file.open(QIODevice::WriteOnly) && drawn.save(&file, "PNG"))
            file.commit();
    }
    return drawn;
}

QPixmap Tt_flash::picture()
{
    QPixmap pix(kSize);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);

    // The gradient runs corner to corner over kSize, and filling the whole rect covers the new
    // pixmap's undefined contents.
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
