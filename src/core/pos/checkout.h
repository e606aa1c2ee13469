#pragma once

#include <QString>

namespace mv {

class Db;

// The checkout's arithmetic: one calculation that the dialog shows and the posting books.

// The boxes as typed. An emptied amount box counts as 0, an emptied discount as 100.
struct CheckoutTexts
{
    QString discount; // 整单折扣, percent
    QString wallet;   // 充值卡
    QString bankCard; // 银联卡
    QString tendered; // 实收
    QString roundOff; // 手动抹零金额
};

struct CheckoutFigures
{
    double discount = 100;
    double wallet = 0;
    double bankCard = 0;
    double tendered = 0;
    double roundOff = 0;
};

// Reads the boxes. Text that is not a number, a negative payment or a figure beyond the bound of
// an amount is refused with FieldError naming "discount", "wallet", "bankCard", "tendered" or
// "roundOff" (e.g. "实收必须是数字"); a discount outside 1..100 counts as 100, as the dialog shows
// it once the box is left.
CheckoutFigures ReadCheckoutTexts(const CheckoutTexts &texts);

// The discount box once left: empty, "0", a value above 100 or one that does not read become
// "100"; anything else stays as typed.
QString SettledDiscountText(const QString &text);

// The bill as the dialog shows it and the posting books it.
struct CheckoutDraft
{
    double total = 0;      // 合计: the slip's line amounts, six decimals
    double discount = 100; // 整单折扣 in force (1..100)
    double receivable = 0; // 应收: R(discount x total) / 100, in cents
    double change = 0;     // 找零: payments - receivable, to the cent; below 0 when short
    CheckoutFigures paid;  // the payments as typed

    bool isShort() const
    {
        return change < 0;
    }
    // The refusal of a short payment: "应收金额:" + receivable - round-off + ",实收金额不足…".
    QString shortMessage() const;
};

// The one calculation of a checkout, for a slip worth `slipTotal` and the figures typed.
CheckoutDraft ComputeCheckout(double slipTotal, const CheckoutFigures &figures);

// Refuses what the figures may not do, with FieldError on the box: a round-off above the
// receivable ("手动抹零金额不能超过应收金额"), a negative payment (for figures that did not come
// through ReadCheckoutTexts) and any figure that is not finite or beyond its bound.
void CheckCheckoutFigures(const CheckoutDraft &draft);

// The texts of the dialog's figures: 合计 and 找零 with two decimals, 应收 as its shortest text.
QString TotalText(double total);
QString ReceivableText(double receivable);
QString ChangeText(double change);

// The total of the open sale slip of this till, summed line by line as the posting sums it.
// Throws DbError.
double OpenSaleSlipTotal(Db &db);

} // namespace mv
