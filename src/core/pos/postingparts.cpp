#include "core/pos/postingparts.h"

#include <cmath>

#include "core/data/db.h"
#include "core/text/numbers.h"
#include "core/text/pinyin.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The average cost of a stock row: value / quantity, 0 when nothing is on hand.
double AverageCost(double total, double amount)
{
    return total != 0 ? Round6(amount / total) : 0.0;
}

} // namespace

qint64 NextBillNumber(Db &db)
{
    return NextId(db, IdKind::Bill);
}

double MarginRate(double amount, double margin)
{
    if (amount != 0)
        return margin == 0 ? 0.0 : Round6(margin / amount * 100.0);
    return margin != 0 ? 100.0 : 0.0;
}

StockMove ApplyStockRule(Db &db,
                         StockDirection direction,
                         const QString &store,
                         qint64 goodsId,
                         double quantity,
                         double amount)
{
    // +1 for a sale, -1 for a return: the sign of the retail totals; stock moves the other way.
    const double sign = direction == StockDirection::Sale ? 1.0 : -1.0;
    const double stockDelta = -sign * quantity;

    StockMove move;

    // The store row: a sale takes from (store, item); a return goes to the item's first row.
    Query &findStore = db.prepared(
        direction == StockDirection::Sale
            ? u"select id, total, amount, price from t_store where store=:s and goodsid=:g"_s
            : u"select id, total, amount, price from t_store where goodsid=:g order by id"_s);
    // The POS store is the empty name, never null, so that every posting finds the same row.
    const QString storeName = store.isNull() ? u""_s : store;
    if (direction == StockDirection::Sale)
        findStore.bind(u"s"_s, storeName);
    findStore.bind(u"g"_s, goodsId);
    if (findStore.first()) {
        const qint64 id = findStore.integer(u"id"_s);
        move.unitCost = findStore.real(u"price"_s);
        const double total = Round6(findStore.real(u"total"_s) + stockDelta);
        const double value = Round6(findStore.real(u"amount"_s) + stockDelta * move.unitCost);
        findStore.finish();
        db.prepared(u"update t_store set total=:t, amount=:a, price=:p where id=:id"_s)
            .bind(u"t"_s, total)
            .bind(u"a"_s, value)
            .bind(u"p"_s, AverageCost(total, value))
            .bind(u"id"_s, id)
            .exec();
    } else {
        db.prepared(u"insert into t_store(store, goodsid, total, amount, price) "
                    "values(:s, :g, :t, 0, 0)"_s)
            .bind(u"s"_s, storeName)
            .bind(u"g"_s, goodsId)
            .bind(u"t"_s, stockDelta)
            .exec();
    }
    const double cost = move.unitCost;
    const double valueDelta = Round6(stockDelta * cost);

    // The item over all stores.
    Query &findStock = db.prepared(u"select total, amount from t_stock where goodsid=:g"_s);
    findStock.bind(u"g"_s, goodsId);
    if (findStock.first()) {
        const double total = Round6(findStock.real(u"total"_s) + stockDelta);
        const double value = Round6(findStock.real(u"amount"_s) + valueDelta);
        findStock.finish();
        move.averageCostAfter = AverageCost(total, value);
        db.prepared(u"update t_stock set total=:t, amount=:a, price=:p where goodsid=:g"_s)
            .bind(u"t"_s, total)
            .bind(u"a"_s, value)
            .bind(u"p"_s, move.averageCostAfter)
            .bind(u"g"_s, goodsId)
            .exec();
    } else {
        move.averageCostAfter = cost;
        db.prepared(u"insert into t_stock(goodsid, total, amount, price) values(:g, :t, 0, :p)"_s)
            .bind(u"g"_s, goodsId)
            .bind(u"t"_s, stockDelta)
            .bind(u"p"_s, cost)
            .exec();
    }

    // Retail totals and current stock in the movement table.
    const double margin = Round6(amount - quantity * cost);
    double totalls = sign * quantity;
    double amountls = sign * amount;
    double lsml = sign * margin;
    double total = stockDelta;
    double value = valueDelta;
    Query &findJxc =
        db.prepared(u"select totalls, amountls, lsml, total, amount from t_jxc where goodsid=:g"_s);
    findJxc.bind(u"g"_s, goodsId);
    const bool haveJxc = findJxc.first();
    if (haveJxc) {
        totalls = Round6(findJxc.real(u"totalls"_s) + totalls);
        amountls = Round6(findJxc.real(u"amountls"_s) + amountls);
        lsml = Round6(findJxc.real(u"lsml"_s) + lsml);
        total = Round6(findJxc.real(u"total"_s) + total);
        value = Round6(findJxc.real(u"amount"_s) + value);
    }
    findJxc.finish();
    Query &writeJxc = db.prepared(
        haveJxc ? u"update t_jxc set totalls=:tl, amountls=:al, lsml=:ml, lsmll=:mr, total=:t, "
                  "amount=:a where goodsid=:g"_s
                : u"insert into t_jxc(goodsid, totalls, amountls, lsml, lsmll, total, amount) "
                  "values(:g, :tl, :al, :ml, :mr, :t, :a)"_s);
    writeJxc.bind(u"tl"_s, totalls)
        .bind(u"al"_s, amountls)
        .bind(u"ml"_s, lsml)
        .bind(u"mr"_s, MarginRate(amountls, lsml))
        .bind(u"t"_s, total)
        .bind(u"a"_s, value)
        .bind(u"g"_s, goodsId)
        .exec();
    return move;
}

