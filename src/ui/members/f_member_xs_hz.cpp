/*
 * Sums member consumption with one row per member for a period. Every "查询" lists all members
 * through MemberSalesSummary::Between, and only the opening statement can be narrowed to one card.
 * A double click opens the detail in its FromSummary mode for that row's memberid, behind the
 * detail's right.
 */
#include "ui/members/f_member_xs_hz.h"

#include <QPushButton>

#include "core/admin/rights.h"
#include "core/members/consumption.h"
#include "ui/context/appcontext.h"
#include "ui/members/f_member_xs_detail.h"

using namespace Qt::StringLiterals;

namespace mv {

QueryWindowSpec Tt_member_xs_hz::Spec()
{
    QueryWindowSpec spec;
    spec.title = u"会员消费汇总"_s;
    spec.columns = MemberSalesSummary::Columns();
    spec.countColumn = u"card"_s;
    const QString right = u"会员消费明细"_s;
    // The detail opens with the row's memberid and no extra value, behind the right named after
    // the detail's title.
    spec.drillDown = DrillDown{u"Tt_member_xs_detail"_s,
                               Tt_member_xs_detail::FromSummary,
                               u"memberid"_s,
                               {},
                               right,
                               RefusalText(RefusalWording::Administrator, right)};
    spec.gridSize = QSize(900, 440);
    return spec;
}

Tt_member_xs_hz::Tt_member_xs_hz(AppContext &ctx, int mode, QWidget *parent)
    : QueryWindow(ctx, Spec(), mode, parent)
{
    setObjectName(u"Tt_member_xs_hz"_s);
}

SqlStatement Tt_member_xs_hz::buildSql(const QuerySearch &search)
{
    // Searches use only the period: text and modes play no part in this summary.
    return MemberSalesSummary::Between(search.period);
}

void Tt_member_xs_hz::openingSearch()
{
    const QDate today = context().clock().today();
    const Period period = DayPeriod(today, today);
    setPeriod(period);
    // From the member list with a card handed over, the first listing covers only that card for
    // today; otherwise it covers all members for today.
    if (mode() == FromMemberList && opening().value.isValid())
        showStatement(MemberSalesSummary::OfCard(opening().value.toString(), period)); // the card
    else
        showStatement(MemberSalesSummary::Between(period));
    // Focus goes to the child button named btn8, if the window has one.
    if (auto *search = findChild<QPushButton *>(u"btn8"_s))
        search->setFocus();
}

} // namespace mv
