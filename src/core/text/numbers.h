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
// The receivable after a whole-bill discount of `percent` on `total`, in cents half up: the
// product is taken to six decimals first, so that binary noise (1.005 x 100 = 100.49999...)
// cannot turn a half into less.
double DiscountedReceivable(double total, double percent);
// An amount to the cent, half away from zero, on the amount taken to six decimals first: what a
// figure of money shows and books (14.985 is 14.99, -0.005 is -0.01).
double RoundCents(double x);

// "%.2f" and "%.6f" texts.
QString Fixed(double x, int decimals);
// The shortest decimal text of a number (up to 15 significant digits, no trailing zeros):
// 100 gives "100", 8.81 gives "8.81", 0.1 + 0.2 gives "0.3". This is what a plain number looks
// like wherever one is shown or spoken.
QString PlainNumber(double x);

// What a number box holds, which sets how large it may be. Every kind keeps at most six
// decimals; a figure beyond its bound is a typing slip (or an attack on the totals), never a
// real sale of a salon.
enum class NumberKind {
    Quantity, // units on a line: at most 1,000,000
    Price,    // a unit price: at most 100,000,000
    Amount,   // money paid, moved or kept: at most 1,000,000,000
    Points,   // member points: at most 1,000,000,000
};
// The largest magnitude a figure of `kind` may have.
double NumberBound(NumberKind kind);
// Whether a negative figure is taken.
enum class Sign { Any, NotNegative };

// The one reader of an editor's number box: the trimmed text as a finite number within the
// bound of its kind, with at most six decimals, negative only where `sign` allows it. An empty
// box gives `empty` when the editor counts it as a number (usually 0) and is refused otherwise.
// Throws FieldError(field, ...) with label + "必须是数字", label + "不能是负数", label +
// "最多只能有6位小数" or label + "超出范围，不能超过" + the bound.
double ReadNumberBox(const QString &text,
                     const QString &field,
                     const QString &label,
                     std::optional<double> empty = std::nullopt,
                     NumberKind kind = NumberKind::Amount,
                     Sign sign = Sign::Any);

// A figure a posting or a balance operation computed, checked before anything is written: not
// finite or beyond the bound of its kind throws UserError naming `what` ("找零超出范围，没有记账").
void CheckComputed(double value, NumberKind kind, const QString &what);

} // namespace mv
