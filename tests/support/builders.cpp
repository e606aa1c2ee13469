/*
 * Builds fixture rows with direct SQL, binding every named parameter and executing each insert at
 * once. AddBill reuses one line statement, then writes a header carrying the lines' summed amount.
 */
#include "builders.h"

using namespace Qt::StringLiterals;

namespace mv::test {

qint64 AddItem(Db &db, const ItemRow &item)
{
    Query(db,
          u"insert into t_goods_info(goodsid, goods, pym, class, tm, zbtm, price) "
          "values(:a, :b, :c, :d, :e, :f, :g)"_s)
        .bind(u"a"_s, item.goodsid)
        .bind(u"b"_s, item.goods)
        .bind(u"c"_s, item.pym)
        .bind(u"d"_s, item.itemClass)
        .bind(u"e"_s, item.tm)
        .bind(u"f"_s, item.zbtm)
        .bind(u"g"_s, item.price)
        .exec();
    return item.goodsid;
}

void AddGoodsClass(Db &db, const QString &name, const QString &parent)
{
    // A category with no parent gets a null parentname rather than an empty string and is marked
    // isbase 1; any other is isbase 0.
    Query(db, u"insert into t_goods_class(class, parentname, isbase) values(:a, :b, :c)"_s)
        .bind(u"a"_s, name)
        .bind(u"b"_s, parent.isEmpty() ? QVariant() : QVariant(parent))
        .bind(u"c"_s, parent.isEmpty() ? 1 : 0)
        .exec();
}

qint64 AddBill(Db &db,
               qint64 bseqid,
               const QString &ywlx,
               const QDateTime &fsrq,
               qint64 userid,
               const QList<BillLine> &lines)
{
    double total = 0;
    // The :j mark fills both fsrq and czrq, so each line's operation time equals its business
    // time.
    Query line(db,
               u"insert into t_bill_detail(bseqid, ywlx, goodsid, price, total, amount, userid, "
               "cxyid, jjtc, fsrq, czrq) values(:a, :b, :c, :d, :e, :f, :g, :h, :i, :j, :j)"_s);
    for (const BillLine &l : lines) {
        // A line's own amount wins unless it is 0; then it is quantity times price, e.g. total 2
        // at price 7.5 gives 15.
        const double amount = l.amount != 0 ? l.amount : l.total * l.price;
        total += amount;
        line.bind(u"a"_s, bseqid)
            .bind(u"b"_s, ywlx)
            .bind(u"c"_s, l.goodsid)
            .bind(u"d"_s, l.price)
            .bind(u"e"_s, l.total)
            .bind(u"f"_s, amount)
            .bind(u"g"_s, userid)
            .bind(u"h"_s, l.cxyid)
            .bind(u"i"_s, l.jjtc)
            .bind(u"j"_s, fsrq)
            .exec();
    }
    // The header is written after the lines so its amount is their sum; ssje gets the same value,
    // and with no lines both are 0.
    Query(db,
          u"insert into t_bill_header(bseqid, ywlx, amount, ssje, userid, fsrq, czrq) "
          "values(:a, :b, :c, :c, :d, :e, :e)"_s)
        .bind(u"a"_s, bseqid)
        .bind(u"b"_s, ywlx)
        .bind(u"c"_s, total)
        .bind(u"d"_s, userid)
        .bind(u"e"_s, fsrq)
        .exec();
    return bseqid;
}

BalanceInput Balance(BalanceOperation operation,
                     const QString &card,
                     const QString &amount,
                     const QString &money,
                     const QString &toCard,
                     bool allowShortPoints)
{
    BalanceInput in;
    in.operation = operation;
    in.card = card;
    in.amount = amount;
    in.money = money;
    in.toCard = toCard;
    in.allowShortPoints = allowShortPoints;
    return in;
}

} // namespace mv::test
