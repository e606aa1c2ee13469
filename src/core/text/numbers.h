#pragma once

#include <optional>

#include <QString>

namespace mv {

// Derived amounts, costs, margins and rates keep six decimals: formatted "%.6f", read back.
double Round6(double x);
// Points keep two decimals ("%.2f").
double RoundPoints(double x);
// Half up to a whole number: Trunc(x), plus 1 when the fraction is at least 0.5. A negative x
// therefore truncates toward zero.
double HalfUp(double x);
// The receivable after a whole-bill discount of `percent` on `total`, in cents half up.
double DiscountedReceivable(double total, double percent);

// "%.2f" and "%.6f" texts.
QString Fixed(double x, int decimals);
// The shortest decimal text of a number (up to 15 significant digits, no trailing zeros):
// 100 gives "100", 8.81 gives "8.81", 0.1 + 0.2 gives "0.3". This is what a plain number looks
// like wherever one is shown or spoken.
QString PlainNumber(double x);

// The one reader of an editor's number box: the trimmed text as a finite number. An empty box
// gives `empty` when the editor counts it as a number (usually 0) and is refused otherwise.
// Throws FieldError(field, label + "必须是数字").
double ReadNumberBox(const QString &text,
                     const QString &field,
                     const QString &label,
                     std::optional<double> empty = std::nullopt);

} // namespace mv
