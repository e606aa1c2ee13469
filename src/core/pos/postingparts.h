#pragma once

#include <vector>

#include <QString>

#include "core/data/ids.h"

namespace mv {

class Db;
class Query;
class WriteBatch;

// The pieces every posting of bills is made of. Each runs inside the caller's transaction and
// throws DbError; none commits.

// The next bill number: one more than the largest number of a posted bill, 1 on an empty file.
// Draw it inside the posting's transaction, which holds the write lock, so that two tills on
// one file never draw the same number.
qint64 NextBillNumber(Db &db);

// Which way a posted line moves stock: a retail sale takes it out, a retail return brings it in.
enum class StockDirection { Sale, Return };

// What the stock rule found and left: the unit cost the line is valued at (the store row's
// average cost before the line) and the item's average cost over all stores afterwards.
struct StockMove
{
    double unitCost = 0;
    double averageCostAfter = 0;
};

// A stock row as the posting read it before its first line: absent, or its figures.
struct StoreRowRead
{
    bool found = false;
    qint64 id = 0;
    QString store;
    double total = 0;
    double amount = 0;
    double price = 0;
};
struct StockRowRead
{
    bool found = false;
    double total = 0;
    double amount = 0;
};
struct MovementRowRead
{
    bool found = false;
    double totalls = 0;
    double amountls = 0;
    double lsml = 0;
    double total = 0;
    double amount = 0;
};

// The stock rows an item's lines move, read once for the whole slip: the store row the rule picks
// (see StockBook), the item over all stores (t_stock), its movement totals (t_jxc) and its
// running numbers of sales and returns (0 without a row).
struct ItemStockRead
{
    StoreRowRead store;
    StockRowRead stock;
    MovementRowRead movement;
    qint64 saleNo = 0;
    qint64 returnNo = 0;
};

// The stock rule of a posting, line after line in slip order, on the rows read once for the
// whole slip; write() then stores every row the lines moved, a few statements for all of them.
//
// For one posted line of `quantity` units worth `amount` (both positive as on the slip): a sale
// takes the units out of the row (store, item) of t_store; a return puts them back into the
// first row of the item in any store (or a new row under the line's store). Then t_stock and the
// retail totals of t_jxc follow, the margin rate included. A missing row is created with zero
// value, so stock may go negative; a row brought to zero quantity has average cost 0. A later
// line of the same item finds the row as the earlier line left it.
class StockBook
{
public:
    explicit StockBook(StockDirection direction);

    // What was read for an item on a line in `store`; the first read of a row counts (a row read
    // again on a later line is the same row).
    void know(const QString &store, qint64 goodsId, const ItemStockRead &read);
    // The rule for one line; the item must have been made known.
    StockMove apply(const QString &store, qint64 goodsId, double quantity, double amount);
    // The item's next running number of sales or returns, counted on from the row as read.
    qint64 nextPackNo(qint64 goodsId, PackKind kind);
    // Keeps the running number the line drew, with the average cost after it (t_packthno for
    // sales, t_packno for returns).
    void storePackNo(qint64 goodsId, PackKind kind, qint64 number, double averageCost);
    // Adds the writing of every row the lines changed or created to `batch`, one part per table
    // (and for t_store one for the rows changed, one for the rows made).
    void write(WriteBatch &batch) const;

private:
    struct StoreRow
    {
        StoreRowRead row;
        bool created = false; // made by a line of this posting
        bool moved = false;
    };
    struct ItemRows
    {
        StockRowRead stock;
        MovementRowRead movement;
        qint64 packNo[2] = {0, 0}; // last number: sales, returns
        bool packed[2] = {false, false};
        double packCost[2] = {0, 0};
        double stockPrice = 0; // t_stock's average cost after the last line
        bool moved = false;
    };
    StoreRow *findStore(const QString &store, qint64 goodsId);
    StockDirection m_direction;
    std::vector<std::pair<qint64, ItemRows>> m_items;  // in the order first seen
    std::vector<std::pair<qint64, StoreRow>> m_stores; // by item, in the order first seen
};

// The margin rate in percent: margin / amount x 100 (six decimals), 0 without margin; on a zero
// amount 100 when there is a margin (a gift line of an item with cost), else 0.
double MarginRate(double amount, double margin);

// Makes sure the customer category exists, under the root "全部" (created too when missing).
void EnsureCustomerClass(Db &db, const QString &customerClass);
// The id of the customer of this name, created in `customerClass` when missing (next customer
// id, pinyin code of the name).
qint64 EnsureCustomer(Db &db, const QString &name, const QString &customerClass);
// The walk-in customer "散客" of class "销售商" that every till bill is booked to.
qint64 WalkInCustomer(Db &db);
QString WalkInCustomerName();

// The user id of the sales guide of this name; 0 for an empty name or a name no user has.
qint64 GuideId(Db &db, const QString &name);

// The points switches of the settings row. A switch is on when a settings row has it set; its
// figures come from that row.
struct PointsSettings
{
    bool wholeBill = false;       // ZHENGDAN
    double wholeBillStep = 0;     // ZHENGDANJIFEN: amount per point step
    double wholeBillMultiple = 0; // ZHENGDANBEISHU
    bool perItem = false;         // DANPIN
    qint64 perItemMultiple = 0;   // DANPINBEISHU, read as a whole number
};
PointsSettings ReadPointsSettings(Db &db);
// The settings' columns, for reading them as a part of a larger statement, and one settings row
// of such a statement added to `s` (a row of NULLs adds nothing).
QString PointsSettingsColumns(const QString &table);
void AddPointsSettingsRow(PointsSettings &s, const Query &q);

// Whole-bill points on `base` (the amount of the point-taking lines): multiple x whole steps,
// two decimals. Nothing when the switch is off or the step is 0 (a step of 0 earns no points
// rather than making every sale fail).
double WholeBillPoints(const PointsSettings &settings, double base);

} // namespace mv
