#pragma once

#include <QList>
#include <QString>

#include "core/audit/journal.h"
#include "core/data/sqltext.h"
#include "core/reports/columns.h"
#include "core/reports/periods.h"

namespace mv {

class Clock;
class Db;
struct Session;

// The cash box ("钱箱款出入"): the retail bills not yet handed over (sales and returns, returns
// with their negative amounts) and the balance carried from the last handover.
struct CashBoxState
{
    bool hasSettings = false; // a t_jbsz row exists
    double previous = 0;      // 上次结余 (QIANXIANGYUE)
    double takings = 0;       // 现金收益 (sum of xjje)
    double bank = 0;          // 银联 ylje
    double recharge = 0;      // 充值 czje
    double discount = 0;      // 优惠 yhje
    double roundOff = 0;      // 抹零 mlje
    double rebate = 0;        // 折扣 zkje
    double paid = 0;          // 实收 ssje
    double change = 0;        // 找零 zlje
    double bills = 0;         // 客单 kdsl
    qint64 lastBill = 0;      // 截止流水: the newest open bill, else JZBSEQID
    double boxAmount() const  // 钱箱金额
    {
        return previous + takings;
    }
};
// Reads the open bills and the carried balance. On a data file the shop has one drawer: every
// till's bills, the balance of the settings row. On a server each till (Db::till()) hands over
// its own drawer: its bills (with those posted before bills carried a till) and the balance its
// own last handover left. Throws DbError.
CashBoxState ReadCashBox(Db &db);

// 钱箱结余: what stays in the box.
double CashBoxBalance(double boxAmount, double takenOut, double putIn);

struct HandoverInput
{
    CashBoxState state;      // as the window showed it
    QString takenOut;        // 本次出款 as typed; empty counts as 0
    QString putIn;           // 本次入款 as typed; empty counts as 0
    QString remark;          // 备注
    bool bookIncome = false; // "出款计入现金账户"
};
inline const QString kTakenOutField = QStringLiteral("takenOut");
inline const QString kPutInField = QStringLiteral("putIn");

struct HandoverResult
{
    QString time;          // the settlement time, t_qxjb.fsrq
    double balance = 0;    // 钱箱结余
    double moved = 0;      // amountck = put in - taken out
    qint64 settlement = 0; // the finance booking's number, 0 without the option
    JournalHead head;      // the money journal's head after the handover, for the slip
};

// Settles the cash box in one transaction: the handover record (naming the till), the bills up to
// the shown last bill marked as handed over (this till's only, on a server), the carried balance
// and, with the option, the net amount taken out booked as income of "现金". Amounts that are no
// numbers are refused with FieldError; any failure of the data file rolls back and throws
// PostingFailed("结算失败").
HandoverResult
SettleCashBox(Db &db, const Session &session, const Clock &clock, const HandoverInput &input);

// "钱箱款出入历史".
namespace CashBoxHistory {
// With `tills`, a last column "收银台" names the till of each handover.
QList<ColumnSpec> Columns(bool tills = false);
// The columns for the data `db` is open on: with the till where tills hand over their own
// drawers (a server).
QList<ColumnSpec> Columns(Db &db);
SqlStatement InPeriod(const Period &period);
SqlStatement At(const QString &time); // the handover of that settlement time
} // namespace CashBoxHistory

} // namespace mv
