#pragma once

#include <QString>

namespace mv {

class Db;

// The price a member pays for one unit of an item, and the remark the sale line keeps.
struct MemberPriceResult
{
    double price = 0;
    QString remark;
};

// The member price rule: with no card, or a card no member holds, the retail price and no remark.
// A member whose level has its discount switched on pays the level's percentage of the retail
// price in cents ("会员85折扣"); anyone else, also a member whose level no longer exists, pays the
// retail price ("非折扣会员"). The level is read afresh on every call, so a changed discount
// applies to the next line at once. Throws DbError.
MemberPriceResult MemberPrice(Db &db, const QString &card, double retailPrice);

} // namespace mv
