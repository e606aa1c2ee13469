#pragma once

#include <QString>

#include "core/data/ids.h"

namespace mv {

class Db;

// The pieces every posting of bills is made of. Each runs inside the caller's transaction and
// throws DbError; none commits.

// The next bill number: one more than the largest number of a posted bill, 1 on an empty file.
// Draw it inside the posting's transaction, which holds the write lock, so that two tills on
// one file never draw the same number.
qint64 NextBillNumber(Db &db);

// Which way a posted line moves stock: a retail sale takes it out, a retail return brings it in.
enum class StockDirection { Sale, Return };

// What the stock rule found and left: the unit cost the line is valued at (the store row's
// average cost before the posting) and the item's average cost over all stores afterwards.
struct StockMove
{
    double unitCost = 0;
    double averageCostAfter = 0;
};

// The stock rule for one posted line of `quantity` units worth `amount` (both positive as on the
// slip). A sale takes the units out of the row (store, item) of t_store; a return puts them back
// into the first row of the item in any store (or a new row under `store`). Then t_stock and the
// retail totals of t_jxc follow, the margin rate included. A missing row is created with zero
// value, so stock may go negative; a row brought to zero quantity has average cost 0.
StockMove ApplyStockRule(Db &db,
                         StockDirection direction,
                         const QString &store,
                         qint64 goodsId,
                         double quantity,
                         double amount);

// The margin rate in percent: margin / amount x 100 (six decimals), 0 without margin; on a zero
// amount 100 when there is a margin (a gift line of an item with cost), else 0.
double MarginRate(double amount, double margin);

// Writes the item's running number of sales (t_packthno) or returns (t_packno) with the
// average cost after the posting.
void StorePackNo(Db &db, qint64 goodsId, PackKind kind, qint64 number, double averageCost);

// Makes sure the customer category exists, under the root "全部" (created too when missing).
void EnsureCustomerClass(Db &db, const QString &customerClass);
// The id of the customer of this name, created in `customerClass` when missing (next customer
// id, pinyin code of the name).
qint64 EnsureCustomer(Db &db, const QString &name, const QString &customerClass);
// The walk-in customer "散客" of class "销售商" that every till bill is booked to.
qint64 WalkInCustomer(Db &db);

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

// Whole-bill points on `base` (the amount of the point-taking lines): multiple x whole steps,
// two decimals. Nothing when the switch is off or the step is 0 (a step of 0 earns no points
// rather than making every sale fail).
double WholeBillPoints(const PointsSettings &settings, double base);

} // namespace mv
