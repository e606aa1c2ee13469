#include <gtest/gtest.h>

#include "app/windows.h"
#include "ui/context/windowregistry.h"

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

} // namespace
} // namespace mv
