/*
 * Hands out new record numbers: LastIdStatement picks each kind's table and column, NextId adds
 * one to that column's largest value (1 when there is none), and NextPackNo adds one to an item's
 * stored running number.
 */
#include "core/data/ids.h"

#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

QString LastIdStatement(IdKind kind)
{
    QString sql;
    // A kind matching no case leaves `sql` empty.
    switch (kind) {
    case IdKind::User:
        sql = u"select max(userid) as id from t_user_id"_s;
        break;
    case IdKind::Customer:
        sql = u"select max(companyid) as id from t_company_id"_s;
        break;
    case IdKind::Bill:
        sql = u"select max(bseqid) as id from t_bseqid"_s;
        break;
    case IdKind::Settlement:
        sql = u"select max(jsbseqid) as id from t_js_bseqid"_s;
        break;
    case IdKind::Member:
        sql = u"select max(memberid) as id from t_member_id"_s;
        break;
    case IdKind::Item:
        sql = u"select max(goodsid) as id from t_goods_id"_s;
        break;
    }
    return sql;
}

qint64 NextId(Db &db, IdKind kind)
{
    // Example: a largest userid of 41 gives 42; an empty table gives a NULL max, so the isNull
    // test yields 1.
    Query &q = db.prepared(LastIdStatement(kind));
    // Finished at once: a statement left on its row would hold a read snapshot of the file.
    const qint64 next = q.first() && !q.isNull(u"id"_s) ? q.integer(u"id"_s) + 1 : 1;
    q.finish();
    return next;
}

qint64 NextPackNo(Db &db, qint64 goodsId, PackKind kind)
{
    // t_packthno counts retail sales, t_packno retail returns.
    const bool sale = kind == PackKind::Sale;
    // The same `sale` flag picks both the table here and the column read below, so the two stay
    // matched.
    Query &q = db.prepared(sale ? u"select packthno from t_packthno where goodsid=:a"_s
                                : u"select packno from t_packno where goodsid=:a"_s);
    q.bind(u"a"_s, goodsId);
    if (!q.first())
        return 1;
    const qint64 next = q.integer(sale ? u"packthno"_s : u"packno"_s) + 1;
    q.finish();
    return next;
}

} // namespace mv
