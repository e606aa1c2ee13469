/*
 * Checks on each engine how ReadDrawerSettings reads the t_jbsz settings row: QIANXIANGJIEKOUONE
 * and QIANXIANGJIEKOUTWO each set one switch, DAYINJI and QIANXIANGJIEKOU give the printer and
 * port names, and a missing row leaves everything off and empty.
 */
#include <gtest/gtest.h>

#include "core/data/db.h"
#include "core/pos/drawersettings.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

class DrawerSwitches : public test::EngineTest
{};
INSTANTIATE_TEST_SUITE_P(Engines, DrawerSwitches, test::AllEngines(), test::EngineName);

TEST_P(DrawerSwitches, ShippedFileHasNoDrawer)
{
    const DrawerSettings s = ReadDrawerSettings(db);
    EXPECT_FALSE(s.viaPrinter);
    EXPECT_FALSE(s.viaPort);
}

TEST_P(DrawerSwitches, ReadsEachSwitchAndBothNames)
{
    // Each case sets both switch columns at once, so every flag is checked against its own column
    // alone; {1, 1} shows both can be on together.
    const struct
    {
        int one, two;
    } cases[] = {{1, 0}, {0, 1}, {1, 1}};
    for (const auto &c : cases) {
        Query(db,
              u"update t_jbsz set QIANXIANGJIEKOUONE = :one, QIANXIANGJIEKOUTWO = :two, "
              u"DAYINJI = 'receipt', QIANXIANGJIEKOU = '/dev/usb/lp0'"_s)
            .bind(u"one"_s, c.one)
            .bind(u"two"_s, c.two)
            .exec();
        const DrawerSettings s = ReadDrawerSettings(db);
        EXPECT_EQ(s.viaPrinter, c.one == 1) << c.one << c.two;
        EXPECT_EQ(s.viaPort, c.two == 1) << c.one << c.two;
        EXPECT_EQ(s.printer, u"receipt"_s);
        EXPECT_EQ(s.port, u"/dev/usb/lp0"_s);
    }
}

TEST_P(DrawerSwitches, NoSettingsRowMeansNoDrawer)
{
    // With no row left, the read must still return a value, with both switches off and both names
    // empty.
    db.exec(u"delete from t_jbsz"_s);
    const DrawerSettings s = ReadDrawerSettings(db);
    EXPECT_FALSE(s.viaPrinter);
    EXPECT_FALSE(s.viaPort);
    EXPECT_TRUE(s.printer.isEmpty());
    EXPECT_TRUE(s.port.isEmpty());
}
