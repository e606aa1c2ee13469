#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

#include "app/windows.h"
#include "ui/admin/f_user_wh.h"
#include "ui/app/helptexts.h"
#include "ui/catalogue/f_company_info.h"
#include "ui/catalogue/f_company_wh.h"
#include "ui/catalogue/f_goods_info.h"
#include "ui/catalogue/f_goods_wh.h"
#include "ui/context/f_base_1.h"
#include "ui/context/windowregistry.h"
#include "ui/members/f_member_gz.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// The program's entry registers every window it has; the commands of the others show as
// unavailable.
TEST(AppWindows, TheEntryRegistersEveryWindowTheProgramHas)
{
    WindowRegistry registry;
    RegisterWindows(registry);
    for (const QString &name : {u"Tt_login"_s,        u"Tt_gyxt"_s,
                                u"Tt_bfhf"_s,         u"Tt_tcxt"_s,
                                u"Tt_csh"_s,          u"Tt_rc"_s,
                                u"Tt_rc_wh"_s,        u"Tt_sale_ls_detail"_s,
                                u"Tt_user_info"_s,    u"Tt_user_qx"_s,
                                u"Tt_mm"_s,           u"Tt_flwh"_s,
                                u"Tt_goods_info"_s,   u"Tt_goods_wh"_s,
                                u"Tt_member"_s,       u"Tt_member_wh"_s,
                                u"Tt_member_dj"_s,    u"Tt_member_dj_wh"_s,
                                u"Tt_jcsz"_s,         u"Tt_sale_gdqd"_s,
                                u"Tt_mecx"_s,         u"Tt_sale_wm"_s,
                                u"Tt_sale"_s,         u"Tt_member_cz"_s,
                                u"Tt_member_zp"_s,    u"Tt_zp_detail"_s,
                                u"Tt_zp_wh"_s,        u"Tt_member_gz"_s,
                                u"Tt_member_xs_hz"_s, u"Tt_member_xs_detail"_s,
                                u"Tt_sale_ls_hz"_s,   u"Tt_sy_detail"_s,
                                u"Tt_cx_detail"_s,    u"Tt_rxs_ls_detail"_s,
                                u"Tt_sy_rhz"_s,       u"Tt_syy_hz"_s,
                                u"Tt_store_info"_s,   u"Tt_bill_detail"_s,
                                u"Tt_sale_ls_th"_s,   u"Tt_sjqy"_s})
        EXPECT_TRUE(registry.has(name)) << name.toStdString();
    EXPECT_FALSE(registry.has(u"Tt_jfjs"_s));
}

struct HelpCaptions : test::WindowFixture
{
    // The caption of the help box a window shows while open ("" for none).
    static QString HelpBoxOf(QDialog *w)
    {
        if (auto *base = qobject_cast<Tt_base_1 *>(w))
            return base->helpBox();
        if (auto *catalogue = qobject_cast<Tt_goods_info *>(w))
            return catalogue->helpBox();
        return {};
    }
};

// Every window shows, while it is open, the help box its caption names in the main window's help
// table: a caption the table lacks would show nothing, silently. Over every window the program
// opens by name (each in the mode whose box differs), and the editors it builds directly.
TEST_F(HelpCaptions, EveryWindowAsksForABoxTheHelpTableHas)
{
    QSet<QString> table;
    for (const HelpText &h : HelpTexts())
        table << h.caption;
    // The box each window shows; a window not listed shows none.
    const QMap<QString, QString> expected = {
        {u"Tt_user_info"_s, u"用户维护"_s},
        {u"Tt_user_wh"_s, u"用户维护"_s},
        {u"Tt_user_qx"_s, u"权限设置"_s},
        {u"Tt_csh"_s, u"系统初始"_s},
        {u"Tt_sale"_s, u"POS销售(主要针对零售客户)"_s},
        {u"Tt_sale_ls_th"_s, u"POS零售退回(主要针对零售客户)"_s},
        {u"Tt_mecx"_s, u"满额促销"_s},
        {u"Tt_qxjb"_s, u"钱箱款出入"_s},
        {u"Tt_goods_info"_s, u"商品信息"_s},
        {u"Tt_goods_wh"_s, u"商品信息维护"_s},
        {u"Tt_goods_wh 4"_s, u"期初新增"_s},
        {u"Tt_member_dj_wh"_s, u"会员等级"_s},
        {u"Tt_member_zp"_s, u"会员赠品(礼品)兑换"_s},
        {u"Tt_member_gz"_s, u"会员跟踪"_s},
        {u"Tt_company_info"_s, u"客户维护"_s},
        {u"Tt_company_wh"_s, u"客户维护"_s},
        {u"Tt_store_info"_s, u"单据目录"_s},
        {u"Tt_rxs_ls_detail"_s, u"POS零售日统计"_s},
        {u"Tt_yh_detail"_s, u"账户管理"_s},
    };
    // The opening mode each window is made in (its first real one); 1 when not listed.
    const QMap<QString, int> modes = {
        {u"Tt_goods_info"_s, Tt_goods_info::Manage},
        {u"Tt_company_info"_s, Tt_company_info::Manage},
        {u"Tt_member_gz"_s, Tt_member_gz::FromMainWindow},
    };

    QMap<QString, QString> shown;
    WindowRegistry registry;
    RegisterWindows(registry);
    const QStringList names = registry.names();
    ASSERT_GT(names.size(), 30);
    for (const QString &name : names) {
        WindowOpening opening;
        opening.mode = modes.value(name, 1);
        const std::unique_ptr<QDialog> w = registry.create(name, ctx, opening, nullptr);
        ASSERT_NE(w, nullptr) << name.toStdString();
        shown.insert(name, HelpBoxOf(w.get()));
    }
    {
        const std::unique_ptr<QDialog> w =
            registry.create(u"Tt_goods_wh"_s, ctx, Tt_goods_wh::AddFromMainWindow, nullptr);
        shown.insert(u"Tt_goods_wh 4"_s, HelpBoxOf(w.get()));
    }
    Tt_user_wh user(ctx, Tt_user_wh::Add);
    shown.insert(u"Tt_user_wh"_s, user.helpBox());
    Tt_company_wh customer(ctx, Tt_company_wh::New);
    shown.insert(u"Tt_company_wh"_s, customer.helpBox());

    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        if (!it.value().isEmpty()) {
            EXPECT_TRUE(table.contains(it.value()))
                << it.key().toStdString() << " asks for " << it.value().toStdString();
        }
        EXPECT_EQ(it.value(), expected.value(it.key())) << it.key().toStdString();
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_TRUE(shown.contains(it.key())) << it.key().toStdString();
}

} // namespace
} // namespace mv
