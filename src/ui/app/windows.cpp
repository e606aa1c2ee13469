/*
 * Fills the window registry, pairing each window class with the name that commands open it by. A
 * generic helper builds the factory that the registry stores. That factory decides at compile time
 * how the opening mode reaches the window: through a constructor that takes it, through setMode()
 * after construction, or not at all.
 */
#include "ui/admin/f_bfhf.h"
#include "ui/admin/f_csh.h"
#include "ui/admin/f_mm.h"
#include "ui/admin/f_rc.h"
#include "ui/admin/f_rc_wh.h"
#include "ui/admin/f_tcxt.h"
#include "ui/admin/f_user_info.h"
#include "ui/admin/f_user_qx.h"
#include "ui/app/f_gyxt.h"
#include "ui/app/f_login.h"
#include "ui/app/windowregistry.h"
#include "ui/catalogue/f_flwh.h"
#include "ui/catalogue/f_goods_info.h"
#include "ui/catalogue/f_goods_wh.h"
#include "ui/members/f_member.h"
#include "ui/members/f_member_dj.h"
#include "ui/members/f_member_dj_wh.h"
#include "ui/members/f_member_wh.h"
#include "ui/reports/f_sale_ls_detail.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Registers window class W under `name`. Windows that take their opening mode in the
// constructor get it there; the others through setMode() when they have one.
template <typename W> void Add(WindowRegistry &registry, const QString &name)
{
    // The lambda captures nothing; the template parameter W fixes the class, so each registered
    // name gets a factory of its own.
    registry.add(name, [](AppContext &ctx, int mode, QWidget *parent) -> std::unique_ptr<QDialog> {
        // Chosen at compile time: a class with a (context, mode, parent) constructor gets the mode
        // there, and the else branch is never instantiated for it.
        if constexpr (std::is_constructible_v<W, AppContext &, int, QWidget *>) {
            return std::make_unique<W>(ctx, mode, parent);
        } else {
            auto w = std::make_unique<W>(ctx, parent);
            // A class with neither such a constructor nor setMode() opens with its mode dropped.
            if constexpr (requires { w->setMode(mode); })
                w->setMode(mode);
            return w;
        }
    });
}

} // namespace

// Each name goes into a hash by insert, so registering a name twice keeps only the later factory.
void RegisterWindows(WindowRegistry &registry)
{
    Add<Tt_login>(registry, u"Tt_login"_s);
    Add<Tt_gyxt>(registry, u"Tt_gyxt"_s);
    Add<Tt_bfhf>(registry, u"Tt_bfhf"_s);
    Add<Tt_tcxt>(registry, u"Tt_tcxt"_s);
    Add<Tt_csh>(registry, u"Tt_csh"_s);
    Add<Tt_rc>(registry, u"Tt_rc"_s);
    Add<Tt_rc_wh>(registry, u"Tt_rc_wh"_s);
    Add<Tt_sale_ls_detail>(registry, u"Tt_sale_ls_detail"_s);
    Add<Tt_user_info>(registry, u"Tt_user_info"_s);
    Add<Tt_user_qx>(registry, u"Tt_user_qx"_s);
    Add<Tt_mm>(registry, u"Tt_mm"_s);
    Add<Tt_flwh>(registry, u"Tt_flwh"_s);
    Add<Tt_goods_info>(registry, u"Tt_goods_info"_s);
    Add<Tt_goods_wh>(registry, u"Tt_goods_wh"_s);
    Add<Tt_member>(registry, u"Tt_member"_s);
    Add<Tt_member_wh>(registry, u"Tt_member_wh"_s);
    Add<Tt_member_dj>(registry, u"Tt_member_dj"_s);
    Add<Tt_member_dj_wh>(registry, u"Tt_member_dj_wh"_s);
}

} // namespace mv
