/*
 * Supplies the pieces each posting runs inside its own transaction: bill and customer numbers,
 * guide and points-settings lookups, and the StockBook that replays a slip's lines on stock rows
 * read beforehand. The caller makes each item known through know() before apply() moves it, may
 * draw running numbers with nextPackNo() and keep them with storePackNo(), and calls write() once
 * at the end, so every changed row goes out as a few multi-row statements in the batch. Items and
 * store rows sit in vectors searched linearly by goods id, so a later line of the same item sees
 * the figures an earlier line left.
 */
#include "core/pos/postingparts.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/data/db.h"
#include "core/data/valuesrows.h"
#include "core/data/writebatch.h"
#include "core/text/numbers.h"
#include "core/text/pinyin.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The average cost of a stock row: value / quantity, 0 when nothing is on hand.
double AverageCost(double total, double amount)
{
    // The first argument is the quantity and the second the value: 10 units worth 55.5 give 5.55,
    // rounded to six decimals.
    return total != 0 ? Round6(amount / total) : 0.0;
}

} // namespace

qint64 NextBillNumber(Db &db)
{
    return NextId(db, IdKind::Bill);
}

double MarginRate(double amount, double margin)
{
    // Example: amount 200 with margin 50 gives 25; amount 0 with margin -3 skips this branch and
    // the next line gives 100.
    if (amount != 0)
        return margin == 0 ? 0.0 : Round6(margin / amount * 100.0);
    return margin != 0 ? 100.0 : 0.0;
}

StockBook::StockBook(StockDirection direction)
    : m_direction(direction)
{}

StockBook::StoreRow *StockBook::findStore(const QString &store, qint64 goodsId)
{
    // A sale takes from the row (store, item); a return goes to the item's first row, whatever
    // its store.
    const bool sale = m_direction == StockDirection::Sale;
    // The first match wins, so for a return the item's earliest known row takes the units even
    // when the line names another store.
    for (auto &[id, row] : m_stores)
        if (id == goodsId && (!sale || row.row.store == store))
            return &row;
    return nullptr;
}

void StockBook::know(const QString &store, qint64 goodsId, const ItemStockRead &read)
{
    // The POS store is the empty name, never null, so that every posting finds the same row.
    const QString storeName = store.isNull() ? u""_s : store;
    // An item's totals, movement row and running numbers are taken from its first read only; later
    // reads of the same item leave them as the earlier lines left them.
    const auto item = std::find_if(m_items.begin(), m_items.end(), [&](const auto &known) {
        return known.first == goodsId;
    });
    if (item == m_items.end()) {
        ItemRows rows;
        rows.stock = read.stock;
        rows.movement = read.movement;
        rows.packNo[0] = read.saleNo;
        rows.packNo[1] = read.returnNo;
        m_items.emplace_back(goodsId, rows);
    }
    // A row already known (for a return, any row of the item) is kept as it stands, so a stale
    // read cannot overwrite what an earlier line changed.
    if (findStore(storeName, goodsId))
        return;
    StoreRow row;
    row.row = read.store;
    // A return that found a row keeps that row's own store name; an absent row takes the line's
    // store, where write() will insert it.
    if (!row.row.found || m_direction == StockDirection::Sale)
        row.row.store = storeName; // a sale's row is the line's store; a new row is made there
    m_stores.emplace_back(goodsId, row);
}

