#include "core/finance/accounts.h"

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
    c.name = input.name.trimmed();
    if (c.name.isEmpty())
        throw FieldError(NameField, u"请输入账户名称"_s);
    c.opening = ReadNumberBox(input.opening, OpeningField, u"期初金额"_s, 0.0);
    c.remark = input.remark.trimmed();
    return c;
}

} // namespace

const QList<ColumnSpec> &Columns()
{
    using F = ColumnFormat;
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
    return Input{q.text(u"yhname"_s), PlainNumber(q.real(u"qcje"_s)), q.text(u"bz"_s)};
}

qint64 Add(Db &db, const Input &input)
{
    const Checked c = Check(input);
    Query q(db,
            u"insert into t_yh_detail(yhname, qcje, sr, zc, amount, bz) "
            "values(:n, :q, 0, 0, :a, :b)"_s);
    q.bind(u"n"_s, c.name).bind(u"q"_s, c.opening).bind(u"a"_s, c.opening).bind(u"b"_s, c.remark);
    q.exec();
    return q.lastInsertId();
}

void Update(Db &db, qint64 id, const Input &input)
{
    const Checked c = Check(input);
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
}

QString DeleteRefusal(const QString &name)
{
    return name.trimmed() == kCashAccount ? u"\""_s + kCashAccount + u"\"账户不能删除"_s
                                          : QString();
}

void Delete(Db &db, qint64 id)
{
    Query find(db, u"select yhname from t_yh_detail where id=:i"_s);
    find.bind(u"i"_s, id);
    if (!find.first())
        return;
    const QString refusal = DeleteRefusal(find.text(u"yhname"_s));
    find.finish();
    if (!refusal.isEmpty())
        throw UserError(refusal);
    Query(db, u"delete from t_yh_detail where id=:i"_s).bind(u"i"_s, id).exec();
}

} // namespace mv::Accounts
