/*
 * Tests WriteRawToPrinter: an unknown or empty queue name returns false, and a raw job on a socket
 * queue of a private scheduler arrives at the listener unchanged. The second test is skipped when
 * the scheduler cannot start.
 */
#include <gtest/gtest.h>

#include <QUuid>

#include "cupsscheduler.h"
#include "devices/drawer.h"
#include "devices/rawprinter.h"

using namespace Qt::StringLiterals;
using namespace mv;

TEST(RawPrinter, AQueueThatDoesNotExistReturnsFalse)
{
    // A random name, so no existing queue matches.
    const QString name = u"morvique-test-"_s + QUuid::createUuid().toString(QUuid::Id128);
    EXPECT_FALSE(WriteRawToPrinter(name, u"OpenMoneyBox"_s, kDrawerKick));
    EXPECT_FALSE(WriteRawToPrinter(QString(), u"OpenMoneyBox"_s, kDrawerKick));
}

// The drawer's printer route against a real scheduler: the kick reaches the printer unchanged.
TEST(RawPrinter, ARawJobReachesTheQueuesPrinterByteForByte)
{
    test::CupsScheduler cups;
    if (!cups.failure().isEmpty())
        GTEST_SKIP() << "no private CUPS scheduler: " << cups.failure().toStdString();
    test::SocketPrinter printer;
    // false leaves the queue non-default; the job names its queue.
    ASSERT_TRUE(cups.addSocketQueue(u"Drawer"_s, printer.port(), false))
        << cups.failure().toStdString();
    ASSERT_TRUE(WriteRawToPrinter(u"Drawer"_s, u"OpenMoneyBox"_s, kDrawerKick));
    EXPECT_EQ(printer.receive(), kDrawerKick);
}
