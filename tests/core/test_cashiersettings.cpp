/*
 * Tests, run once per database engine, of saving and loading the cashier settings row in t_jbsz.
 * Each save names a settings tab and writes only that tab's columns, adds the row when the table
 * is empty, and trims names and headers. Bad point numbers make the save throw a FieldError naming
 * the field, and nothing is written. ShopUnitName prefers the name in config.ini over the saved
 * unit name. Filled() sets fields on several tabs, so a test can tell a tab's writes apart from
 * the values that were loaded before it.
 */
#include <gtest/gtest.h>

#include "core/data/config.h"
#include "core/data/db.h"
#include "core/fielderror.h"
#include "core/pos/cashiersettings.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Adds a row counter so tests can check that saves update the one settings row instead of
// inserting more.
struct CashierSettingsFixture : test::EngineTest
{
    int rows()
    {
        // The count is aliased as n so it can be read by column name; first() moves to the single
        // result row.
        Query q(db, u"select count(*) as n from t_jbsz"_s);
        q.first();
        return int(q.integer(u"n"_s));
    }
};
// Runs every TEST_P of this fixture once per engine from test::AllEngines, with test names from
// test::EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, CashierSettingsFixture, test::AllEngines(), test::EngineName);

// header1 and unitName carry spaces around them, so tests can see that saving trims them: " 美丽沙龙 "
// loads back as "美丽沙龙". femaleVoice is left at its default, which the first test expects to load
// as false.
CashierSettings Filled()
{
    CashierSettings s;
    s.printer = u"receipt"_s;
    s.parallel = true;
    s.parallelDevice = u"/dev/usb/lp0"_s;
    s.displayOn = true;
    s.displayPort = u"COM2"_s;
    s.displayBaud = u"9600"_s;
    s.maleVoice = true;
    s.wholeBillPoints = true;
    s.wholeBillStep = u"10"_s;
    s.wholeBillTimes = u"1.5"_s;
    s.itemTimes = u"2"_s;
    s.header1 = u"  欢迎光临  "_s;
    s.feed = u"5"_s;
    s.printBillNumber = true;
    s.unitName = u" 美丽沙龙 "_s;
    s.phone = u"12345"_s;
    return s;
}

} // namespace

// Each tab writes only its own columns: saving the unit data leaves the devices and points as
// they were, and the other way round.
TEST_P(CashierSettingsFixture, EachTabWritesOnlyItsColumns)
{
    // Settings as found before any save; later checks compare against these to show that a tab
    // left a column untouched.
    const CashierSettings shipped = LoadCashierSettings(db);
    SaveCashierSettings(db, Filled(), SettingsTab::Cashier);
    CashierSettings s = LoadCashierSettings(db);
    EXPECT_TRUE(s.parallel);
    EXPECT_EQ(s.displayPort, u"COM2"_s);
    EXPECT_EQ(s.wholeBillStep, u"10"_s);
    EXPECT_EQ(s.wholeBillTimes, u"1.5"_s);
    EXPECT_TRUE(s.maleVoice);
    EXPECT_FALSE(s.femaleVoice);
    // header1 is written by the receipt tab, so a cashier-tab save must keep the loaded value
    // rather than Filled's.
    EXPECT_EQ(s.header1, shipped.header1) << "the receipt tab was not saved";
    EXPECT_EQ(s.unitName, shipped.unitName);

    CashierSettings other; // everything cleared, saved on the unit tab only
    other.unitName = u" 美丽沙龙 "_s;
    // The checks after this save show that none of other's cleared device and point fields reached
    // the data.
    SaveCashierSettings(db, other, SettingsTab::Unit);
    s = LoadCashierSettings(db);
    // The unit tab stores the name trimmed.
    EXPECT_EQ(s.unitName, u"美丽沙龙"_s);
    EXPECT_TRUE(s.parallel);
    EXPECT_EQ(s.parallelDevice, u"/dev/usb/lp0"_s);
    EXPECT_EQ(s.wholeBillStep, u"10"_s);

    SaveCashierSettings(db, Filled(), SettingsTab::Receipt);
    s = LoadCashierSettings(db);
    EXPECT_EQ(s.header1, u"欢迎光临"_s);
    EXPECT_EQ(s.feed, u"5"_s);
    EXPECT_TRUE(s.printBillNumber);
    EXPECT_EQ(s.phone, shipped.phone) << "the unit tab keeps what it had";

    // Both tabs are saved with default settings, yet parallel still loads true, so neither of them
    // writes the cashier columns.
    for (SettingsTab tab : {SettingsTab::Reminder, SettingsTab::Colours}) {
        SaveCashierSettings(db, CashierSettings{}, tab);
        EXPECT_TRUE(LoadCashierSettings(db).parallel);
    }
    // After all the saves above, the table still holds a single row.
    EXPECT_EQ(rows(), 1);
}

