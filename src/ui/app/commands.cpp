/*
 * Holds the single table of commands that the main window's menus, toolbar and buttons run. Each
 * entry either runs a CommandAction or opens a window by its registered name with an opening
 * value, and it carries the controls that trigger it and a CommandGuard naming the right it needs.
 * Short helpers build the controls and guards so each entry fits on a few lines. The table is
 * built once, on the first call to Commands(), and every later call returns the same list.
 */
#include "ui/app/commands.h"

#include <QUrl>

#include "core/audit/audit.h"
#include "core/finance/overview.h"
#include "core/reports/billcatalogue.h"
#include "core/reports/billdetail.h"
#include "core/reports/saledetail.h"
#include "ui/admin/f_user_info.h"
#include "ui/catalogue/f_company_info.h"
#include "ui/catalogue/f_goods_info.h"
#include "ui/catalogue/f_goods_wh.h"
#include "ui/finance/f_yh_detail.h"
#include "ui/members/f_member.h"
#include "ui/members/f_member_gz.h"
#include "ui/members/f_member_wh.h"
#include "ui/members/f_member_xs_detail.h"
#include "ui/members/f_member_xs_hz.h"
#include "ui/pos/f_sale_ls_th.h"
#include "ui/reports/f_yysj.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// A menu entry with the given caption and no confirmation question.
CommandControl M(const QString &caption)
{
    return {ControlKind::Menu, caption};
}
// A toolbar entry; a non-empty question is asked for confirmation before the command runs.
CommandControl T(const QString &caption, const QString &question = {})
{
    return {ControlKind::Tool, caption, question};
}
// A button entry, with the same optional question as T.
CommandControl B(const QString &caption, const QString &question = {})
{
    return {ControlKind::Button, caption, question};
}

// The two refusal wordings; the bracketed name is the right's own unless given.
CommandGuard P1(const QString &right, const QString &name = {})
{
    // Manager wording. For example, P1("用户维护", "用户管理") checks the right 用户维护 but puts 用户管理 in
    // brackets in the refusal.
    return {right, RefusalWording::Manager, name.isEmpty() ? right : name};
}
CommandGuard P2(const QString &right, const QString &name = {})
{
    // The same as P1, but with the administrator wording.
    return {right, RefusalWording::Administrator, name.isEmpty() ? right : name};
}
// A default-constructed guard with no right; it is used for the entries listed with it.
const CommandGuard kFree;

// The opening is passed in as a WindowOpening. Entries give either a window's own enum value, e.g.
// Tt_user_info::Manage, or {} for the default.
Command Open(const QString &target,
             const WindowOpening &opening,
             QList<CommandControl> controls,
             CommandGuard guard)
{
    return {CommandAction::OpenWindow, std::move(controls), std::move(guard), opening, target};
}
// A command with no target window and a default guard; only the action and its controls are set.
Command Run(CommandAction action, QList<CommandControl> controls)
{
    return {action, std::move(controls)};
}

} // namespace

