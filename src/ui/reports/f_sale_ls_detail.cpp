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
    if (search.opening)
        return SaleLineDetail::OpeningQuery(1, search.period, {});
    return SaleLineDetail::Search(Request(search));
}

std::optional<SqlStatement> Tt_sale_ls_detail::buildTotalsSql(const QuerySearch &search)
{
    if (search.opening)
        return SaleLineDetail::OpeningTotals(1, search.period, {});
    return SaleLineDetail::SearchTotals(Request(search));
}

void Tt_sale_ls_detail::openingSearch()
{
    const auto *opener = qobject_cast<const QueryWindow *>(parentWidget());
    const int m = opener ? mode() : 1;
    const QDate today = context().clock().today();
    Period period = DayPeriod(today, today);
    QVariant value;
    switch (m) {
    case 2:
        period = opener->period();
        value = opener->currentValue(u"goodsid"_s);
        break;
    case 3:
    case 6: {
        value = opener->currentValue(u"fsrq"_s);
        const QDate day = ParseDateTime(value.toString()).date();
        period = DayPeriod(day, day);
        break;
    }
    case 4:
    case 5:
    case 7:
        period = opener->period();
        value = opener->currentValue(u"userid"_s);
        break;
    default:
        break;
    }
    setPeriod(period);
    showStatement(SaleLineDetail::OpeningQuery(m, period, value),
                  SaleLineDetail::OpeningTotals(m, period, value));
}

} // namespace mv
