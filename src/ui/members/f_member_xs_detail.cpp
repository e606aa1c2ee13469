/*
 * Lists members' bill lines for a period: Spec gives QueryWindow the columns, four search modes
 * and a goods-category tree, buildSql turns each search into MemberSalesDetail::Search, and
 * openingSearch picks the first statement. That statement depends on the opening mode and on what
 * the opener handed over, and in tracking mode the opener's period may replace today.
 */
#include "ui/members/f_member_xs_detail.h"

#include "core/data/config.h"
#include "core/members/consumption.h"
#include "ui/context/appcontext.h"

using namespace Qt::StringLiterals;

namespace mv {

QueryWindowSpec Tt_member_xs_detail::Spec()
{
    QueryWindowSpec spec;
    spec.title = u"会员消费明细"_s;
    spec.columns = MemberSalesDetail::Columns();
    spec.countColumn = u"member"_s;
    spec.keyFields = {u"bseqid"_s, u"memberid"_s, u"card"_s};
    // These columns pair by position with MemberSalesDetail::ModeCaptions(), which needs at least
    // four entries.
    const QStringList columns = {u"card"_s, u"pym"_s, u"member"_s, u"sj"_s};
    for (int i = 0; i < columns.size(); ++i)
        spec.searchModes.append({MemberSalesDetail::ModeCaptions().at(i), columns.at(i)});
    spec.modeKey = QString::fromUtf16(Config::LookupKey::MemberSalesDetail);
    spec.categoryTable = u"t_goods_class"_s;
    spec.categoryColumn = u"class"_s;
    spec.gridSize = QSize(1000, 460);
    return spec;
}

Tt_member_xs_detail::Tt_member_xs_detail(AppContext &ctx, int mode, QWidget *parent)
    : QueryWindow(ctx, Spec(), mode, parent)
{
    setObjectName(u"Tt_member_xs_detail"_s);
}

SqlStatement Tt_member_xs_detail::buildSql(const QuerySearch &search)
{
    SearchRequest request;
    request.period = search.period;
    request.mode = search.mode;
    request.text = search.text;
    request.fuzzy = !search.exact;
    request.categories = search.categories;
    return MemberSalesDetail::Search(request);
}

void Tt_member_xs_detail::openingSearch()
{
    const QDate today = context().clock().today();
    Period period = DayPeriod(today, today);
    int m = mode();
    QVariant value;
    switch (m) {
    case FromSummary:
    case FromMemberList:
        value = opening().id; // the member
        break;
    case FromTracking:
        value = opening().value; // the bill
        // When tracking hands over a period, it replaces today; setPeriod runs after the switch,
        // so the period boxes show it too.
        if (opening().period)
            period = *opening().period;
        break;
    default:
        break;
    }
    // For example, tracking with no bill handed over runs as mode 1 and lists the day's lines.
    if ((m == FromSummary || m == FromMemberList || m == FromTracking) && !value.isValid())
        m = FromMainWindow; // no member or bill handed over: the day's lines
    setPeriod(period);
    showStatement(MemberSalesDetail::OpeningQuery(m, period, value));
}

} // namespace mv
