#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace mv {

class Clock;
class Db;
struct Session;

// The money movements an editor books. Each writes one settlement document (t_js_detail), one
// income/expense record (t_sz_detail), the account's totals and the counterparty's totals, all
// under one settlement number.
enum class MovementKind {
    Deposit,      // 银行存取 "存入"
    Withdrawal,   // 银行存取 "取出"
    Borrow,       // 对外借入 "借入"
    Repay,        // 对外借入 "还款"
    Lend,         // 对外借出 "借出"
    Recover,      // 对外借出 "收回"
    OtherIncome,  // 其它收入
    OtherExpense, // 其它支出
};

// What one kind writes and how its editor names things.
struct MovementDef
{
    MovementKind kind;
    QString jslx;         // settlement kind
    QString ywlx;         // business type
    QString szxm;         // income/expense item
    bool income;          // "收入" (sr/srzh, account and counterparty up) or "支出"
    QString accountLabel; // "存入账户", "收款账户", ...
    QString amountLabel;  // "存入金额", "借入金额", ...
    bool counterparty;    // the editor has a counterparty box (the bank editor books against
                          // the pseudo-customer instead)
    bool handlerFirst;    // the handler is checked before the counterparty
    QString accountRefusal;
    QString amountRefusal;
    QString category() const;
};
const MovementDef &Movement(MovementKind kind);

// The pseudo-customer the bank movements and the cash box are booked against.
inline const QString kAccountsCustomer = QStringLiteral("账户往来");
// The cash account, which the cash box creates and which cannot be deleted.
inline const QString kCashAccount = QStringLiteral("现金");

// The editor's boxes as typed.
struct MovementInput
{
    MovementKind kind = MovementKind::Deposit;
    QString counterparty; // 对方单位 (ignored by the bank movements)
    QString handler;      // 经办人
    QString account;      // 账户
    QString amount;       // 金额 as typed
    QDate date;           // 发生日期; invalid: today
    QString remark;       // 摘要
};

// Field names of the refusals (FieldError::field()).
namespace MovementField {
inline const QString Counterparty = QStringLiteral("counterparty");
inline const QString Handler = QStringLiteral("handler");
inline const QString Account = QStringLiteral("account");
inline const QString Amount = QStringLiteral("amount");
} // namespace MovementField

// Checks the boxes in the editor's order and returns the amount. Throws FieldError: an empty
// counterparty, handler or account, an amount that is no number, or an amount of zero
// (negative amounts are accepted and move everything the other way).
double CheckMovementInput(const MovementInput &input);

struct MovementResult
{
    qint64 settlement = 0; // jsbseqid
    qint64 companyId = 0;
    double amount = 0;
};

// Books the movement in one transaction. Refusals as CheckMovementInput; any failure of the data
// file rolls everything back and throws PostingFailed("操作失败").
MovementResult
PostMovement(Db &db, const Session &session, const Clock &clock, const MovementInput &input);

// One entry of the books, as every money movement (the editors' and the cash box's) writes it.
// Runs inside the caller's transaction; throws DbError.
struct BookEntry
{
    QString jslx, ywlx, szxm;
    bool income = true;
    qint64 companyId = 0;
    QString companyName;         // t_js_detail.companyinfo; empty: not written
    bool receivableSide = false; // the counterparty's amountys/ysyjs instead of amountyf/yfyjs
    QString account;
    bool createAccount = false; // a missing account is created holding only this entry
    double amount = 0;
    qint64 userId = 0;
    qint64 handlerId = 0;
    QString fsrq;
    QString czrq;
    QString kprq;
    QString remark;
};
qint64 Book(Db &db, const BookEntry &entry);

// The pseudo-customer "账户往来", created with its class "期初新增" (and the root "全部") on
// first use. Runs inside the caller's transaction.
qint64 AccountsCustomer(Db &db);

} // namespace mv
