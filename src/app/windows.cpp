/*
 * Gives each window class of the program a name in the window registry, one RegisterWindow call
 * per class, with the retail-statistics windows added through their own registration function.
 * main calls RegisterWindows once, after the home folder is prepared and before the main window
 * and its login are built. Every window any menu or the login asks the registry for must therefore
 * be known by then.
 */
#include "app/windows.h"

#include "ui/admin/f_bfhf.h"
#include "ui/admin/f_csh.h"
#include "ui/admin/f_mm.h"
#include "ui/admin/f_rc.h"
#include "ui/admin/f_rc_wh.h"
#include "ui/admin/f_rzjy.h"
#include "ui/admin/f_sjqy.h"
#include "ui/admin/f_tcxt.h"
#include "ui/admin/f_user_info.h"
#include "ui/admin/f_user_qx.h"
#include "ui/app/f_gyxt.h"
#include "ui/app/f_login.h"
#include "ui/booking/f_yy_list.h"
#include "ui/booking/f_yy_sz.h"
#include "ui/booking/f_yy_wh.h"
#include "ui/booking/f_yyb.h"
#include "ui/catalogue/f_company_info.h"
#include "ui/catalogue/f_flwh.h"
#include "ui/catalogue/f_goods_info.h"
#include "ui/catalogue/f_goods_wh.h"
#include "ui/context/windowregistry.h"
#include "ui/finance/f_moneyeditor.h"
#include "ui/finance/f_qxjb.h"
#include "ui/finance/f_qxjb_detail.h"
#include "ui/finance/f_sz_detail.h"
#include "ui/finance/f_yh_detail.h"
#include "ui/members/f_member.h"
#include "ui/members/f_member_cz.h"
#include "ui/members/f_member_dj.h"
#include "ui/members/f_member_dj_wh.h"
#include "ui/members/f_member_gz.h"
#include "ui/members/f_member_wh.h"
#include "ui/members/f_member_xs_detail.h"
#include "ui/members/f_member_xs_hz.h"
#include "ui/members/f_member_zp.h"
#include "ui/members/f_zp_detail.h"
#include "ui/members/f_zp_wh.h"
#include "ui/pos/f_jcsz.h"
#include "ui/pos/f_mecx.h"
#include "ui/pos/f_sale.h"
#include "ui/pos/f_sale_gdqd.h"
#include "ui/pos/f_sale_ls_th.h"
#include "ui/pos/f_sale_wm.h"
#include "ui/reports/f_bill_detail.h"
#include "ui/reports/f_ls_tj.h"
#include "ui/reports/f_sale_ls_detail.h"
#include "ui/reports/f_store_info.h"
#include "ui/reports/f_yysj.h"

using namespace Qt::StringLiterals;

