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

    Query member(db, u"select hydj from t_member where card=:a order by memberid limit 1"_s);
    member.bind(u":a"_s, wanted);
    member.exec();
    if (!member.first())
        return {retailPrice, {}};

    Query level(db, u"select djzk, zkqy from t_member_dj where hydj=:a order by id limit 1"_s);
    level.bind(u":a"_s, member.text(u"hydj"_s));
    level.exec();
    if (!level.first() || !level.boolean(u"zkqy"_s))
        return {retailPrice, u"非折扣会员"_s};

    const double percent = static_cast<double>(level.integer(u"djzk"_s));
    const double price = Fixed(retailPrice * percent / 100.0, 2).toDouble();
    return {price, u"会员"_s + PlainNumber(percent) + u"折扣"_s};
}

} // namespace mv
