/*
 * Tests of the checkout arithmetic, with no database involved. ComputeCheckout turns a bill total
 * and the payment figures into a receivable and change. ReadCheckoutTexts parses the five typed
 * boxes (discount, wallet, bank card, tendered, round-off) into figures, or throws a FieldError
 * naming the bad box. CheckCheckoutFigures refuses a computed draft whose round-off exceeds the
 * receivable. Results are compared through ReceivableText, which gives the shortest text, and
 * ChangeText, which keeps two decimals.
 */
#include <gtest/gtest.h>

#include "core/fielderror.h"
#include "core/pos/checkout.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

TEST(CheckoutArithmetic, ReceivableIsRoundedHalfUpToCents)
{
    struct Case
    {
        double total, discount;
        QString receivable;
    };
    // The receivable is total times the discount percent, which is a figure in cents, rounded half
    // up and then divided by 100: 10.37 at 85 gives 881.45, rounded to 881, shown as 8.81.
    const Case cases[] = {
        {10.37, 85, u"8.81"_s},   // R(881.45) = 881
        {10.00, 100, u"10"_s},    // shortest text
        {9.99, 95, u"9.49"_s},    // R(949.05) = 949
        {10.10, 95, u"9.6"_s},    // R(959.5) = 960: half up
        {-10.10, 95, u"-9.59"_s}, // a negative total truncates toward zero
        {0, 50, u"0"_s},
        {14.985, 100, u"14.99"_s}, // 1.5 x 9.99: the six decimals count, not a shown 14.98
        {1.515, 95, u"1.44"_s},    // 1.01 x 1.5 at 95 %: R(143.925) = 144
        {1.005, 100, u"1.01"_s},   // 1.005 x 100 is 100.4999... in binary: still a half
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total);
        // Only the discount is set; every payment figure is zero.
        EXPECT_EQ(ReceivableText(ComputeCheckout(c.total, {c.discount, 0, 0, 0, 0}).receivable),
                  c.receivable);
    }
}

