#pragma once

#include <QString>

namespace mv {

// The checkout dialog's arithmetic on the texts of its boxes.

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

// Reads the boxes. Text that is not a number is refused with FieldError naming "discount",
// "wallet", "bankCard", "tendered" or "roundOff" (e.g. "实收必须是数字"); a discount outside
// 1..100 counts as 100, as the dialog shows it once the box is left.
CheckoutFigures ReadCheckoutTexts(const CheckoutTexts &texts);

// The discount box once left: empty, "0", a value above 100 or one that does not read become
// "100"; anything else stays as typed.
QString SettledDiscountText(const QString &text);

// 应收 for a slip total and a discount percent: R(d x total) / 100 with R half up, as the
// shortest decimal text (85 on 10.37 gives "8.81").
QString ReceivableText(double total, double discount);

// 找零 = tendered + bank card + stored value + round-off - receivable, "%.2f".
QString ChangeText(double receivable, const CheckoutFigures &figures);

} // namespace mv
