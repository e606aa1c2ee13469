#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "core/data/sqltext.h"
#include "core/reports/columns.h"

namespace mv {

class Clock;
class Db;
struct Session;

// A gift members redeem for points (t_zp_detail).
struct Gift
{
    qint64 id = 0;
    QString name;         // zpmc
    double points = 0;    // xfjf: points one gift costs
    double cost = 0;      // cb: unit cost
    double redeemed = 0;  // ydsl
    double costTotal = 0; // cbje
};

// The gift editor's boxes as typed; empty numbers count as 0.
struct GiftInput
{
    QString name;
    QString points;
    QString cost;
};

// The field names of the editor's refusals: "name", "points", "cost".
// Add and change throw FieldError ("请输入赠品名称", or a number that does not read); names are not
// tested for duplicates, and the running totals are left alone.
qint64 AddGift(Db &db, const GiftInput &input);
void UpdateGift(Db &db, qint64 id, const GiftInput &input);
void DeleteGift(Db &db, qint64 id);
std::optional<Gift> LoadGift(Db &db, qint64 id);

namespace GiftList {
const QList<ColumnSpec> &Columns();
SqlStatement All();
} // namespace GiftList

// The redemption window's boxes as typed.
struct RedemptionInput
{
    QString card;
    QString gift;     // 兑换: a gift of the list or a name typed by hand
    QString points;   // 消耗积分: the points for the whole quantity; empty counts as 0
    QString quantity; // 兑换数量: empty counts as 1
};

// The field names of the redemption's refusals: "gift", "points", "quantity", "card".
//
// Redeems in one transaction: the member's jf - points and ydjf + points (jf may go below 0),
// a journal row "积分兑换礼品" (xfjf = -points, total = quantity, dhzp = gift), and, when the name
// is a gift of the list, its ydsl + quantity and cbje + quantity x cb. Refusals write nothing:
// FieldError "请输入兑换的礼品名称", a number that does not read, "请检查会员卡号输入！" (card).
// Any other failure rolls everything back and throws PostingFailed("兑换失败！").
void RedeemGift(Db &db, const Session &session, const Clock &clock, const RedemptionInput &input);

} // namespace mv