StockMove StockBook::apply(const QString &store, qint64 goodsId, double quantity, double amount)
{
    // +1 for a sale, -1 for a return: the sign of the retail totals; stock moves the other way.
    const double sign = m_direction == StockDirection::Sale ? 1.0 : -1.0;
    // Stock moves against the retail sign: selling 3 units gives a stockDelta of -3, returning 3
    // gives +3.
    const double stockDelta = -sign * quantity;
    const QString storeName = store.isNull() ? u""_s : store;
    StoreRow *storeRow = findStore(storeName, goodsId);
    const auto item = std::find_if(m_items.begin(), m_items.end(), [&](const auto &known) {
        return known.first == goodsId;
    });
    // Nothing is changed when know() was not called for this item and store; the DbError aborts
    // the posting.
    if (!storeRow || item == m_items.end())
        throw DbError(u"posting: the stock of item "_s + QString::number(goodsId)
                      + u" was not read"_s);
    ItemRows &rows = item->second;

    StockMove move;
    StoreRowRead &st = storeRow->row;
    // The line is valued at the row's average cost before it. Example: 10 units worth 50 (price
    // 5), selling 2: unitCost 5, the row becomes 8 units worth 40, price still 5.
    if (st.found || storeRow->created) {
        move.unitCost = st.price;
        const double total = Round6(st.total + stockDelta);
        const double value = Round6(st.amount + stockDelta * move.unitCost);
        st.total = total;
        st.amount = value;
        st.price = AverageCost(total, value);
    } else {
        // A row neither read nor made yet starts at the moved quantity with value and cost 0, and
        // this line's unitCost stays 0; marking it created sends a later line of the item through
        // the first branch and sends the row to the insert in write().
        storeRow->created = true;
        st.total = stockDelta;
        st.amount = 0;
        st.price = 0;
    }
    storeRow->moved = true;
    const double cost = move.unitCost;
    // The value moved is the quantity change at the unit cost, rounded to six decimals; t_stock
    // and t_jxc below both take it.
    const double valueDelta = Round6(stockDelta * cost);

    // The item over all stores.
    if (rows.stock.found) {
        rows.stock.total = Round6(rows.stock.total + stockDelta);
        rows.stock.amount = Round6(rows.stock.amount + valueDelta);
        // averageCostAfter is the item's cost over all stores, not the store row's, and is also
        // what write() stores in t_stock.
        move.averageCostAfter = AverageCost(rows.stock.total, rows.stock.amount);
    } else {
        // Without a t_stock row the item starts at the moved quantity with value 0, while
        // averageCostAfter takes the line's unit cost.
        move.averageCostAfter = cost;
        rows.stock.found = true;
        rows.stock.total = stockDelta;
        rows.stock.amount = 0;
    }
    rows.stockPrice = move.averageCostAfter;

    // Retail totals and current stock in the movement table.
    const double margin = Round6(amount - quantity * cost);
    MovementRowRead &m = rows.movement;
    // Retail quantity, amount and margin add with the direction's sign, so a return lowers them;
    // the stock columns take the same deltas as t_stock.
    if (m.found) {
        m.totalls = Round6(m.totalls + sign * quantity);
        m.amountls = Round6(m.amountls + sign * amount);
        m.lsml = Round6(m.lsml + sign * margin);
        m.total = Round6(m.total + stockDelta);
        m.amount = Round6(m.amount + valueDelta);
    } else {
        m.found = true;
        m.totalls = sign * quantity;
        m.amountls = sign * amount;
        m.lsml = sign * margin;
        m.total = stockDelta;
        m.amount = valueDelta;
    }
    rows.moved = true;
    return move;
}

qint64 StockBook::nextPackNo(qint64 goodsId, PackKind kind)
{
    // Counts on from the last number kept for the item (the read one at first); nothing is stored
    // here, so two lines draw n+1 and n+2 only when storePackNo keeps each number in between.
    for (auto &[id, rows] : m_items)
        if (id == goodsId)
            return rows.packNo[kind == PackKind::Sale ? 0 : 1] + 1;
    throw DbError(u"posting: the numbers of item "_s + QString::number(goodsId)
                  + u" were not read"_s);
}

void StockBook::storePackNo(qint64 goodsId, PackKind kind, qint64 number, double averageCost)
{
    // Slot 0 holds sales, slot 1 returns; the packed flag marks the slot so write() upserts only
    // numbers actually drawn.
    const int k = kind == PackKind::Sale ? 0 : 1;
    for (auto &[id, rows] : m_items) {
        if (id == goodsId) {
            rows.packNo[k] = number;
            rows.packCost[k] = averageCost;
            rows.packed[k] = true;
            return;
        }
    }
    throw DbError(u"posting: the numbers of item "_s + QString::number(goodsId)
                  + u" were not read"_s);
}

namespace {

// Adds `sql(rows)` for `items` to the batch in slices of kRowsPerStatement, each slice's rows
// bound.
template <typename T, typename Bind>
void WriteRows(WriteBatch &batch,
               const std::vector<const T *> &items,
               const std::function<QString(qsizetype)> &sql,
               const Bind &bind)
{
    // Each pass takes up to kRowsPerStatement rows and the last slice what is left; an empty list
    // adds no statement.
    for (std::size_t from = 0; from < items.size(); from += std::size_t(kRowsPerStatement)) {
        const qsizetype rows =
            qsizetype(std::min(items.size() - from, std::size_t(kRowsPerStatement)));
        if (from > 0)
            batch.split(); // a table's slices one after another, new rows numbered in order
        // sql gets the slice's row count so its VALUES list has one placeholder group per row;
        // bind fills group r from the slice's r-th item.
        SqlStatement &st = batch.add(sql(rows));
        for (qsizetype r = 0; r < rows; ++r)
            bind(st, r, *items[from + std::size_t(r)]);
    }
}

} // namespace

