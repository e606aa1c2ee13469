/*
 * A query window lists retail sale and return lines. It searches by the pym, goodsid, goods, tm
 * and zbtm columns and can narrow by categories from t_goods_class. Ordinary searches go through
 * SaleLineDetail::Search and SearchTotals with a request built from the search box. The opening
 * search instead chooses a SaleLineDetail::Opening from the window's mode and the opening's value,
 * sets the period, and shows that opening's query with its totals.
 */
#include "ui/reports/f_sale_ls_detail.h"

#include "core/data/config.h"
#include "core/data/datetime.h"
#include "core/reports/saledetail.h"
#include "ui/context/appcontext.h"

using namespace Qt::StringLiterals;

namespace mv {

QueryWindowSpec Tt_sale_ls_detail::Spec()
{
    QueryWindowSpec spec;
    spec.title = u"零售出库明细"_s;
    spec.columns = SaleLineDetail::Columns();
    spec.countColumn = u"goods"_s;
    const QStringList columns = {u"pym"_s, u"goodsid"_s, u"goods"_s, u"tm"_s, u"zbtm"_s};
    // The i-th caption pairs with the i-th column, and the flag is set only on the kIdMode entry.
    for (int i = 0; i < columns.size(); ++i)
        spec.searchModes.append(
            {SaleLineDetail::ModeCaptions().at(i), columns.at(i), i == SaleLineDetail::kIdMode});
    spec.modeKey = QString::fromUtf16(Config::LookupKey::SaleLineDetail);
    spec.categoryTable = u"t_goods_class"_s;
    spec.categoryColumn = u"class"_s;
    spec.gridSize = QSize(1000, 460);
    return spec;
}

Tt_sale_ls_detail::Tt_sale_ls_detail(AppContext &ctx, int mode, QWidget *parent)
    : QueryWindow(ctx, Spec(), mode, parent)
{
    setObjectName(u"Tt_sale_ls_detail"_s);
}

namespace {

// The exact box is inverted into fuzzy, and the chosen categories pass straight through.
SearchRequest Request(const QuerySearch &search)
{
    SearchRequest request;
    request.period = search.period;
    request.mode = search.mode;
    request.text = search.text;
    request.fuzzy = !search.exact;
    request.categories = search.categories;
    return request;
}

} // namespace

SqlStatement Tt_sale_ls_detail::buildSql(const QuerySearch &search)
{
    // A search flagged as opening is rebuilt as the main-window opening over the searched period,
    // with no row value. The drill-down's value no longer narrows it.
    if (search.opening)
        return SaleLineDetail::OpeningQuery(SaleLineDetail::Opening::MainWindow, search.period, {});
    return SaleLineDetail::Search(Request(search));
}

std::optional<SqlStatement> Tt_sale_ls_detail::buildTotalsSql(const QuerySearch &search)
{
    if (search.opening)
        return SaleLineDetail::OpeningTotals(
            SaleLineDetail::Opening::MainWindow, search.period, {});
    return SaleLineDetail::SearchTotals(Request(search));
}

void Tt_sale_ls_detail::openingSearch()
{
    using SaleLineDetail::Opening;
    // The period starts as today alone, and it stays so for the main window and for any other
    // opening without a period.
    const QDate today = context().clock().today();
    Period period = DayPeriod(today, today);
    const QVariant value = opening().value;
    // A drill-down without its row's value shows the day's lines, as from the main window.
    auto kind = static_cast<Opening>(mode());
    if (kind < Opening::MainWindow || kind > Opening::TakingsCashier || !value.isValid())
        kind = Opening::MainWindow;
    // Day-based openings take the single day of the value, read as a date-time string, and ignore
    // the summary's period. The other drill-downs take the summary's period when one came with
    // them.
    if (SaleLineDetail::OpensOnDay(kind)) {
        const QDate day = ParseDateTime(value.toString()).date();
        period = DayPeriod(day, day);
    } else if (kind != Opening::MainWindow && opening().period) {
        period = *opening().period;
    }
    // The period bar is set to the same period the opening statement covers, so a later search
    // starts from it.
    setPeriod(period);
    showStatement(SaleLineDetail::OpeningQuery(kind, period, value),
                  SaleLineDetail::OpeningTotals(kind, period, value));
}

} // namespace mv