namespace mv {

// Every registration uses the class's own name as its key, for example Tt_member under
// "Tt_member". Adding a window means one more include above and one more line here in the same
// form.
void RegisterWindows(WindowRegistry &registry)
{
    // main.cpp also looks for this class by name ("mv::Tt_login") when MORVIQUE_EXIT_AT_LOGIN is
    // set, and ends the program on the login window's first paint.
    RegisterWindow<Tt_login>(registry, u"Tt_login"_s);
    RegisterWindow<Tt_gyxt>(registry, u"Tt_gyxt"_s);
    RegisterWindow<Tt_bfhf>(registry, u"Tt_bfhf"_s);
    RegisterWindow<Tt_sjqy>(registry, u"Tt_sjqy"_s);
    RegisterWindow<Tt_tcxt>(registry, u"Tt_tcxt"_s);
    RegisterWindow<Tt_csh>(registry, u"Tt_csh"_s);
    RegisterWindow<Tt_jcsz>(registry, u"Tt_jcsz"_s);
    RegisterWindow<Tt_sale_gdqd>(registry, u"Tt_sale_gdqd"_s);
    RegisterWindow<Tt_mecx>(registry, u"Tt_mecx"_s);
    RegisterWindow<Tt_sale_wm>(registry, u"Tt_sale_wm"_s);
    RegisterWindow<Tt_rc>(registry, u"Tt_rc"_s);
    RegisterWindow<Tt_rc_wh>(registry, u"Tt_rc_wh"_s);
    RegisterWindow<Tt_sale_ls_detail>(registry, u"Tt_sale_ls_detail"_s);
    // This is the only registration here not made by RegisterWindow directly. Which windows it
    // adds, and under which names, is settled inside RegisterRetailStatsWindows, not in this list.
    RegisterRetailStatsWindows(registry);
    RegisterWindow<Tt_yyb>(registry, u"Tt_yyb"_s);
    RegisterWindow<Tt_yy_wh>(registry, u"Tt_yy_wh"_s);
    RegisterWindow<Tt_yy_sz>(registry, u"Tt_yy_sz"_s);
    RegisterWindow<Tt_yy_list>(registry, u"Tt_yy_list"_s);
    RegisterWindow<Tt_store_info>(registry, u"Tt_store_info"_s);
    RegisterWindow<Tt_bill_detail>(registry, u"Tt_bill_detail"_s);
    RegisterWindow<Tt_user_info>(registry, u"Tt_user_info"_s);
    RegisterWindow<Tt_user_qx>(registry, u"Tt_user_qx"_s);
    RegisterWindow<Tt_mm>(registry, u"Tt_mm"_s);
    RegisterWindow<Tt_rzjy>(registry, u"Tt_rzjy"_s);
    RegisterWindow<Tt_yysj>(registry, u"Tt_yysj"_s);
    // Tt_yysj_detail, like Tt_yh_cq, Tt_dwjr, Tt_dwjc, Tt_qtsr and Tt_qtzc below, has no header of
    // its own among the includes. Its declaration comes through one of the included headers, so
    // dropping an include can remove more than one window.
    RegisterWindow<Tt_yysj_detail>(registry, u"Tt_yysj_detail"_s);
    RegisterWindow<Tt_flwh>(registry, u"Tt_flwh"_s);
    RegisterWindow<Tt_goods_info>(registry, u"Tt_goods_info"_s);
    RegisterWindow<Tt_goods_wh>(registry, u"Tt_goods_wh"_s);
    RegisterWindow<Tt_member>(registry, u"Tt_member"_s);
    RegisterWindow<Tt_member_wh>(registry, u"Tt_member_wh"_s);
    RegisterWindow<Tt_member_dj>(registry, u"Tt_member_dj"_s);
    RegisterWindow<Tt_member_dj_wh>(registry, u"Tt_member_dj_wh"_s);
    RegisterWindow<Tt_company_info>(registry, u"Tt_company_info"_s);
    RegisterWindow<Tt_yh_detail>(registry, u"Tt_yh_detail"_s);
    RegisterWindow<Tt_yh_cq>(registry, u"Tt_yh_cq"_s);
    RegisterWindow<Tt_dwjr>(registry, u"Tt_dwjr"_s);
    RegisterWindow<Tt_dwjc>(registry, u"Tt_dwjc"_s);
    RegisterWindow<Tt_qtsr>(registry, u"Tt_qtsr"_s);
    RegisterWindow<Tt_qtzc>(registry, u"Tt_qtzc"_s);
    RegisterWindow<Tt_sz_detail>(registry, u"Tt_sz_detail"_s);
    RegisterWindow<Tt_qxjb>(registry, u"Tt_qxjb"_s);
    RegisterWindow<Tt_qxjb_detail>(registry, u"Tt_qxjb_detail"_s);
    RegisterWindow<Tt_sale>(registry, u"Tt_sale"_s);
    RegisterWindow<Tt_sale_ls_th>(registry, u"Tt_sale_ls_th"_s);
    RegisterWindow<Tt_member_cz>(registry, u"Tt_member_cz"_s);
    RegisterWindow<Tt_member_zp>(registry, u"Tt_member_zp"_s);
    RegisterWindow<Tt_zp_detail>(registry, u"Tt_zp_detail"_s);
    RegisterWindow<Tt_zp_wh>(registry, u"Tt_zp_wh"_s);
    RegisterWindow<Tt_member_gz>(registry, u"Tt_member_gz"_s);
    RegisterWindow<Tt_member_xs_hz>(registry, u"Tt_member_xs_hz"_s);
    // A window that has no line in this function is never registered, even when its header is
    // included above.
    RegisterWindow<Tt_member_xs_detail>(registry, u"Tt_member_xs_detail"_s);
}

} // namespace mv
