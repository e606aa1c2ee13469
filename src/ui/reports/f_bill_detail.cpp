/*
 * Sets up and drives a query window over bill lines. Spec describes the window: columns, search
 * modes, type boxes and grid size. buildSql and buildTotalsSql turn each search into bill-detail
 * queries, and openingSearch runs a first query when the window opens.
 */
#include "ui/reports/f_bill_detail.h"

#include "core/data/config.h"
#include "core/reports/billdetail.h"
#include "ui/context/appcontext.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Copies the search into the request the bill-detail queries take; fuzzy is the inverse of exact,
// so an unticked exact box gives a fuzzy match.
SearchRequest Request(const QuerySearch &search)
{
    SearchRequest request;
    request.period = search.period;
    request.mode = search.mode;
    request.text = search.text;
    request.fuzzy = !search.exact;
    return request;
}

} // namespace

QueryWindowSpec Tt_bill_detail::Spec()
{
    QueryWindowSpec spec;
    spec.title = u"单据明细"_s;
    spec.columns = BillLineDetail::Columns();
    // These names pair by index with BillLineDetail::ModeCaptions(), so both lists must keep the
    // same order, and the captions need at least nine entries because at() is used for each.
    const QStringList columns = {u"pym"_s,
                                 u"goodsid"_s,
                                 u"bseqid"_s,
                                 u"goods"_s,
                                 u"companyinfo"_s,
                                 u"store"_s,
                                 u"name"_s,
                                 u"tm"_s,
                                 u"zbtm"_s};
    for (int i = 0; i < columns.size(); ++i)
        spec.searchModes.append(
            {BillLineDetail::ModeCaptions().at(i), columns.at(i), BillLineDetail::IsIdMode(i)});
    spec.modeKey = QString::fromUtf16(Config::LookupKey::BillDetail);
    spec.rememberFirstMode = true;
    spec.typesLabel = u"业务类型:"_s;
    for (const BillTypeBox &box : BillLineDetail::TypeBoxes())
        spec.typeBoxes.append({box.objectName, box.caption, box.condition});
    spec.waitText = u"正在%1查询,请稍候..."_s;
    spec.gridSize = QSize(1230, 440);
    return spec;
}

Tt_bill_detail::Tt_bill_detail(AppContext &ctx, int mode, QWidget *parent)
    : QueryWindow(ctx, Spec(), mode, parent)
{
    setObjectName(u"Tt_bill_detail"_s);
}

SqlStatement Tt_bill_detail::buildSql(const QuerySearch &search)
{
    return BillLineDetail::Search(Request(search), search.typeConditions);
}

// Uses the same request and type conditions as buildSql, so the totals describe the same rows as
// the grid.
std::optional<SqlStatement> Tt_bill_detail::buildTotalsSql(const QuerySearch &search)
{
    return BillLineDetail::SearchTotals(Request(search), search.typeConditions);
}

void Tt_bill_detail::openingSearch()
{
    // Opened from the catalogue with a bill value, it uses the period passed at opening, or today
    // alone when none was given, and limits the query to that bill. The return skips the default
    // search for today.
    if (mode() == BillLineDetail::FromCatalogue && opening().value.isValid()) {
        const QDate today = context().clock().today();
        const Period period = opening().period.value_or(DayPeriod(today, today));
        const QVariant bill = opening().value;
        setPeriod(period);
        showStatement(BillLineDetail::OpeningQuery(BillLineDetail::FromCatalogue, period, bill),
                      BillLineDetail::OpeningTotals(BillLineDetail::FromCatalogue, period, bill));
        return;
    }
    const QDate today = context().clock().today();
    const Period period = DayPeriod(today, today);
    setPeriod(period);
    showStatement(BillLineDetail::OpeningQuery(BillLineDetail::FromMainWindow, period, {}),
                  BillLineDetail::OpeningTotals(BillLineDetail::FromMainWindow, period, {}));
}

} // namespace mv