TEST(CheckoutArithmetic, ChangeCountsEveryPayment)
{
    struct Case
    {
        const char *label;
        double total;
        CheckoutTexts texts;
        QString change;
    };
    // Change is all payments minus the receivable. 10.37 at 85 % is 8.81, so 10 tendered leaves
    // 1.19. The round-off counts as a payment, so 10 + 0.30 exactly covers 10.30. Paying 2 + 5 on
    // 10 leaves -3.00, so a shortfall shows as negative.
    const Case cases[] = {
        {"cash over", 10.37, {u"85"_s, u"0"_s, u"0"_s, u"10"_s, u"0"_s}, u"1.19"_s},
        {"all on bank card", 25, {u"100"_s, u"0"_s, u"25"_s, u"0"_s, u"0"_s}, u"0.00"_s},
        {"round-off closes the gap",
         10.30,
         {u"100"_s, u"0"_s, u"0"_s, u"10"_s, u"0.30"_s},
         u"0.00"_s},
        {"short", 10, {u"100"_s, u"2"_s, u"0"_s, u"5"_s, u"0"_s}, u"-3.00"_s},
        {"empty boxes count as 0", 3, {{}, {}, {}, {}, {}}, u"-3.00"_s},
        {"1.5 x 9.99 paid 20", 14.985, {u"100"_s, {}, {}, u"20"_s, {}}, u"5.01"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The texts pass through ReadCheckoutTexts first, which is how empty boxes come to count
        // as 0.
        EXPECT_EQ(ChangeText(ComputeCheckout(c.total, ReadCheckoutTexts(c.texts)).change),
                  c.change);
    }
}

TEST(CheckoutArithmetic, DiscountAndNumberBoxes)
{
    // All-empty boxes read as a discount of 100.
    const CheckoutFigures f = ReadCheckoutTexts({u""_s, u""_s, u""_s, u""_s, u""_s});
    EXPECT_DOUBLE_EQ(f.discount, 100);
    // A discount above 100, or of 0, also reads as 100, while 85 is kept.
    EXPECT_DOUBLE_EQ(ReadCheckoutTexts({u"150"_s, {}, {}, {}, {}}).discount, 100);
    EXPECT_DOUBLE_EQ(ReadCheckoutTexts({u"0"_s, {}, {}, {}, {}}).discount, 100);
    EXPECT_DOUBLE_EQ(ReadCheckoutTexts({u"85"_s, {}, {}, {}, {}}).discount, 85);

    struct Settle
    {
        QString typed, left;
    };
    // SettledDiscountText leaves 100 in the box for an empty, 0 or above-100 entry, and keeps 1 to
    // 100 as typed.
    const Settle settles[] = {{u""_s, u"100"_s},
                              {u"0"_s, u"100"_s},
                              {u"101"_s, u"100"_s},
                              {u"85"_s, u"85"_s},
                              {u"1"_s, u"1"_s}};
    for (const Settle &s : settles)
        EXPECT_EQ(SettledDiscountText(s.typed), s.left) << s.typed.toStdString();

    struct Bad
    {
        CheckoutTexts texts;
        QString field, message;
    };
    // Text that is not a number, inf, nan, a negative figure, a value above 1000000000 or more
    // than six decimals is each refused with the box's own field name and message.
    const Bad bad[] = {
        {{{}, {}, {}, u"十元"_s, {}}, u"tendered"_s, u"实收必须是数字"_s},
        {{{}, u"1..2"_s, {}, {}, {}}, u"wallet"_s, u"充值卡必须是数字"_s},
        {{{}, {}, u"abc"_s, {}, {}}, u"bankCard"_s, u"银联卡必须是数字"_s},
        {{{}, {}, {}, {}, u"x"_s}, u"roundOff"_s, u"手动抹零金额必须是数字"_s},
        {{{}, u"-1000"_s, {}, {}, {}}, u"wallet"_s, u"充值卡不能是负数"_s},
        {{{}, {}, u"-1"_s, {}, {}}, u"bankCard"_s, u"银联卡不能是负数"_s},
        {{{}, {}, {}, u"-100"_s, {}}, u"tendered"_s, u"实收不能是负数"_s},
        {{{}, {}, {}, u"1e308"_s, {}}, u"tendered"_s, u"实收超出范围，不能超过1000000000"_s},
        {{{}, {}, {}, u"inf"_s, {}}, u"tendered"_s, u"实收必须是数字"_s},
        {{{}, {}, {}, u"nan"_s, {}}, u"tendered"_s, u"实收必须是数字"_s},
        {{{}, {}, {}, u"1.1234567"_s, {}}, u"tendered"_s, u"实收最多只能有6位小数"_s},
    };
    for (const Bad &b : bad) {
        try {
            ReadCheckoutTexts(b.texts);
            // Fails the case if nothing threw.
            ADD_FAILURE() << "accepted " << b.field.toStdString();
        } catch (const FieldError &e) {
            EXPECT_EQ(e.field(), b.field);
            EXPECT_EQ(e.message(), b.message);
        }
    }
}

TEST(CheckoutArithmetic, RoundOffAboveTheReceivableIsRefused)
{
    // 实收 -100 with 抹零 1000 on a bill of 10 would pay 890 out of the drawer.
    const CheckoutDraft d = ComputeCheckout(10, {100, 0, 0, 0, 1000});
    try {
        CheckCheckoutFigures(d);
        ADD_FAILURE() << "accepted a round-off above the receivable";
    } catch (const FieldError &e) {
        EXPECT_EQ(e.field(), u"roundOff"_s);
        EXPECT_EQ(e.message(), u"手动抹零金额不能超过应收金额"_s);
    }
    // A round-off of 0.30 on a receivable of 10.30 stays within it and passes.
    EXPECT_NO_THROW(CheckCheckoutFigures(ComputeCheckout(10.30, {100, 0, 0, 10, 0.30})));
}

} // namespace
