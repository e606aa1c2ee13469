#include <gtest/gtest.h>

#include <QApplication>

#include "core/data/modules.h"
#include "slowsql.h"

int main(int argc, char **argv)
{
    // Windows are opened for real but never shown on a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mv::Modules::setFolder(QStringLiteral(MORVIQUE_MODULE_DIR));
    // Before any connection opens: the long-work tests slow their statements with it.
    mv::test::AddSlowSqlFunction();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
