/*
 * Member journal window: Spec gives QueryWindow the columns, six search modes and the
 * business-type check boxes, buildSql turns each "查询" into MemberTracking::Search, and
 * openingSearch builds the first statement once on opening. That first statement depends on the
 * opening mode and on the member or gift handed over, and the period boxes start at today. A
 * double click on a row whose content has a bill opens that bill in the consumption detail.
 */
#include "ui/members/f_member_gz.h"

#include "core/admin/rights.h"
#include "core/data/config.h"
#include "core/members/tracking.h"
#include "ui/context/appcontext.h"
#include "ui/context/windowopener.h"
#include "ui/members/f_member_xs_detail.h"
#include "ui/widgets/datagrid.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
// These columns pair by position with MemberTracking::ModeCaptions(); that caption list needs at
// least six entries or at() fails.
const QStringList kSearchColumns = {u"card"_s, u"pym"_s, u"member"_s, u"sj"_s, u"sfz"_s, u"dh"_s};
} // namespace

QueryWindowSpec Tt_member_gz::Spec()
{
    QueryWindowSpec spec;
    spec.title = u"会员跟踪"_s;
    spec.columns = MemberTracking::Columns();
    spec.countColumn = u"card"_s;
    spec.keyFields = {u"bseqid"_s, u"memberid"_s};
    for (int i = 0; i < kSearchColumns.size(); ++i)
        spec.searchModes.append({MemberTracking::ModeCaptions().at(i), kSearchColumns.at(i)});
    spec.modeKey = QString::fromUtf16(Config::LookupKey::MemberTracking);
    spec.typesLabel = u"业务类型:"_s;
    for (const MemberTracking::TypeFilter &t : MemberTracking::TypeFilters())
        spec.typeBoxes.append({t.objectName, t.caption, t.condition()});
    spec.gridSize = QSize(1100, 440);
    return spec;
}

Tt_member_gz::Tt_member_gz(AppContext &ctx, int mode, QWidget *parent)
    : QueryWindow(ctx, Spec(), mode, parent)
{
    setObjectName(u"Tt_member_gz"_s);
    setHelpBox(u"会员跟踪"_s);
}

SqlStatement Tt_member_gz::buildSql(const QuerySearch &search)
{
    SearchRequest request;
    request.period = search.period;
    request.mode = search.mode;
    request.text = search.text;
    // The exact-match choice off means a fuzzy search.
    request.fuzzy = !search.exact;
    return MemberTracking::Search(request, search.typeConditions);
}

void Tt_member_gz::openingSearch()
{
    // Today comes from the context's clock, not the system date.
    const QDate today = context().clock().today();
    const Period period = DayPeriod(today, today);
    setPeriod(period);
    QVariant value;
    int m = mode();
    // Only modes 1 and 5 use something handed over; every other mode passes an invalid value.
    if (m == FromMemberList)
        value = opening().id; // the member
    else if (m == FromGiftList)
        value = opening().value; // the gift's name
    // For example, mode 1 opened with no current member runs as mode 3 and lists the day's
    // journal.
    if ((m == FromMemberList || m == FromGiftList) && !value.isValid())
        m = FromMainWindow; // no member or gift handed over: the day's journal
    showStatement(MemberTracking::OpeningQuery(m, period, value));
}

void Tt_member_gz::rowActivated(int row)
{
    // The row is made current first so that currentValue reads this row's columns.
    grid()->setCurrentRow(row);
    // Business types without a bill ignore the double click.
    if (!MemberTracking::HasBill(currentValue(u"cznr"_s).toString()))
        return;
    const QString right = u"会员消费明细"_s;
    // The detail opens in FromTracking mode with this row's bseqid as its value, behind the right
    // named after the detail's title and its administrator-worded refusal.
    OpenWindow(context(),
               this,
               u"Tt_member_xs_detail"_s,
               openingOf(Tt_member_xs_detail::FromTracking, {}, u"bseqid"_s),
               {right, RefusalText(RefusalWording::Administrator, right)});
}

} // namespace mv
