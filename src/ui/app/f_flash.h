#pragma once

#include <QSplashScreen>

namespace mv {

// The start-up picture shown while the main window and the data module are created.
class Tt_flash : public QSplashScreen
{
    Q_OBJECT
public:
    Tt_flash();

    // The picture itself, drawn rather than loaded so it always matches the product name.
    static QPixmap picture();
};

} // namespace mv
