/*
 * Stores member levels in t_member_dj. AddLevel and UpdateLevel validate through Checked before
 * opening a transaction, so bad input writes nothing. Each write runs its single statement inside
 * a Transaction and commits right after it. Read turns a row into a MemberLevel for both FindLevel
 * and LevelById. LevelNames and LevelList::All both return levels in id order.
 */
#include "core/members/levels.h"

#include "core/data/db.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

struct LevelValues
{
    QString name;
    double points = 0;
    int discount = 0;
};

// An empty box gives 0. Points may be any finite number, negatives included. The discount must
// read as a whole number that is not negative, with no upper bound: "150" is accepted, while "8.5"
// and "-5" are refused. Remark and discountEnabled are not checked here; callers bind them
// straight from the input.
LevelValues Checked(const LevelInput &input)
{
    LevelValues v;
    v.name = input.name.trimmed();
    if (v.name.isEmpty())
        throw UserError(u"请输入会员等级名称"_s);
    const QString points = input.points.trimmed();
    if (!points.isEmpty()) {
        bool ok = false;
        v.points = points.toDouble(&ok);
        if (!ok || !qIsFinite(v.points))
            throw UserError(u"等级积分必须是数字，请重新输入"_s);
    }
    const QString discount = input.discount.trimmed();
    if (!discount.isEmpty()) {
        bool ok = false;
        v.discount = discount.toInt(&ok);
        if (!ok || v.discount < 0)
            throw UserError(u"等级折扣只能输入整数，请重新输入"_s);
    }
    return v;
}

// Reads the columns by name, so it works on any statement that selects all of them, such as the
// "select *" queries below.
MemberLevel Read(const Query &q)
{
    MemberLevel l;
    l.id = q.integer(u"id"_s);
    l.name = q.text(u"hydj"_s);
    l.points = q.real(u"djjf"_s);
    l.discount = int(q.integer(u"djzk"_s));
    l.discountEnabled = q.boolean(u"zkqy"_s);
    l.remark = q.text(u"bz"_s);
    return l;
}

} // namespace

qint64 AddLevel(Db &db, const LevelInput &input)
{
    const LevelValues v = Checked(input);
    // The transaction wraps the insert and the lastInsertId read, so the id is taken before the
    // commit.
    Transaction tx(db);
    Query q(db,
            u"insert into t_member_dj (hydj, djjf, djzk, zkqy, bz) "
            "values (:hydj, :djjf, :djzk, :zkqy, :bz)"_s);
    q.bind(u"hydj"_s, v.name)
        .bind(u"djjf"_s, v.points)
        .bind(u"djzk"_s, v.discount)
        .bind(u"zkqy"_s, input.discountEnabled)
        .bind(u"bz"_s, input.remark.trimmed())
        .exec();
    const qint64 id = q.lastInsertId();
    tx.commit();
    return id;
}

void UpdateLevel(Db &db, qint64 id, const LevelInput &input)
{
    const LevelValues v = Checked(input);
    Transaction tx(db);
    Query q(db,
            u"update t_member_dj set hydj=:hydj, djjf=:djjf, djzk=:djzk, zkqy=:zkqy, bz=:bz "
            "where id=:id"_s);
    q.bind(u"hydj"_s, v.name)
        .bind(u"djjf"_s, v.points)
        .bind(u"djzk"_s, v.discount)
        .bind(u"zkqy"_s, input.discountEnabled)
        .bind(u"bz"_s, input.remark.trimmed())
        .bind(u"id"_s, id)
        .exec();
    // A missing id throws before the commit, so nothing is committed.
    if (q.rowsAffected() == 0)
        throw UserError(u"该会员等级已不存在"_s);
    tx.commit();
}

void DeleteLevel(Db &db, qint64 id)
{
    Transaction tx(db);
    // Deleting an id with no row is silent.
    Query(db, u"delete from t_member_dj where id=:id"_s).bind(u"id"_s, id).exec();
    tx.commit();
}

std::optional<MemberLevel> FindLevel(Db &db, const QString &name)
{
    // Names are not checked for duplicates on add or change. When several levels share a name, the
    // one with the lowest id is returned.
    Query q(db, u"select * from t_member_dj where hydj=:a order by id limit 1"_s);
    q.bind(u"a"_s, name);
    if (!q.first())
        return std::nullopt;
    return Read(q);
}

std::optional<MemberLevel> LevelById(Db &db, qint64 id)
{
    Query q(db, u"select * from t_member_dj where id=:a"_s);
    q.bind(u"a"_s, id);
    if (!q.first())
        return std::nullopt;
    return Read(q);
}

QStringList LevelNames(Db &db)
{
    // Duplicate names are kept, in id order.
    Query q(db, u"select hydj from t_member_dj order by id"_s);
    q.exec();
    QStringList names;
    while (q.next())
        names << q.text(u"hydj"_s);
    return names;
}

SqlStatement LevelList::All()
{
    return {u"select id, hydj, djjf, djzk, zkqy, bz from t_member_dj order by id"_s, {}};
}

} // namespace mv
