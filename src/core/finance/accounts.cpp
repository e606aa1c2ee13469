/*
 * Keeps the accounts in t_yh_detail: checks the editor's input, writes the row and records what
 * the balance moved by in the journal, each write and its journal entry inside one Transaction
 * committed together. The stored balance `amount` is kept in step with the opening amount `qcje`:
 * a new account starts with its balance equal to the opening amount, and an edit moves the balance
 * by exactly as much as the opening amount moves. A missing id makes Update and Delete return
 * without writing.
 */
#include "core/finance/accounts.h"

#include <optional>

#include "core/audit/journal.h"
#include "core/data/db.h"
#include "core/fielderror.h"
#include "core/finance/movements.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv::Accounts {

namespace {

struct Checked
{
    QString name;
    double opening = 0;
    QString remark;
};

Checked Check(const Input &input)
{
    Checked c;
    // Name and remark are trimmed before they are checked and stored, and an empty name is refused
    // before the opening amount is read.
    c.name = input.name.trimmed();
    if (c.name.isEmpty())
        throw FieldError(NameField, u"请输入账户名称"_s);
    c.opening = ReadNumberBox(input.opening, OpeningField, u"期初金额"_s, 0.0);
    c.remark = input.remark.trimmed();
    return c;
}

struct Balance
{
    QString name;
    double opening = 0;
    double amount = 0;
};

std::optional<Balance> ReadAccount(Db &db, qint64 id)
{
    // A missing id gives nullopt, which Update and Delete treat as nothing to do.
    Query q(db, u"select yhname, qcje, amount from t_yh_detail where id=:i"_s);
    q.bind(u"i"_s, id);
    if (!q.first())
        return std::nullopt;
    return Balance{q.text(u"yhname"_s), q.real(u"qcje"_s), q.real(u"amount"_s)};
}

// The journal entry of an account edit: `total` is what the balance moved by.
void JournalAccount(Db &db,
                    const Session &session,
                    const Clock &clock,
                    const QString &account,
                    double moved,
                    const QString &detail)
{
    // The journal names the account, not its id, as the object of the change.
    JournalEntry e;
    e.kind = JournalKind::AccountChanged;
    e.object = account;
    e.total = moved;
    e.detail = detail;
    AppendJournal(db, session, clock, e);
}

} // namespace

const QList<ColumnSpec> &Columns()
{
    using F = ColumnFormat;
    // Built once; the fields are the columns of t_yh_detail that List() selects.
    static const QList<ColumnSpec> columns = {
        {u"yhname"_s, u"账户名称"_s, F::Text, false, 160},
        {u"qcje"_s, u"期初金额"_s, F::Money, true, 100},
        {u"sr"_s, u"收入"_s, F::Money, true, 100},
        {u"zc"_s, u"支出"_s, F::Money, true, 100},
        {u"amount"_s, u"余额"_s, F::Money, true, 100},
        {u"bz"_s, u"摘要"_s, F::Text, false, 200},
    };
    return columns;
}

SqlStatement List()
{
    return {u"select * from t_yh_detail"_s, {}};
}

std::optional<Input> Load(Db &db, qint64 id)
{
    Query q(db, u"select yhname, qcje, bz from t_yh_detail where id=:i"_s);
    q.bind(u"i"_s, id);
    if (!q.first())
        return std::nullopt;
    // The opening amount goes back as plain text through PlainNumber, the form the editor's box
    // takes in.
    return Input{q.text(u"yhname"_s), PlainNumber(q.real(u"qcje"_s)), q.text(u"bz"_s)};
}

qint64 Add(Db &db, const Session &session, const Clock &clock, const Input &input)
{
    const Checked c = Check(input);
    Transaction tx(db);
    Query q(db,
            u"insert into t_yh_detail(yhname, qcje, sr, zc, amount, bz) "
            "values(:n, :q, 0, 0, :a, :b)"_s);
    q.bind(u"n"_s, c.name).bind(u"q"_s, c.opening).bind(u"a"_s, c.opening).bind(u"b"_s, c.remark);
    q.exec();
    // The id is read straight after the insert, before the journal's own write.
    const qint64 id = q.lastInsertId();
    // The balance moved from nothing to the opening amount, so that amount is the journal total.
    JournalAccount(db,
                   session,
                   clock,
                   c.name,
                   c.opening,
                   u"新增账户，期初金额 "_s + QString::number(c.opening, 'f', 2));
    tx.commit();
    return id;
}

void Update(Db &db, const Session &session, const Clock &clock, qint64 id, const Input &input)
{
    const Checked c = Check(input);
    Transaction tx(db);
    // The row is read inside the transaction, so the "before" values are the ones this update
    // changes.
    const std::optional<Balance> before = ReadAccount(db, id);
    if (!before)
        return;
    // One statement: the balance moves by exactly what the opening amount moves.
    Query(db,
          u"update t_yh_detail set yhname=:n, bz=:b, "
          "amount=coalesce(amount,0)+(:q-coalesce(qcje,0)), qcje=:q2 where id=:i"_s)
        .bind(u"n"_s, c.name)
        .bind(u"b"_s, c.remark)
        .bind(u"q"_s, c.opening)
        .bind(u"q2"_s, c.opening)
        .bind(u"i"_s, id)
        .exec();
    // Read back so that the journal shows the values the table now holds; the row was found above
    // in the same transaction.
    const std::optional<Balance> after = ReadAccount(db, id);
    const auto money = [](double v) {
        return QString::number(v, 'f', 2);
    };
    // The total is the balance's move, 400 - 350 = 50 in the example above.
    JournalAccount(db,
                   session,
                   clock,
                   c.name,
                   after->amount - before->amount,
                   u"修改账户（原名 "_s + before->name + u"），期初金额 "_s + money(before->opening)
                       + u" → "_s + money(after->opening) + u"，余额 "_s + money(before->amount)
                       + u" → "_s + money(after->amount));
    tx.commit();
}

QString DeleteRefusal(const QString &name)
{
    // Only the cash account, compared after trimming, is refused; an empty text means the account
    // may go.
    return name.trimmed() == kCashAccount ? u"\""_s + kCashAccount + u"\"账户不能删除"_s
                                          : QString();
}

void Delete(Db &db, const Session &session, const Clock &clock, qint64 id)
{
    Transaction tx(db);
    const std::optional<Balance> account = ReadAccount(db, id);
    if (!account)
        return;
    // The stored name is checked, not any name the caller holds.
    const QString refusal = DeleteRefusal(account->name);
    if (!refusal.isEmpty())
        throw UserError(refusal);
    Query(db, u"delete from t_yh_detail where id=:i"_s).bind(u"i"_s, id).exec();
    // The balance leaves with the account, so the total is its negative: a balance of 80 is
    // journaled as -80.
    JournalAccount(db,
                   session,
                   clock,
                   account->name,
                   -account->amount,
                   u"删除账户，余额 "_s + QString::number(account->amount, 'f', 2));
    tx.commit();
}

} // namespace mv::Accounts
