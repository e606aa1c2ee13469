#pragma once

#include <QSplashScreen>

namespace mv {

// The start-up picture shown while the main window and the data module are created.
class Tt_flash : public QSplashScreen
{
    Q_OBJECT
public:
    Tt_flash();

    // The picture itself, drawn so it always matches the product name and version.
    static QPixmap picture();
    // The picture as kept in `cacheFile` from an earlier start of the same version, or drawn
    // and kept there: drawing its large bold text costs a start more than reading it back.
    static QPixmap cachedPicture(const QString &cacheFile);
    // The cache file of this version, in the user's cache folder.
    static QString cacheFile();
};

} // namespace mv
