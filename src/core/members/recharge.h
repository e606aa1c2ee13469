#pragma once

#include <optional>

#include <QString>

#include "core/usererror.h"

namespace mv {

class Clock;
class Db;
struct Session;

// The six operations of the recharge dialog, numbered as its opening modes.
enum class BalanceOperation : int {
    Recharge = 1,     // "会员充值": wallet + a, one more recharge
    PointsAdjust = 2, // "会员积分调整": points + a (a may be negative)
    CashReward = 3,   // "会员现金奖励": wallet + a
    Conversion = 4,   // "会员积分转换": points - n, wallet + m
    Transfer = 5,     // "会员过户": everything onto another card
    UseRecharge = 6,  // "销售次数充值": use counts + c
};

// The dialog's boxes as typed. Which of them an operation reads: `amount` (modes 1, 2, 3; the
// points of mode 4; the count of mode 6), `money` (mode 4), `toCard` (mode 5).
struct BalanceInput
{
    BalanceOperation operation = BalanceOperation::Recharge;
    QString card; // the member's card as the dialog shows it
    QString amount;
    QString money;
    QString toCard;
    // Mode 4: go on although the member has fewer points than converted (the operator said yes).
    bool allowShortPoints = false;
};

// The field names of the refusals (FieldError::field()): "amount", "money", "toCard".
namespace BalanceField {
inline const QString kAmount = QStringLiteral("amount");
inline const QString kMoney = QStringLiteral("money");
inline const QString kToCard = QStringLiteral("toCard");
} // namespace BalanceField

// A conversion of more points than the member has: the dialog asks kShortPointsQuestion and,
// on yes, posts again with allowShortPoints. Nothing was written.
class ShortPoints : public UserError
{
public:
    ShortPoints();
};
inline const QString kShortPointsQuestion = QStringLiteral("转换积分不足，是否继续？");

struct BalanceResult
{
    // False when the dialog's card no longer matches a member: nothing was written.
    bool done = false;
    // The card the member list shows afterwards: the member's own, or the receiving card of a
    // transfer.
    QString showCard;
};

// Runs one operation in one transaction: the member row(s) and the journal rows (t_member_gz,
// `fsrq` now to the second, `userid` the operator) together or not at all.
// Refusals write nothing: FieldError for a box that does not read as a number (or a count that
// is not whole), for a conversion of no points ("请输入有效积分") or no money
// ("请输入有效钱包金额"), for a receiving card that is no member ("过户卡号不存在,请重新输入") or
// is the member's own
// ("过户卡号不能是本卡"); ShortPoints as above. Database failures throw DbError.
BalanceResult
PostBalanceOperation(Db &db, const Session &session, const Clock &clock, const BalanceInput &in);

} // namespace mv
