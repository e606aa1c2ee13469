/*
 * Turns the checkout dialog's typed boxes into figures and computes the bill from them in one
 * place, so the dialog and the posting use the same numbers. ReadCheckoutTexts parses the boxes.
 * ComputeCheckout derives total, receivable and change from the slip total. CheckCheckoutFigures
 * refuses figures the posting may not take. The text helpers format the results for display.
 */
#include "core/pos/checkout.h"

#include <cmath>

#include "core/data/db.h"
#include "core/fielderror.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The four payment boxes share one rule: an empty box counts as 0, the amount bound applies and
// negatives are refused.
double ReadPayment(const QString &text, const QString &field, const QString &label)
{
    return ReadNumberBox(text, field, label, 0.0, NumberKind::Amount, Sign::NotNegative);
}

} // namespace

CheckoutFigures ReadCheckoutTexts(const CheckoutTexts &texts)
{
    CheckoutFigures f;
    f.discount = ReadNumberBox(texts.discount, u"discount"_s, u"整单折扣"_s, 100.0);
    // A discount of 0 or above 100 is replaced rather than refused; for example, "150" and "0"
    // both become 100.
    if (f.discount <= 0 || f.discount > 100)
        f.discount = 100;
    f.wallet = ReadPayment(texts.wallet, u"wallet"_s, u"充值卡"_s);
    f.bankCard = ReadPayment(texts.bankCard, u"bankCard"_s, u"银联卡"_s);
    f.tendered = ReadPayment(texts.tendered, u"tendered"_s, u"实收"_s);
    f.roundOff = ReadPayment(texts.roundOff, u"roundOff"_s, u"手动抹零金额"_s);
    return f;
}

QString SettledDiscountText(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    // The same rule as the figure, in text form: empty or unreadable text also becomes "100". A
    // valid value is returned exactly as typed, blanks included.
    if (!ok || d == 0 || d > 100)
        return u"100"_s;
    return text;
}

QString CheckoutDraft::shortMessage() const
{
    // Shows what is left to collect after the round-off. For example, a receivable of 57.5 with a
    // round-off of 0.5 shows 57 with two decimals.
    return u"应收金额:"_s + Fixed(receivable - paid.roundOff, 2) + u",实收金额不足，请重新输入！"_s;
}

CheckoutDraft ComputeCheckout(double slipTotal, const CheckoutFigures &figures)
{
    CheckoutDraft d;
    d.total = Round6(slipTotal);
    // The discount is guarded again because figures may reach here without passing through
    // ReadCheckoutTexts.
    d.discount = figures.discount > 0 && figures.discount <= 100 ? figures.discount : 100.0;
    d.receivable = DiscountedReceivable(d.total, d.discount);
    d.paid = figures;
    // Every payment and the round-off count against the receivable. For example, a receivable of
    // 98 with 100 tendered gives change 2; with 90 tendered it gives -8, which isShort reports.
    d.change = RoundCents(figures.tendered + figures.bankCard + figures.wallet + figures.roundOff
                          - d.receivable);
    return d;
}

void CheckCheckoutFigures(const CheckoutDraft &d)
{
    const struct
    {
        double value;
        const char16_t *field;
        const char16_t *label;
    } payments[] = {
        {d.paid.wallet, u"wallet", u"充值卡"},
        {d.paid.bankCard, u"bankCard", u"银联卡"},
        {d.paid.tendered, u"tendered", u"实收"},
        {d.paid.roundOff, u"roundOff", u"手动抹零金额"},
    };
    for (const auto &p : payments) {
        const QString label = QString::fromUtf16(p.label);
        // Checked before the sign, so a value that is not finite or is too large is reported as
        // 超出范围.
        if (!std::isfinite(p.value) || std::abs(p.value) > NumberBound(NumberKind::Amount))
            throw FieldError(QString::fromUtf16(p.field), label + u"超出范围"_s);
        if (p.value < 0)
            throw FieldError(QString::fromUtf16(p.field), label + u"不能是负数"_s);
    }
    // The round-off is compared with the receivable after discount, not with the slip total.
    if (d.paid.roundOff > d.receivable)
        throw FieldError(u"roundOff"_s, u"手动抹零金额不能超过应收金额"_s);
    CheckComputed(d.total, NumberKind::Amount, u"合计"_s);
    CheckComputed(d.change, NumberKind::Amount, u"找零"_s);
}

QString TotalText(double total)
{
    return Fixed(RoundCents(total), 2);
}

QString ReceivableText(double receivable)
{
    return PlainNumber(receivable);
}

QString ChangeText(double change)
{
    return Fixed(change, 2);
}

double OpenSaleSlipTotal(Db &db)
{
    Query &q = db.prepared(u"select amount from t_sale where till = :till order by id"_s);
    q.bind(u"till"_s, db.till()).exec();
    double total = 0;
    // Each step is rounded to six places, as ComputeCheckout rounds the total. An empty slip gives
    // 0.
    while (q.next())
        total = Round6(total + q.real(u"amount"_s));
    q.finish();
    return total;
}

} // namespace mv
