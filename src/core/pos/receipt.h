#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/devices/devices.h"

namespace mv {

class Db;

// What the window shows when the receipt is printed, right after the posting: the fields' own
// texts, printed as they stand.
struct ReceiptInput
{
    bool isReturn = false;
    QString billNo; // bseqid of the posted bill
    // 合计, 应收, 整单折扣 (percent), 实收, 找零 of the checkout; a return prints none of them.
    QString total;
    QString receivable;
    QString discount;
    QString tendered;
    QString change;
    // The member fields of the window. The points printed are the member's own (after the bill)
    // when the card finds the member; memberPoints (the window's 积分) stands in for a return's
    // unknown card on the Usb route.
    QString memberName;
    QString memberCard;
    QString memberPoints;
    QString operatorName; // the operator's name, as the status bar shows it
    QString unitName;     // the shop's unit name ([DATAZOLT] DANWEIMINGCHENG)
    QDateTime when;       // the time printed in the date line

    // A receipt printed again from the stored bill (see reprint.h): the date line reads "日期:"
    // and the column heading is the parallel route's on both routes; a sale prints its total
    // (the bill's amount) without a receivable, `allowance` (the bill's discount amount) as its
    // 折让 and the stored received and change; a return prints `total` as its 退款. The member
    // line needs a card that finds the member.
    bool reprint = false;
    QString allowance;
};

// The receipt settings of t_jbsz.
struct ReceiptSettings
{
    bool parallel = false;       // BINGKOU
    QString parallelDevice;      // BINGKOUJIEKOU
    bool usb = false;            // USBKOU
    QString usbDevice;           // USBKOUJIEKOU
    QString header1;             // TAITOUONE
    QString header2;             // TAITOUTWO
    QString footers[4];          // YEWEIONE .. YEWEIFOUR
    bool printBillNo = false;    // BSEQID
    bool printAllowance = false; // ZHERANG: the amount taken off by the discount
    QString feedLines;           // ZOUZHI: blank lines at the end, 2 when empty
};

// Reads the receipt settings from the settings row. Throws DbError.
ReceiptSettings ReadReceiptSettings(Db &db);

// The receipt of a posted bill for one route: 32 columns of text in GBK, widths counted in GBK
// bytes, lines ending in CR LF. The bill's lines come from the data file (t_detail), the
// member's points too. Throws DbError.
QByteArray BuildReceipt(Db &db, const ReceiptInput &in, ReceiptRoute route);
QByteArray
BuildReceipt(Db &db, const ReceiptSettings &settings, const ReceiptInput &in, ReceiptRoute route);

// An item name as the receipt prints it: exactly 14 GBK bytes. A longer name keeps its first 14
// bytes, or 13 and a space when its length is odd; a Chinese character that would be cut goes
// whole and spaces fill its place.
QByteArray ReceiptItemName(const QString &name);

// Prints the receipt of a posted bill on every route the settings switch on, the parallel route
// first: each writes output.txt in `homeDir` and hands its bytes to `out`. The parallel route
// goes to the device BINGKOUJIEKOU, or USBKOUJIEKOU when the Usb route is on as well. Neither
// route on: nothing is written and output.txt stays as it was.
// A route that fails does not stop the other; afterwards one Error names every failure (the file
// or device and the system's reason). The posting stays whatever happens here.
void PrintReceipt(Db &db, ReceiptOutput &out, const ReceiptInput &in, const QString &homeDir);

} // namespace mv
