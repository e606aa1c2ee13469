#pragma once

#include <QDateTime>
#include <QString>

#include "core/data/db.h"
#include "core/members/recharge.h"

namespace mv::test {

// Small builders for fixture rows; each returns the id it used.
struct ItemRow
{
    qint64 goodsid = 0;
    QString goods;
    QString pym;
    QString itemClass = QStringLiteral("全部");
    QString tm;
    QString zbtm;
    double price = 0;
};
qint64 AddItem(Db &db, const ItemRow &item);

// Adds a category under `parent` (empty parent: a top-level category).
void AddGoodsClass(Db &db, const QString &name, const QString &parent);

struct BillLine
{
    qint64 goodsid = 0;
    double total = 1;
    double price = 0;
    double amount = 0; // computed as total x price when 0
    qint64 cxyid = 0;
    double jjtc = 0;
};
// A bill header with its lines, business type `ywlx` (e.g. "零售出库"), at `fsrq`.
qint64 AddBill(Db &db,
               qint64 bseqid,
               const QString &ywlx,
               const QDateTime &fsrq,
               qint64 userid,
               const QList<BillLine> &lines);

// The input of a balance operation with the boxes the operation reads.
BalanceInput Balance(BalanceOperation operation,
                     const QString &card,
                     const QString &amount = {},
                     const QString &money = {},
                     const QString &toCard = {},
                     bool allowShortPoints = false);

} // namespace mv::test
