// Writes the shipped data file every test of a ctest run copies (the run's fixture test), so that
// the slow password hash in it is computed once per run rather than once per test process.
#include <cstdio>
#include <exception>

#include <QCoreApplication>

#include "templatefile.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file to write>\n", argv[0]);
        return 2;
    }
    try {
        mv::test::WriteTemplateDataFile(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
