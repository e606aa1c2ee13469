#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ui/app/f_flash.h"

using namespace Qt::StringLiterals;
using namespace mv;

TEST(SplashPicture, IsDrawnOnceThenReadBackAndACorruptCopyIsRedrawn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"cache/morvique/splash.png"_s);
    const QImage drawn = Tt_flash::picture().toImage();

    // The first start draws it and keeps it, folder and all.
    EXPECT_EQ(Tt_flash::cachedPicture(file).toImage(), drawn);
    ASSERT_TRUE(QFile::exists(file));

    // The next start reads the kept copy: what it shows is what was drawn.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().startsWith("\x89PNG"));
    }
    EXPECT_EQ(Tt_flash::cachedPicture(file).toImage().convertToFormat(drawn.format()), drawn);

    // A damaged copy is drawn again and replaced.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a picture");
    }
    EXPECT_EQ(Tt_flash::cachedPicture(file).toImage(), drawn);
    QImage again;
    ASSERT_TRUE(again.load(file, "PNG"));
    EXPECT_EQ(again.convertToFormat(drawn.format()), drawn);
}
