/*
 * Drives the cash-box history query window: Spec gives its title, the database-dependent columns,
 * the column counted and the grid size; the opening search sets the period to today and lists it
 * or, from the overview with a value, the handover at that fsrq; later searches list the chosen
 * period.
 */
#include "ui/finance/f_qxjb_detail.h"

#include "core/admin/rights.h"
#include "core/data/db.h"
#include "core/finance/cashbox.h"
#include "core/reports/billcatalogue.h"
#include "ui/context/appcontext.h"
#include "ui/context/windowopener.h"
#include "ui/widgets/datagrid.h"

using namespace Qt::StringLiterals;

namespace mv {

QueryWindowSpec Tt_qxjb_detail::Spec(Db &db)
{
    QueryWindowSpec spec;
    spec.title = u"钱箱款出入历史"_s;
    spec.columns = CashBoxHistory::Columns(db);
    spec.countColumn = u"fsrq"_s;
    spec.gridSize = QSize(820, 400);
    return spec;
}

Tt_qxjb_detail::Tt_qxjb_detail(AppContext &ctx, int mode, QWidget *parent)
    : QueryWindow(ctx, Spec(ctx.db()), mode, parent)
{
    setObjectName(u"Tt_qxjb_detail"_s);
}

void Tt_qxjb_detail::openingSearch()
{
    const QDate today = context().clock().today();
    setPeriod(DayPeriod(today, today));
    if (mode() == FromOverview && opening().value.isValid()) {
        showStatement(CashBoxHistory::At(opening().value.toString()));
        return;
    }
    showStatement(CashBoxHistory::InPeriod(period()));
}

void Tt_qxjb_detail::rowActivated(int row)
{
    // No row, or a zero amountsy, opens nothing; otherwise the bill catalogue opens in its
    // FromCashBox mode, built with the fsrq column, behind the 单据目录 right.
    if (row < 0 || grid()->currentValue(u"amountsy"_s).toDouble() == 0)
        return;
    const QString right = u"单据目录"_s;
    OpenWindow(context(),
               this,
               u"Tt_store_info"_s,
               openingOf(BillCatalogue::FromCashBox, {}, u"fsrq"_s),
               {right, RefusalText(RefusalWording::Manager, right)});
}

SqlStatement Tt_qxjb_detail::buildSql(const QuerySearch &search)
{
    return CashBoxHistory::InPeriod(search.period);
}

} // namespace mv
