#pragma once

#include <QDateTime>
#include <QString>

#include "core/data/sqltext.h"

namespace mv {

class Db;

// Who runs an initialisation and when: the operation log entry's operator and time, and the
// money journal's.
struct LogStamp
{
    qint64 userId = 0;
    QDateTime at;
    QString userName = {};
};

namespace OperationLogList {
// The operation log with the operators' names, oldest first.
SqlStatement All();
} // namespace OperationLogList

// Data initialisation. Each operation runs all its statements and appends its entry to the
// operation log t_log and to the money journal in one transaction: a failure (DbError) leaves
// every table as it was, the logs included. The money journal is never emptied: the
// initialisation's entry goes on from the entry before it.

// Empties the business data. Users and their rights, the settings row (apart from the
// settlement counter), member levels, price strategies and the four tree roots "全部" stay; the
// log is emptied too and starts with this operation's own entry.
void InitialiseSystemData(Db &db, const LogStamp &stamp);
void InitialiseGoods(Db &db, const LogStamp &stamp);
void InitialiseCustomers(Db &db, const LogStamp &stamp);
// Keeps only the administrator; every contact and the rights of the removed users go.
void InitialiseUsers(Db &db, const LogStamp &stamp);
// Members and their tracking journal.
void InitialiseMembers(Db &db, const LogStamp &stamp);

// The bill lines of one group of business types posted within a period.
enum class BillLineKind {
    Purchase,  // 购进入库, 购进退货
    Sale,      // 销售出库, 销售退回
    StockTake, // 盘点盈亏
    Overflow,  // 库存报溢
};
// Deletes the lines of `kind` whose posting date lies between `from` and `to` (both included).
// A start after the end deletes nothing; the operation is logged all the same.
void InitialiseBillLines(
    Db &db, const LogStamp &stamp, BillLineKind kind, const QDateTime &from, const QDateTime &to);
QString BillLinesLogText(BillLineKind kind, const QDateTime &from, const QDateTime &to);

enum class StockTable {
    Status,       // t_stock, "[库存状况]": stock over all stores
    Distribution, // t_store, "[库存分布]": stock per store
};
// Empties the stock table, or with `zeroOnly` removes only its rows whose quantity is 0.
void ClearStock(Db &db, const LogStamp &stamp, StockTable table, bool zeroOnly);
QString ClearStockLogText(StockTable table, bool zeroOnly);

} // namespace mv