void StockBook::write(WriteBatch &batch) const
{
    using Store = std::pair<qint64, StoreRow>;
    using Item = std::pair<qint64, ItemRows>;
    std::vector<const Store *> moved;
    std::vector<const Store *> created;
    // Created rows go only to the insert, never to the update, since they were not found and have
    // no id to match; rows never moved by a line are not written at all.
    for (const Store &s : m_stores) {
        if (s.second.created)
            created.push_back(&s);
        else if (s.second.moved)
            moved.push_back(&s);
    }
    const auto p = [](const char16_t *column, qsizetype row) {
        return RowParameter(QString::fromUtf16(column), row);
    };
    WriteRows(
        batch,
        moved,
        [](qsizetype rows) {
            // The VALUES list comes out as column1..column4 with the given column types, and rows
            // are matched by the id read before the first line.
            return u"update t_store set total = v.column2, amount = v.column3, price = v.column4 "
                   "from (values "_s
                   + ValuesRows({u"i"_s, u"t"_s, u"a"_s, u"p"_s},
                                rows,
                                {u"bigint"_s,
                                 u"double precision"_s,
                                 u"double precision"_s,
                                 u"double precision"_s})
                   + u") as v where t_store.id = v.column1"_s;
        },
        [&](SqlStatement &q, qsizetype r, const Store &s) {
            q.bind(p(u"i", r), s.second.row.id)
                .bind(p(u"t", r), s.second.row.total)
                .bind(p(u"a", r), s.second.row.amount)
                .bind(p(u"p", r), s.second.row.price);
        });
    WriteRows(
        batch,
        created,
        [](qsizetype rows) {
            return u"insert into t_store(store, goodsid, total, amount, price) values "_s
                   + ValuesRows({u"s"_s, u"g"_s, u"t"_s, u"a"_s, u"p"_s}, rows);
        },
        [&](SqlStatement &q, qsizetype r, const Store &s) {
            q.bind(p(u"s", r), s.second.row.store)
                .bind(p(u"g", r), s.first)
                .bind(p(u"t", r), s.second.row.total)
                .bind(p(u"a", r), s.second.row.amount)
                .bind(p(u"p", r), s.second.row.price);
        });

    // An item goes to t_stock and t_jxc when a line moved it, and to a running-number table only
    // for the kinds whose number was kept.
    std::vector<const Item *> items;
    std::vector<const Item *> sold;
    std::vector<const Item *> returned;
    for (const Item &i : m_items) {
        if (i.second.moved)
            items.push_back(&i);
        if (i.second.packed[0])
            sold.push_back(&i);
        if (i.second.packed[1])
            returned.push_back(&i);
    }
    WriteRows(
        batch,
        items,
        [](qsizetype rows) {
            // Upsert on goodsid: an item without a t_stock row is inserted, an existing one gets
            // the figures apply() left.
            return u"insert into t_stock(goodsid, total, amount, price) values "_s
                   + ValuesRows({u"g"_s, u"t"_s, u"a"_s, u"p"_s}, rows)
                   + u" on conflict(goodsid) do update set total = excluded.total, "
                     "amount = excluded.amount, price = excluded.price"_s;
        },
        [&](SqlStatement &q, qsizetype r, const Item &i) {
            q.bind(p(u"g", r), i.first)
                .bind(p(u"t", r), i.second.stock.total)
                .bind(p(u"a", r), i.second.stock.amount)
                .bind(p(u"p", r), i.second.stockPrice);
        });
    WriteRows(
        batch,
        items,
        [](qsizetype rows) {
            // lsmll is not kept in memory; it is recomputed here from the final retail amount and
            // margin with MarginRate.
            return u"insert into t_jxc(goodsid, totalls, amountls, lsml, lsmll, total, amount) "
                   "values "_s
                   + ValuesRows({u"g"_s, u"tl"_s, u"al"_s, u"ml"_s, u"mr"_s, u"t"_s, u"a"_s}, rows)
                   + u" on conflict(goodsid) do update set totalls = excluded.totalls, "
                     "amountls = excluded.amountls, lsml = excluded.lsml, lsmll = excluded.lsmll, "
                     "total = excluded.total, amount = excluded.amount"_s;
        },
        [&](SqlStatement &q, qsizetype r, const Item &i) {
            const MovementRowRead &m = i.second.movement;
            q.bind(p(u"g", r), i.first)
                .bind(p(u"tl", r), m.totalls)
                .bind(p(u"al", r), m.amountls)
                .bind(p(u"ml", r), m.lsml)
                .bind(p(u"mr", r), MarginRate(m.amountls, m.lsml))
                .bind(p(u"t", r), m.total)
                .bind(p(u"a", r), m.amount);
        });
    // Two passes, sales then returns, each writing only the items whose slot storePackNo marked.
    for (const bool sale : {true, false}) {
        const int k = sale ? 0 : 1;
        WriteRows(
            batch,
            sale ? sold : returned,
            [sale](qsizetype rows) {
                const QString table = sale ? u"t_packthno"_s : u"t_packno"_s;
                const QString column = sale ? u"packthno"_s : u"packno"_s;
                return u"insert into "_s + table + u"(goodsid, "_s + column + u", pjcb) values "_s
                       + ValuesRows({u"g"_s, u"n"_s, u"c"_s}, rows)
                       + u" on conflict(goodsid) do "
                         "update set "_s
                       + column + u" = excluded."_s + column + u", pjcb = excluded.pjcb"_s;
            },
            [&](SqlStatement &q, qsizetype r, const Item &i) {
                q.bind(p(u"g", r), i.first)
                    .bind(p(u"n", r), i.second.packNo[k])
                    .bind(p(u"c", r), i.second.packCost[k]);
            });
    }
}

