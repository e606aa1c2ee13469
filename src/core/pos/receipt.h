#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/devices/devices.h"

namespace mv {

class Db;

// A receipt of a posted bill. Its figures are the stored bill's (BillReceipt), formatted once
// when the receipt is built; the names and the time are the printing window's.
struct ReceiptInput
{
    bool isReturn = false;
    // Printed again from the bill catalogue: the date line reads "日期:" and the column heading
    // is the parallel route's on both routes; a sale prints its total without a receivable,
    // its allowance as 折让 and the stored received and change, each with one decimal; a return
    // prints its total as 退款.
    bool reprint = false;
    QString billNo; // bseqid of the posted bill

    // 合计, 应收, 整单折扣 (percent), 实收, 找零 and the allowance (合计 - 应收) of the bill; a
    // return's first print prints none of them (its refund is the sum of the printed lines).
    double total = 0;
    double receivable = 0;
    double discount = 100;
    double tendered = 0;
    double change = 0;
    double allowance = 0;

    // The member line: printed when the card finds the member, with the member's points as they
    // are now. memberPoints (a return window's 积分) stands in for a return's unknown card on
    // the Usb route of the first print.
    QString memberName;
    QString memberCard;
    QString memberPoints;
    QString operatorName; // the operator's name, as the status bar shows it
    QString unitName;     // the shop's unit name
    QDateTime when;       // the time printed in the date line
};

// Whether a business type prints a till receipt (a retail sale or a retail return); bills of any
// other type print through the report template named after their type.
bool HasTillReceipt(const QString &ywlx);

// The receipt of a stored retail bill (a sale or a return): every figure from the bill, the
// member's name when the bill's card finds the member, the bill's business date as the time.
// The same function serves the first print after the posting and the reprint. None when the bill
// is missing or of another type, or for a reprint when it has no line. Throws DbError.
std::optional<ReceiptInput> BillReceipt(Db &db, qint64 bseqid, bool reprint);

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
