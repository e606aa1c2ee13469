/*
 * Runs the accounts window in one of two roles, chosen by its mode: managing the account list, or
 * choosing one account for another window. The constructor adds four buttons. It shows add, change
 * and delete only when the operator holds the 账户管理 right, and shows the pick button only in
 * chooser modes. Add and change run the Tt_yh_wh editor modally and reload the list only when the
 * editor saved. Delete first checks Accounts::DeleteRefusal and asks for confirmation. pick stores
 * the current yhname for pickedAccount and accepts; in manage mode, activating a row opens the
 * income and expense window on that account.
 */
#include "ui/finance/f_yh_detail.h"

#include <QPushButton>

#include "core/admin/rights.h"
#include "core/finance/accounts.h"
#include "core/finance/overview.h"
#include "core/usererror.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/windowopener.h"
#include "ui/finance/f_yh_wh.h"
#include "ui/widgets/datagrid.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
const QString kRight = u"账户管理"_s;
const QString kOverviewRight = u"收支一览表"_s;
} // namespace

QueryWindowSpec Tt_yh_detail::Spec()
{
    QueryWindowSpec spec;
    spec.title = u"账户管理"_s;
    spec.columns = Accounts::Columns();
    spec.keyFields = {u"id"_s};
    spec.periodBar = false;
    spec.gridSize = QSize(760, 360);
    return spec;
}

Tt_yh_detail::Tt_yh_detail(AppContext &ctx, int mode, QWidget *parent)
    : QueryWindow(ctx, Spec(), mode, parent)
{
    setObjectName(u"Tt_yh_detail"_s);
    setHelpBox(kRight);
    m_add = addListButton(u"btnAdd"_s, u"新增"_s);
    m_change = addListButton(u"btnChange"_s, u"修改"_s);
    m_delete = addListButton(u"btnDelete"_s, u"删除"_s);
    m_pick = addListButton(u"btnPick"_s, u"账户选择"_s);
    connect(m_add, &QPushButton::clicked, this, &Tt_yh_detail::addAccount);
    connect(m_change, &QPushButton::clicked, this, &Tt_yh_detail::changeAccount);
    connect(m_delete, &QPushButton::clicked, this, &Tt_yh_detail::deleteAccount);
    connect(m_pick, &QPushButton::clicked, this, &Tt_yh_detail::pick);

    // manager stays false unless MayUse runs inside guarded and returns true, so the editing
    // buttons stay hidden in that case.
    bool manager = false;
    guarded([&] {
        manager = MayUse(ctx.db(), ctx.session(), kRight);
    });
    for (QPushButton *b : {m_add, m_change, m_delete})
        b->setVisible(manager);
    m_pick->setVisible(chooses());
    if (chooses())
        setWindowTitle(u"账户选择"_s);
    // Managing the accounts, Enter stays on the list; only a double click opens the overview.
    grid()->setEnterActivates(chooses());
}

void Tt_yh_detail::openingSearch()
{
    showStatement(Accounts::List());
    grid()->setFocus();
}

void Tt_yh_detail::reload(int row)
{
    // The requested row is clamped into 0..rowCount-1, so row 7 on a list that now has 5 rows
    // selects row 4; an empty list selects no row.
    grid()->refresh();
    if (grid()->rowCount() > 0)
        grid()->setCurrentRow(qBound(0, row, grid()->rowCount() - 1));
}

void Tt_yh_detail::addAccount()
{
    Tt_yh_wh editor(context(), Tt_yh_wh::New, 0, this);
    editor.exec();
    if (editor.saved())
        reload(grid()->rowCount());
}

void Tt_yh_detail::changeAccount()
{
    if (grid()->currentRow() < 0)
        return;
    // The row is captured before the modal editor runs, so reload can return to the same position.
    const int row = grid()->currentRow();
    Tt_yh_wh editor(context(), Tt_yh_wh::Change, grid()->currentValue(u"id"_s).toLongLong(), this);
    editor.exec();
    if (editor.saved())
        reload(row);
}

void Tt_yh_detail::deleteAccount()
{
    if (grid()->currentRow() < 0)
        return;
    const QString name = grid()->currentValue(u"yhname"_s).toString();
    // A non-empty refusal for this name stops the delete with a message, before any question is
    // asked.
    const QString refusal = Accounts::DeleteRefusal(name);
    if (!refusal.isEmpty()) {
        context().prompt().info(this, kTip, refusal);
        return;
    }
    if (context().prompt().question(this, kSmallTip, u"确定删除账户\""_s + name + u"\"信息吗?"_s)
        != Prompt::Answer::Yes)
        return;
    const int row = grid()->currentRow();
    // A UserError from Accounts::Delete is shown and skips the reload. The result of guarded is
    // not checked, so the list reloads whenever no UserError escapes.
    try {
        guarded([&] {
            Accounts::Delete(context().db(),
                             context().session(),
                             context().clock(),
                             grid()->currentValue(u"id"_s).toLongLong());
        });
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
        return;
    }
    reload(row);
}

void Tt_yh_detail::pick()
{
    // pick acts only in chooser modes and only with a current row; otherwise m_picked stays empty
    // and the dialog stays open.
    if (!chooses() || grid()->currentRow() < 0)
        return;
    m_picked = grid()->currentValue(u"yhname"_s).toString();
    accept();
}

void Tt_yh_detail::rowActivated(int)
{
    // In chooser modes activation picks, and the current-row check then happens inside pick.
    if (chooses()) {
        pick();
        return;
    }
    if (grid()->currentRow() < 0)
        return;
    // Opens the income and expense window with the OfAccount opening and the row's yhname as the
    // value, behind the 收支一览表 right.
    OpenWindow(context(),
               this,
               u"Tt_sz_detail"_s,
               openingOf(IncomeExpense::OfAccount, {}, u"yhname"_s),
               {kOverviewRight, RefusalText(RefusalWording::Manager, kOverviewRight)});
}

// Every search shows the whole account list; the search fields are not used.
SqlStatement Tt_yh_detail::buildSql(const QuerySearch &)
{
    return Accounts::List();
}

} // namespace mv