void EnsureCustomerClass(Db &db, const QString &customerClass)
{
    Query &find = db.prepared(u"select khmc from t_kh_class where khmc=:b"_s);
    find.bind(u"b"_s, customerClass);
    const bool exists = find.first();
    // The shared prepared query is finished on every path before another statement runs or the
    // function returns.
    find.finish();
    if (exists)
        return;
    const QString root = u"全部"_s;
    Query &findRoot = db.prepared(u"select khmc from t_kh_class where khmc=:a and isbase=1"_s);
    findRoot.bind(u"a"_s, root);
    const bool rootExists = findRoot.first();
    findRoot.finish();
    // The root is looked up with isbase=1, so a non-base row named "全部" does not count as the
    // root.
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
    // An existing name returns its id without checking its category.
    if (find.first()) {
        const qint64 id = find.integer(u"companyid"_s);
        find.finish();
        return id;
    }
    find.finish();
    EnsureCustomerClass(db, customerClass);
    // Only a new customer draws an id, after its category has been ensured.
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

QString WalkInCustomerName()
{
    return u"散客"_s;
}

qint64 WalkInCustomer(Db &db)
{
    return EnsureCustomer(db, WalkInCustomerName(), u"销售商"_s);
}

qint64 GuideId(Db &db, const QString &name)
{
    // An empty name returns 0 without a query; when several users share the name, the first row
    // returned wins.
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

QString PointsSettingsColumns(const QString &table)
{
    const QString t = table + u'.';
    return t + u"ZHENGDAN, "_s + t + u"ZHENGDANJIFEN, "_s + t + u"ZHENGDANBEISHU, "_s + t
           + u"DANPIN, "_s + t + u"DANPINBEISHU"_s;
}

void AddPointsSettingsRow(PointsSettings &s, const Query &q)
{
    // Each switch is set by the first row that has it on; later rows never overwrite its figures.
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

PointsSettings ReadPointsSettings(Db &db)
{
    PointsSettings s;
    Query &q = db.prepared(u"select "_s + PointsSettingsColumns(u"t_jbsz"_s) + u" from t_jbsz"_s);
    q.exec();
    while (q.next())
        AddPointsSettingsRow(s, q);
    q.finish();
    return s;
}

double WholeBillPoints(const PointsSettings &settings, double base)
{
    if (!settings.wholeBill || settings.wholeBillStep == 0)
        return 0;
    // Example: step 100, multiple 2, base 350: trunc(3.5) = 3 steps, 6 points; a negative base
    // truncates toward zero, so -350 gives -6.
    return RoundPoints(settings.wholeBillMultiple * std::trunc(base / settings.wholeBillStep));
}

} // namespace mv
