#pragma once

#include <optional>

#include <QDate>
#include <QString>

#include "core/usererror.h"

namespace mv {

class CashDrawer;
class Clock;
class Db;
struct Session;

// A posting that did not happen: the transaction was rolled back and the slip is intact. The
// message is the fixed one the window shows ("零售失败", "零售退回失败"); detail() keeps the
// cause for the developer.
class PostingFailed : public UserError
{
public:
    PostingFailed(const QString &message, const QString &detail)
        : UserError(message)
        , m_detail(detail)
    {}
    const QString &detail() const
    {
        return m_detail;
    }

private:
    QString m_detail;
};

// The working slip has no line (it was posted already, or voided): nothing was written.
class EmptySlip : public UserError
{
public:
    EmptySlip();
};

// What the window around the slip contributes to every posting.
struct SlipOptions
{
    QString card;         // member card on the slip (trimmed here); empty for a walk-in
    QDate businessDate;   // 发生日期; invalid: today
    QString memo;         // 摘要
    QString defaultGuide; // 导购员 of the window, for lines without their own guide
    // The drawer to open just before the commit (开钱箱 ticked), or null. A drawer that fails
    // aborts the posting.
    CashDrawer *drawer = nullptr;
    // Why, where the cashier was asked: a return without its original bill. Kept in the money
    // journal's entry of the posting.
    QString reason;
};

// The checkout dialog's figures as read (ReadCheckoutTexts); the posting computes the bill from
// them with the dialog's own calculation (ComputeCheckout) on the slip as it is then.
struct CheckoutInput
{
    SlipOptions slip;
    double discount = 100; // 整单折扣 in percent; outside 1..100 counts as none
    double wallet = 0;     // 充值卡: paid from the member's stored value
    double bankCard = 0;   // 银联卡
    double tendered = 0;   // 实收: cash handed over
    double roundOff = 0;   // 手动抹零金额
};

// A settlement by points or by use counts: the slip and the consumption password typed.
struct SettlementInput
{
    SlipOptions slip;
    QString password;
};

// The member's balances after the posting.
struct MemberBalances
{
    qint64 memberId = 0;
    double points = 0; // jf
    double wallet = 0; // dzqb
    qint64 uses = 0;   // kycs
    qint64 visits = 0; // xfcs
};

// What a posting booked: the one source of every figure shown, spoken or printed after it.
struct PostingResult
{
    qint64 bseqid = 0;
    double total = 0;       // 合计: sum of the line amounts (a return: the refund, positive)
    double receivable = 0;  // 应收 after the whole-bill discount
    double discount = 100;  // 整单折扣 in force
    double tendered = 0;    // 实收: cash handed over
    double change = 0;      // 找零, two decimals
    double points = 0;      // jfamount: points earned, negative when spent or returned
    double pointsSpent = 0; // jfjs of a settlement by points
    qint64 usesSpent = 0;   // xfcsjs of a settlement by use counts
    std::optional<MemberBalances> member;
};

// Posts the open sale slip (t_sale) as a retail sale: the checkout's "结算(F2)". Validation
// refusals (short payment, stored value without a member or beyond the balance) are UserError
// with the dialog's texts and write nothing; any other failure rolls everything back and
// throws PostingFailed("零售失败"). The stored value is checked against the member's row inside
// the transaction, so two tills cannot spend it twice.
PostingResult
PostCheckout(Db &db, const Session &session, const Clock &clock, const CheckoutInput &input);

// Settles the open sale slip with the member's points ("积分结算"). The points needed are the
// whole-bill points of the slip total; the password is checked against the member's hash.
PostingResult PostPointsSettlement(Db &db,
                                   const Session &session,
                                   const Clock &clock,
                                   const SettlementInput &input);

// Settles the open sale slip with one of the member's prepaid use counts ("消费次数结算"); the
// member still earns the bill's points.
PostingResult PostUseCountSettlement(Db &db,
                                     const Session &session,
                                     const Clock &clock,
                                     const SettlementInput &input);

// Posts the open return slip (t_sale_ls_th) as a retail return ("退回结算(F8)"): stock comes
// back at the current average cost, the member loses the points the lines earned. Failures
// throw PostingFailed("零售退回失败").
PostingResult
PostRetailReturn(Db &db, const Session &session, const Clock &clock, const SlipOptions &input);

// The points a settlement by points of a slip worth `total` takes: whole-bill points of the
// total, rounded to a whole number; 0 with whole-bill points off. Throws DbError.
qint64 PointsForSettlement(Db &db, double total);

} // namespace mv
