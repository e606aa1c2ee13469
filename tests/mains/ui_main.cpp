#include <gtest/gtest.h>

#include <QApplication>

#include "core/data/modules.h"

int main(int argc, char **argv)
{
    // Windows are opened for real but never shown on a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mv::Modules::setFolder(QStringLiteral(MORVIQUE_MODULE_DIR));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
