/*
 * Builds the income and expense window: Spec sets up a grid grouped by category, with one search
 * mode per caption. openingSearch fixes the period to today and shows the opening query for the
 * window's mode and the value its opener passed. buildSql answers the later searches. Activating a
 * row reads its szxm item and may open the cash-box history or the bill catalogue, each behind its
 * own right.
 */
#include "ui/finance/f_sz_detail.h"

#include "core/admin/rights.h"
#include "core/data/config.h"
#include "core/finance/overview.h"
#include "core/reports/billcatalogue.h"
#include "ui/context/appcontext.h"
#include "ui/context/windowopener.h"
#include "ui/finance/f_qxjb_detail.h"
#include "ui/widgets/datagrid.h"

using namespace Qt::StringLiterals;

namespace mv {

QueryWindowSpec Tt_sz_detail::Spec()
{
    QueryWindowSpec spec;
    spec.title = u"收支明细一览"_s;
    spec.columns = {{IncomeExpense::GroupColumn, u"收支类别"_s, ColumnFormat::Text, false, 70}};
    spec.columns.append(IncomeExpense::Columns());
    spec.groupColumn = IncomeExpense::GroupColumn;
    spec.countColumn = u"szxm"_s;
    spec.keyFields = {u"bseqid"_s, u"kprq"_s};
    // One search mode per caption, in caption order; only the mode at index kIdMode gets true as
    // its third field.
    for (int i = 0; i < IncomeExpense::ModeCaptions().size(); ++i)
        spec.searchModes.append(
            {IncomeExpense::ModeCaptions().at(i), {}, i == IncomeExpense::kIdMode});
    spec.modeKey = QString::fromUtf16(Config::LookupKey::IncomeExpense);
    spec.gridSize = QSize(1180, 460);
    return spec;
}

Tt_sz_detail::Tt_sz_detail(AppContext &ctx, int mode, QWidget *parent)
    : QueryWindow(ctx, Spec(), mode, parent)
{
    setObjectName(u"Tt_sz_detail"_s);
}

SqlStatement Tt_sz_detail::buildSql(const QuerySearch &search)
{
    // An opening search uses the Today mode and an empty value, not the window's mode or the
    // opener's value that openingSearch passes.
    if (search.opening)
        return IncomeExpense::OpeningQuery(IncomeExpense::Today, search.period, {});
    return IncomeExpense::Search(search.period, search.mode, search.text, search.exact);
}

void Tt_sz_detail::openingSearch()
{
    const QDate today = context().clock().today();
    // The period covers one day, from today to today, and is set on the window before the
    // statement is shown.
    const Period period = DayPeriod(today, today);
    setPeriod(period);
    // The account (from the account list) or the counterparty (from an editor's "明细").
    const QString value = opening().value.toString();
    showStatement(IncomeExpense::OpeningQuery(mode(), period, value));
}

void Tt_sz_detail::rowActivated(int row)
{
    // A negative row means no row was activated, so nothing opens.
    if (row < 0)
        return;
    const QString item = grid()->currentValue(u"szxm"_s).toString();
    // TargetOf maps the row's item to the window it leads to; a None target opens nothing.
    switch (IncomeExpense::TargetOf(item)) {
    case IncomeExpense::RowTarget::CashBoxHistory: {
        const QString right = u"钱箱出入款历史"_s;
        // The cash-box history opens with the FromOverview opening, no id field and the row's fsrq
        // as the value. Operators without the right get the manager wording.
        OpenWindow(context(),
                   this,
                   u"Tt_qxjb_detail"_s,
                   openingOf(Tt_qxjb_detail::FromOverview, {}, u"fsrq"_s),
                   {right, RefusalText(RefusalWording::Manager, right)});
        break;
    }
    case IncomeExpense::RowTarget::BillCatalogue: {
        const QString right = u"单据目录"_s;
        // The bill catalogue opens with the FromIncomeExpense opening and the row's bseqid as the
        // value, behind the 单据目录 right.
        OpenWindow(context(),
                   this,
                   u"Tt_store_info"_s,
                   openingOf(BillCatalogue::FromIncomeExpense, {}, u"bseqid"_s),
                   {right, RefusalText(RefusalWording::Manager, right)});
        break;
    }
    case IncomeExpense::RowTarget::None:
        break;
    }
}

} // namespace mv
