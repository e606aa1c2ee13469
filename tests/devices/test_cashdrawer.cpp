/*
 * Tests the cash drawer kick along its two routes: a raw job on a named printer through an
 * injected RawPrinterRoute, and the five-byte kick written to a port. The fixture makes the port
 * an empty file in a test home and records every printer job, so each test can check both outputs.
 * The last test feeds settings from the database and reads them at every kick.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/data/db.h"
#include "devices/cashdrawer.h"
#include "devices/deviceerror.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

struct PrinterJob
{
    QString printer;
    QByteArray bytes;
};

class CashDrawerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The port must exist, because a port that cannot be opened is an error.
        QFile f(port);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    RawPrinterRoute printer()
    {
        // Always reports success and ignores the job name passed second.
        return [this](const QString &name, const QString &, const QByteArray &bytes) {
            jobs.append({name, bytes});
            return true;
        };
    }
    DrawerSettings settings(bool one, bool two) const
    {
        // The first switch enables the printer route and the second the port route, as the test
        // below shows.
        return {one, two, u"receipt"_s, port};
    }

    test::TestHome home;
    const QString port = home.file(u"lp0"_s);
    QList<PrinterJob> jobs;
};

const QByteArray kKick = QByteArray::fromHex("1b70003cff");

TEST_F(CashDrawerTest, EachSwitchSendsTheKickAlongItsRoute)
{
    const struct
    {
        bool one, two;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto &c : cases) {
        jobs.clear();
        // Truncates the port so each case sees only its own bytes.
        ASSERT_TRUE(QFile::resize(port, 0));
        OpenCashDrawer(settings(c.one, c.two), printer());
        ASSERT_EQ(jobs.size(), c.one ? 1 : 0) << c.one << c.two;
        if (c.one) {
            EXPECT_EQ(jobs[0].printer, u"receipt"_s);
            EXPECT_EQ(jobs[0].bytes, kKick);
        }
        EXPECT_EQ(test::ReadAll(port), c.two ? kKick : QByteArray()) << c.one << c.two;
    }
}

TEST_F(CashDrawerTest, AnUnreachablePrinterIsIgnored)
{
    // A printer that refuses neither throws nor stops the port route.
    OpenCashDrawer(settings(true, true), [](const QString &, const QString &, const QByteArray &) {
        return false;
    });
    EXPECT_EQ(test::ReadAll(port), kKick);
}

TEST_F(CashDrawerTest, ABrokenPortGivesTheDrawerMessageAfterThePrinter)
{
    DrawerSettings s = settings(true, true);
    s.port = home.file(u"no-such-port"_s);
    try {
        OpenCashDrawer(s, printer());
        FAIL() << "expected a DeviceError";
    } catch (const DeviceError &e) {
        EXPECT_TRUE(e.message().startsWith(u"[OpenMoneyBox]开钱箱出错！"_s));
    }
    // The printer job is sent before the port fails.
    EXPECT_EQ(jobs.size(), 1);
}

// The drawer asks for its settings at every kick: a change in the settings row counts at once.
TEST_F(CashDrawerTest, ReadsTheSettingsAtEveryKick)
{
    Db db;
    home.openData(db);
    DeviceCashDrawer drawer(
        [&db] {
            return ReadDrawerSettings(db);
        },
        printer());
    drawer.kick(); // shipped file: no drawer
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_TRUE(test::ReadAll(port).isEmpty());

    // Turns both routes on for every settings row, with the test's port.
    Query(db,
          u"update t_jbsz set QIANXIANGJIEKOUONE = TRUE, QIANXIANGJIEKOUTWO = TRUE, "
          u"DAYINJI = 'receipt', QIANXIANGJIEKOU = :port"_s)
        .bind(u"port"_s, port)
        .exec();
    drawer.kick();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].printer, u"receipt"_s);
    EXPECT_EQ(test::ReadAll(port), kKick);
}

} // namespace
