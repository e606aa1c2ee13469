/*
 * Works out the unit price that goes with a member card. The card leads to the member's level
 * name, and the level leads to its discount switch and percentage, which then scales the retail
 * price. Both lookups use statements kept by the Db.
 */
#include "core/members/pricerule.h"

#include "core/data/db.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv {

MemberPriceResult MemberPrice(Db &db, const QString &card, double retailPrice)
{
    const QString wanted = card.trimmed();
    if (wanted.isEmpty())
        return {retailPrice, {}};

    // Kept statements: the price is asked at every scan.
    Query &member =
        db.prepared(u"select hydj from t_member where card=:a order by memberid limit 1"_s);
    member.bind(u"a"_s, wanted);
    const bool known = member.first();
    const QString levelName = known ? member.text(u"hydj"_s) : QString();
    // Finished before the early return, so the kept statement is released on both paths before the
    // next scan reuses it.
    member.finish();
    if (!known)
        return {retailPrice, {}};

    Query &level =
        db.prepared(u"select djzk, zkqy from t_member_dj where hydj=:a order by id limit 1"_s);
    level.bind(u"a"_s, levelName);
    const bool discounts = level.first() && level.boolean(u"zkqy"_s);
    const double percent = discounts ? static_cast<double>(level.integer(u"djzk"_s)) : 0.0;
    level.finish();
    if (!discounts)
        return {retailPrice, u"非折扣会员"_s};

    // Example: retail 20 with djzk 85 gives 20*85/100 = 17.00 and the remark "会员85折扣".
    const double price = Fixed(retailPrice * percent / 100.0, 2).toDouble();
    return {price, u"会员"_s + PlainNumber(percent) + u"折扣"_s};
}

} // namespace mv
