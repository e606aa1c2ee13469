#include <gtest/gtest.h>

#include <QCoreApplication>

#ifdef MORVIQUE_MODULE_DIR
#include "core/data/modules.h"
#endif

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
#ifdef MORVIQUE_MODULE_DIR
    // The devices load the program's modules from where the build puts them.
    mv::Modules::setFolder(QStringLiteral(MORVIQUE_MODULE_DIR));
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
