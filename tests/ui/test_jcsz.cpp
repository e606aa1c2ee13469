#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "core/data/config.h"
#include "core/data/db.h"
#include "core/data/ini.h"
#include "core/pos/cashiersettings.h"
#include "modal.h"
#include "ui/pos/f_jcsz.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

using Kind = test::ScriptedPrompt::Kind;

struct SettingsWindow : test::WindowFixture
{
    std::unique_ptr<Tt_jcsz> window;

    void SetUp() override
    {
        // Devices and points as a shop set them up earlier.
        CashierSettings s;
        s.parallel = true;
        s.parallelDevice = u"/dev/usb/lp0"_s;
        s.wholeBillPoints = true;
        s.wholeBillStep = u"10"_s;
        s.femaleVoice = true;
        SaveCashierSettings(ctx.db(), s, SettingsTab::Cashier);
    }
    Tt_jcsz &open()
    {
        window = std::make_unique<Tt_jcsz>(ctx, 0, nullptr);
        window->show();
        return *window;
    }
    template <typename T> T *find(const QString &name)
    {
        T *w = window->findChild<T *>(name);
        if (!w)
            ADD_FAILURE() << "no control " << name.toStdString();
        return w;
    }
    void showTab(int index)
    {
        QTabWidget *tabs = window->tabs();
        QTest::mouseClick(tabs->tabBar(),
                          Qt::LeftButton,
                          Qt::NoModifier,
                          tabs->tabBar()->tabRect(index).center());
        ASSERT_EQ(tabs->currentIndex(), index);
    }
    // Replaces a box's text: ASCII typed key by key, Chinese committed whole as an input
    // method does.
    void typeInto(const QString &box, const QString &text)
    {
        auto *edit = find<QLineEdit>(box);
        edit->setFocus();
        edit->selectAll();
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
    }
    void click(const QString &name)
    {
        QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
    }
};

TEST_F(SettingsWindow, ShowsTheStoredRow)
{
    open();
    EXPECT_TRUE(find<QCheckBox>(u"chkParallel"_s)->isChecked());
    EXPECT_EQ(find<QLineEdit>(u"edtParallel"_s)->text(), u"/dev/usb/lp0"_s);
    EXPECT_EQ(find<QLineEdit>(u"edtWholeBillStep"_s)->text(), u"10"_s);
    EXPECT_TRUE(find<QRadioButton>(u"rbFemale"_s)->isChecked());
}

// Saving on "单位信息" writes the unit data and leaves the devices and points as they were.
TEST_F(SettingsWindow, UnitTabSavesOnlyTheUnitData)
{
    open();
    showTab(2);
    typeInto(u"edtUnit1"_s, u" 丽人美发 "_s);
    find<QCheckBox>(u"chkParallel"_s)->setChecked(false); // another tab: not saved
    prompt->expect(Kind::Info, u"提示"_s, u"收银设置保存成功！"_s);
    click(u"btnSave"_s);
    const CashierSettings s = LoadCashierSettings(ctx.db());
    EXPECT_EQ(s.unitName, u"丽人美发"_s);
    EXPECT_TRUE(s.parallel);
    EXPECT_EQ(s.wholeBillStep, u"10"_s);
}

// "男声" on the cashier tab goes to the row and to config.ini alike.
TEST_F(SettingsWindow, MaleVoiceIsWrittenToBothPlaces)
{
    open();
    click(u"rbMale"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"收银设置保存成功！"_s);
    click(u"btnSave"_s);
    const CashierSettings s = LoadCashierSettings(ctx.db());
    EXPECT_TRUE(s.maleVoice);
    EXPECT_FALSE(s.femaleVoice);
    EXPECT_TRUE(ctx.config().ini().readBool(u"SALE"_s, u"YUNYINNAN"_s, false));
    EXPECT_FALSE(ctx.config().ini().readBool(u"SALE"_s, u"YUNYINNV"_s, true));
    EXPECT_EQ(ctx.config().voice(), Config::Voice::Male);
}

// A whole-bill points step of 0 is refused on its box; the row keeps its values.
TEST_F(SettingsWindow, RefusesAZeroPointsStep)
{
    Tt_jcsz &w = open();
    typeInto(u"edtWholeBillStep"_s, u"0"_s);
    click(u"chkParallel"_s); // unchecked, would be saved with the tab
    prompt->expect(Kind::Info, u"提示"_s, u"启用整单积分时，积分比例(元积1分)必须大于0"_s);
    click(u"btnSave"_s);
    EXPECT_EQ(w.focusWidget(), find<QLineEdit>(u"edtWholeBillStep"_s));
    const CashierSettings s = LoadCashierSettings(ctx.db());
    EXPECT_EQ(s.wholeBillStep, u"10"_s);
    EXPECT_TRUE(s.parallel);
}

// A colour chosen here goes to config.ini at once and tells an open sale window; the row is
// not touched.
TEST_F(SettingsWindow, ChosenColourGoesToConfigOnly)
{
    open();
    showTab(4);
    QSignalSpy recolour(&ctx.events(), &AppEvents::posColoursChanged);
    test::AnswerNextModal<QColorDialog>([](QColorDialog *d) {
        d->setCurrentColor(QColor(12, 34, 56));
        d->accept();
    });
    click(u"btnBackground"_s);
    EXPECT_EQ(ctx.config().posBackground(), (Config::Rgb{12, 34, 56}));
    EXPECT_EQ(recolour.count(), 1);
    EXPECT_TRUE(LoadCashierSettings(ctx.db()).parallel);
    EXPECT_TRUE(prompt->done());
}

} // namespace