void StorePackNo(Db &db, qint64 goodsId, PackKind kind, qint64 number, double averageCost)
{
    const bool sale = kind == PackKind::Sale;
    Query &update =
        db.prepared(sale ? u"update t_packthno set packthno=:n, pjcb=:c where goodsid=:g"_s
                         : u"update t_packno set packno=:n, pjcb=:c where goodsid=:g"_s);
    update.bind(u"n"_s, number).bind(u"c"_s, averageCost).bind(u"g"_s, goodsId).exec();
    if (update.rowsAffected() > 0)
        return;
    db.prepared(sale ? u"insert into t_packthno(goodsid, packthno, pjcb) values(:g, :n, :c)"_s
                     : u"insert into t_packno(goodsid, packno, pjcb) values(:g, :n, :c)"_s)
        .bind(u"g"_s, goodsId)
        .bind(u"n"_s, number)
        .bind(u"c"_s, averageCost)
        .exec();
}

void EnsureCustomerClass(Db &db, const QString &customerClass)
{
    Query &find = db.prepared(u"select khmc from t_kh_class where khmc=:b"_s);
    find.bind(u"b"_s, customerClass);
    const bool exists = find.first();
    find.finish();
    if (exists)
        return;
    const QString root = u"全部"_s;
    Query &findRoot = db.prepared(u"select khmc from t_kh_class where khmc=:a and isbase=1"_s);
    findRoot.bind(u"a"_s, root);
    const bool rootExists = findRoot.first();
    findRoot.finish();
    if (!rootExists && customerClass != root) {
        Query(db, u"insert into t_kh_class(khmc, parentname, isbase) values(:a, '', 1)"_s)
            .bind(u"a"_s, root)
            .exec();
    }
    Query(db, u"insert into t_kh_class(khmc, parentname, isbase) values(:b, :a, 0)"_s)
        .bind(u"b"_s, customerClass)
        .bind(u"a"_s, root)
        .exec();
}

qint64 EnsureCustomer(Db &db, const QString &name, const QString &customerClass)
{
    Query &find = db.prepared(u"select companyid from t_company_info where companyinfo=:a"_s);
    find.bind(u"a"_s, name);
    if (find.first()) {
        const qint64 id = find.integer(u"companyid"_s);
        find.finish();
        return id;
    }
    find.finish();
    EnsureCustomerClass(db, customerClass);
    const qint64 id = NextId(db, IdKind::Customer);
    Query(db,
          u"insert into t_company_info(companyid, companyinfo, khmc, pym) values(:i, :a, :k, :p)"_s)
        .bind(u"i"_s, id)
        .bind(u"a"_s, name)
        .bind(u"k"_s, customerClass)
        .bind(u"p"_s, PinyinInitials(name))
        .exec();
    return id;
}

qint64 WalkInCustomer(Db &db)
{
    return EnsureCustomer(db, u"散客"_s, u"销售商"_s);
}

qint64 GuideId(Db &db, const QString &name)
{
    if (name.isEmpty())
        return 0;
    Query &find = db.prepared(u"select userid from t_user_info_detail where name=:a"_s);
    find.bind(u"a"_s, name);
    qint64 id = 0;
    if (find.first())
        id = find.integer(u"userid"_s);
    find.finish();
    return id;
}

PointsSettings ReadPointsSettings(Db &db)
{
    PointsSettings s;
    Query &q = db.prepared(u"select ZHENGDAN, ZHENGDANJIFEN, ZHENGDANBEISHU, DANPIN, DANPINBEISHU "
                           "from t_jbsz"_s);
    q.exec();
    while (q.next()) {
        if (!s.wholeBill && q.boolean(u"ZHENGDAN"_s)) {
            s.wholeBill = true;
            s.wholeBillStep = q.real(u"ZHENGDANJIFEN"_s);
            s.wholeBillMultiple = q.real(u"ZHENGDANBEISHU"_s);
        }
        if (!s.perItem && q.boolean(u"DANPIN"_s)) {
            s.perItem = true;
            s.perItemMultiple = q.integer(u"DANPINBEISHU"_s);
        }
    }
    q.finish();
    return s;
}

double WholeBillPoints(const PointsSettings &settings, double base)
{
    if (!settings.wholeBill || settings.wholeBillStep == 0)
        return 0;
    return RoundPoints(settings.wholeBillMultiple * std::trunc(base / settings.wholeBillStep));
}

} // namespace mv
