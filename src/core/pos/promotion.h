#pragma once

#include <utility>

#include <QString>

namespace mv {

class Db;

// Full-amount promotion (满额促销): every sale slip line whose amount reaches `threshold` is
// reduced by `reduction` for each full threshold (its new amount); its price becomes the new
// amount per unit ("%.2f"), its discount the price against the item's list price ("%.0f", 100 when
// the list price is 0, the item is gone or the result exceeds 100), its remark "惠:满X元折Y元" with
// X and Y as typed. Returns how many lines changed.
struct PromotionInput
{
    QString threshold; // as typed; empty or "0" counts as 1
    QString reduction; // as typed; empty or "0" counts as 1
};
// Reads the two boxes: FieldError ("threshold" / "reduction") when one is not a number.
std::pair<double, double> ReadPromotion(const PromotionInput &input);
int ApplyPromotion(Db &db, const PromotionInput &input);

} // namespace mv
