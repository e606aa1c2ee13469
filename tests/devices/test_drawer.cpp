/*
 * Tests KickDrawerPort. It writes the five kick bytes to an existing port, and for a port that
 * cannot be opened it throws a DeviceError with the drawer text and the system's reason, without
 * creating the file.
 */
#include <gtest/gtest.h>

#include "devices/deviceerror.h"
#include "devices/drawer.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

TEST(Drawer, KickWritesTheFiveBytesToThePort)
{
    test::TestHome home;
    const QString port = home.file(u"lp0"_s);
    {
        QFile f(port);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    KickDrawerPort(port);
    EXPECT_EQ(test::ReadAll(port), QByteArray::fromHex("1b70003cff"));
}

TEST(Drawer, APortThatCannotBeOpenedGivesTheDrawerMessage)
{
    test::TestHome home;
    try {
        KickDrawerPort(home.file(u"no-such-port"_s));
        FAIL() << "expected a DeviceError";
    } catch (const DeviceError &e) {
        EXPECT_TRUE(e.message().startsWith(
            u"[OpenMoneyBox]开钱箱出错！请检查连接，没有钱箱请将系统设置的“钱箱接口”选择成空的。\r"_s));
        EXPECT_GT(e.message().size(), 60); // the system's reason follows
    }
    // The port is opened without being created.
    EXPECT_FALSE(QFile::exists(home.file(u"no-such-port"_s)));
}
