#include <gtest/gtest.h>

#include <QUuid>

#include "devices/drawer.h"
#include "devices/rawprinter.h"

using namespace Qt::StringLiterals;
using namespace mv;

TEST(RawPrinter, AQueueThatDoesNotExistReturnsFalse)
{
    const QString name = u"morvique-test-"_s + QUuid::createUuid().toString(QUuid::Id128);
    EXPECT_FALSE(WriteRawToPrinter(name, u"OpenMoneyBox"_s, kDrawerKick));
    EXPECT_FALSE(WriteRawToPrinter(QString(), u"OpenMoneyBox"_s, kDrawerKick));
}