TEST_P(CashierSettingsFixture, AddsTheRowWhenThereIsNone)
{
    // Empties the table so the next save must insert the row rather than update it.
    db.exec(u"delete from t_jbsz"_s);
    EXPECT_FALSE(HasCashierSettings(db));
    // With no row present, loading gives default settings, for example an empty printer.
    EXPECT_EQ(LoadCashierSettings(db).printer, QString());
    SaveCashierSettings(db, Filled(), SettingsTab::Unit);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(LoadCashierSettings(db).unitName, u"美丽沙龙"_s);
}

// Point numbers that are not numbers, or whole-bill points without a positive step, are refused
// on the field and nothing is written.
TEST_P(CashierSettingsFixture, RefusesBadPointNumbersAndWritesNothing)
{
    // Seeds a valid cashier-tab save with parallel true. Each case below sets parallel to false,
    // so a load that still shows true proves the refused save wrote nothing.
    SaveCashierSettings(db, Filled(), SettingsTab::Cashier);
    // One row per refused input: whether whole-bill points are on, the three point texts, and the
    // field the FieldError must name. The last two rows show that the times and item-times texts
    // are checked even with whole-bill points off.
    const struct
    {
        bool wholeBill;
        const char16_t *step, *times, *item;
        const char16_t *field;
    } cases[] = {
        {true, u"0", u"1", u"1", u"wholeBillStep"},
        {true, u"", u"1", u"1", u"wholeBillStep"},
        {true, u"-5", u"1", u"1", u"wholeBillStep"},
        {true, u"abc", u"1", u"1", u"wholeBillStep"},
        {false, u"10", u"x", u"1", u"wholeBillTimes"},
        {false, u"10", u"1", u"1..2", u"itemTimes"},
    };
    for (const auto &c : cases) {
        CashierSettings s = Filled();
        s.parallel = false;
        s.wholeBillPoints = c.wholeBill;
        s.wholeBillStep = QString::fromUtf16(c.step);
        s.wholeBillTimes = QString::fromUtf16(c.times);
        s.itemTimes = QString::fromUtf16(c.item);
        try {
            SaveCashierSettings(db, s, SettingsTab::Cashier);
            // Reached only when the save did not throw, which fails the case.
            ADD_FAILURE() << "accepted " << s.wholeBillStep.toStdString();
        } catch (const FieldError &e) {
            EXPECT_EQ(e.field(), QString::fromUtf16(c.field));
        }
        EXPECT_TRUE(LoadCashierSettings(db).parallel) << "nothing written";
    }
    // Whole-bill points off: a zero step is fine.
    CashierSettings s = Filled();
    // The step is checked for being positive only while whole-bill points are on, so "0" is stored
    // as typed.
    s.wholeBillPoints = false;
    s.wholeBillStep = u"0"_s;
    SaveCashierSettings(db, s, SettingsTab::Cashier);
    EXPECT_EQ(LoadCashierSettings(db).wholeBillStep, u"0"_s);
}

// The shop's name of the till and the receipts: config.ini's when it has one, else the name the
// settings' unit tab saved in the data, else none.
TEST_P(CashierSettingsFixture, ShopNameFromConfigElseFromTheUnitTab)
{
    // Each case gives the name in config.ini, the name saved on the unit tab and what ShopUnitName
    // must return.
    struct Case
    {
        const char16_t *configured;
        const char16_t *saved;
        const char16_t *shown;
    };
    // For example, an empty config name with a saved " 丽发沙龙 " gives the trimmed saved name, while
    // a configured "美丽坊" wins whether or not a name is saved.
    const Case cases[] = {
        {u"", u"", u""},
        {u"", u" 丽发沙龙 ", u"丽发沙龙"},
        {u"美丽坊", u"丽发沙龙", u"美丽坊"},
        {u"美丽坊", u"", u"美丽坊"},
    };
    // The config file lives in the test's home directory; setUnitName changes what ShopUnitName
    // reads from it.
    Config config(home.file(u"config.ini"_s));
    for (const Case &c : cases) {
        config.setUnitName(QString::fromUtf16(c.configured));
        // Loads the current settings so that only unitName changes before the unit-tab save.
        CashierSettings s = LoadCashierSettings(db);
        s.unitName = QString::fromUtf16(c.saved);
        SaveCashierSettings(db, s, SettingsTab::Unit);
        EXPECT_EQ(ShopUnitName(db, config), QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.configured).toStdString() << " / "
            << QString::fromUtf16(c.saved).toStdString();
    }
    // A data file without the settings row has no name of its own.
    db.exec(u"delete from t_jbsz"_s);
    // With the row gone and no configured name, there is no name left to return.
    config.setUnitName({});
    EXPECT_EQ(ShopUnitName(db, config), QString());
}