const QList<Command> &Commands()
{
    // A function-local static is initialised once, safely even with several threads, and lives
    // until the program ends. That keeps the returned reference valid.
    static const QList<Command> table = [] {
        // Captions are matched as exact strings, so trailing spaces count. For example, "会员管理 "
        // with a trailing space is a different button from "会员管理", and both are listed for the
        // same command.
        return QList<Command>{
            Run(CommandAction::ChangeOperator,
                {M(u"用户登录"_s),
                 T(u"登录"_s, u"确定注销码？"_s),
                 B(u"更换操作员"_s, u"确定更换操作员码？"_s)}),
            Open(u"Tt_mm"_s, {}, {M(u"修改密码"_s), T(u"口令"_s), B(u"修改口令"_s)}, kFree),
            Open(u"Tt_goods_info"_s,
                 Tt_goods_info::Manage,
                 {M(u"收费项目"_s), B(u"收费项目"_s)},
                 P1(u"收费项目"_s)),
            Open(u"Tt_user_info"_s,
                 Tt_user_info::Manage,
                 {M(u"用户管理"_s), B(u"员工管理"_s)},
                 P1(u"用户维护"_s, u"用户管理"_s)),
            Open(u"Tt_user_qx"_s, {}, {M(u"权限管理"_s)}, P1(kRightsRight)),
            Open(u"Tt_jcsz"_s, {}, {M(u"基础设置"_s), B(u"基础设置"_s)}, P1(u"基础设置"_s)),
            Open(u"Tt_bfhf"_s, {}, {M(u"备份恢复"_s), B(u"备份恢复"_s)}, P1(u"备份恢复"_s)),
            // Moving the whole data to or from a server is guarded like backup and restore.
            Open(u"Tt_sjqy"_s, {}, {M(u"数据迁移"_s)}, P1(u"备份恢复"_s)),
            Open(u"Tt_rzjy"_s, {}, {M(u"校验营业日志"_s)}, P1(u"备份恢复"_s)),
            Open(u"Tt_yysj"_s, Tt_yysj::FromMainWindow, {M(u"营业审计"_s)}, P1(kAuditRight)),
            Open(u"Tt_csh"_s, {}, {M(u"数据初始化"_s), B(u"数据初始化"_s)}, P1(u"数据初始化"_s)),
            Open(u"Tt_member"_s,
                 Tt_member::Manage,
                 {M(u"会员管理"_s), B(u"会员管理"_s), B(u"会员管理 "_s)},
                 P1(u"会员管理"_s)),
            Open(u"Tt_member_gz"_s,
                 Tt_member_gz::FromMainWindow,
                 {M(u"会员跟踪"_s), B(u"会员跟踪"_s)},
                 P2(u"会员跟踪"_s)),
            Open(u"Tt_member_xs_hz"_s,
                 Tt_member_xs_hz::FromMainWindow,
                 {M(u"会员消费汇总"_s), B(u"会员排行"_s)},
                 P2(u"会员消费汇总"_s)),
            Open(u"Tt_member_xs_detail"_s,
                 Tt_member_xs_detail::FromMainWindow,
                 {M(u"会员消费明细"_s), B(u"会员明细"_s)},
                 P2(u"会员消费明细"_s)),
            Open(u"Tt_sale"_s,
                 {},
                 {M(u"顾客消费"_s), T(u"顾客POS消费"_s), B(u"顾客消费"_s)},
                 P1(u"顾客消费"_s)),
            Open(u"Tt_sale_ls_th"_s,
                 Tt_sale_ls_th::Standard,
                 {M(u"销售退回"_s), B(u"销售退回"_s)},
                 P2(u"销售退回"_s)),
            Open(u"Tt_qxjb"_s, {}, {M(u"POS钱箱款出入"_s)}, P2(u"钱箱款出入"_s)),
            Open(u"Tt_yyb"_s, {}, {M(u"预约簿"_s), B(u"预约簿"_s)}, P2(u"预约簿"_s)),
            Open(u"Tt_yg_yj"_s, {}, {M(u"员工业绩"_s)}, P2(u"预约簿"_s, u"员工业绩"_s)),
            Open(u"Tt_rxs_ls_detail"_s,
                 {},
                 {M(u"顾客消费日统计"_s), B(u"顾客消费日汇总  "_s), B(u"[零售日汇总]    "_s)},
                 P2(u"顾客消费日统计"_s)),
            Open(u"Tt_sy_rhz"_s,
                 {},
                 {M(u"收银日汇总"_s), B(u"[收银日汇总]    "_s)},
                 P2(u"收银日汇总"_s)),
            Open(u"Tt_syy_hz"_s,
                 {},
                 {M(u"收银员收银汇总"_s), B(u"[收银员收银汇总]"_s)},
                 P2(u"收银员收银汇总"_s)),
            Open(u"Tt_store_info"_s,
                 BillCatalogue::FromMainWindow,
                 {M(u"单据目录"_s), B(u"单据目录        "_s), B(u"[单据目录]      "_s)},
                 P1(u"单据目录"_s)),
            Open(u"Tt_bill_detail"_s,
                 BillLineDetail::FromMainWindow,
                 {M(u"单据明细"_s), B(u"单据明细        "_s), B(u"[单据明细]      "_s)},
                 P1(u"单据明细"_s)),
            Open(u"Tt_sale_ls_hz"_s,
                 {},
                 {M(u"零售汇总排行"_s), B(u"商品零售排行    "_s), B(u"[商品零售排行]  "_s)},
                 P2(u"零售汇总排行"_s)),
            Open(u"Tt_sale_ls_detail"_s,
                 SaleLineDetail::Opening::MainWindow,
                 {M(u"零售出库明细"_s), B(u"商品零售明细    "_s), B(u"[商品零售明细]  "_s)},
                 P2(u"零售出库明细"_s)),
            Open(u"Tt_cx_detail"_s,
                 {},
                 {M(u"导购员零售汇总"_s), B(u"导购员零售汇总  "_s), B(u"[导购员零售汇总]"_s)},
                 P2(u"导购员零售汇总"_s)),
            Open(u"Tt_sy_detail"_s,
                 {},
                 {M(u"收银员零售汇总"_s), B(u"收银员零售汇总  "_s), B(u"[收银员零售汇总]"_s)},
                 P2(u"收银员零售汇总"_s)),
            Open(u"Tt_company_info"_s,
                 Tt_company_info::Manage,
                 {M(u"客户管理"_s), B(u"客户管理"_s)},
                 P1(u"客户管理"_s)),
            Open(u"Tt_yh_detail"_s, Tt_yh_detail::Manage, {M(u"账户管理"_s)}, P1(u"账户管理"_s)),
            Open(u"Tt_sz_detail"_s,
                 IncomeExpense::Today,
                 {M(u"收支一览表"_s), B(u"[收支一览]      "_s)},
                 P1(u"收支一览表"_s)),
            Open(u"Tt_yh_cq"_s, {}, {M(u"银行存取"_s)}, P1(u"银行存取"_s)),
            Open(u"Tt_dwjr"_s, {}, {M(u"对外借入"_s)}, P1(u"对外借入"_s)),
            Open(u"Tt_dwjc"_s, {}, {M(u"对外借出"_s)}, P1(u"对外借出"_s)),
            Open(u"Tt_qtsr"_s, {}, {M(u"其它收入"_s)}, P1(u"其它收入"_s)),
            Open(u"Tt_qtzc"_s, {}, {M(u"其它支出"_s)}, P1(u"其它支出"_s)),
            // The editors open straight on a new member / a new item.
            Open(u"Tt_member_wh"_s,
                 Tt_member_wh::AddFromMainWindow,
                 {T(u"新增会员"_s), B(u"新增会员"_s)},
                 kFree),
            Open(u"Tt_goods_wh"_s,
                 Tt_goods_wh::AddFromMainWindow,
                 {T(u"新增收费项目"_s), B(u"新增项目"_s)},
                 kFree),
            Open(u"Tt_gyxt"_s, {}, {M(u"关于系统"_s)}, kFree),
            Run(CommandAction::UserGuide, {M(u"使用帮助"_s)}),
            Run(CommandAction::Website, {M(u"官方网站"_s)}),
            Run(CommandAction::Feedback, {M(u"在线留言"_s)}),
            Run(CommandAction::Calculator, {M(u"计算器"_s)}),
            Run(CommandAction::Notepad, {M(u"记事本"_s)}),
            Run(CommandAction::Exit, {M(u"退出系统"_s), T(u"退出"_s)}),
        };
    }();
    // Returns the same table object on every call.
    return table;
}

// A fixed address that is rebuilt as a new QUrl on each call.
QUrl WebsiteUrl()
{
    return QUrl(u"https://www.morvique.cn"_s);
}

// A fixed address under the same site as WebsiteUrl().
QUrl FeedbackUrl()
{
    return QUrl(u"https://www.morvique.cn/feedback"_s);
}

} // namespace mv
