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
    const Case cases[] = {
        {10.37, 85, u"8.81"_s},   // R(881.45) = 881
        {10.00, 100, u"10"_s},    // shortest text
        {9.99, 95, u"9.49"_s},    // R(949.05) = 949
        {10.10, 95, u"9.6"_s},    // R(959.5) = 960: half up
        {-10.10, 95, u"-9.59"_s}, // a negative slip truncates toward zero
        {0, 50, u"0"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(ReceivableText(c.total, c.discount), c.receivable);
    }
}

TEST(CheckoutArithmetic, ChangeCountsEveryPayment)
{
    struct Case
    {
        const char *label;
        double receivable;
        CheckoutTexts texts;
        QString change;
    };
    const Case cases[] = {
        {"cash over", 8.81, {u"85"_s, u"0"_s, u"0"_s, u"10"_s, u"0"_s}, u"1.19"_s},
        {"all on bank card", 25, {u"100"_s, u"0"_s, u"25"_s, u"0"_s, u"0"_s}, u"0.00"_s},
        {"round-off closes the gap",
         10.30,
         {u"100"_s, u"0"_s, u"0"_s, u"10"_s, u"0.30"_s},
         u"0.00"_s},
        {"short", 10, {u"100"_s, u"2"_s, u"0"_s, u"5"_s, u"0"_s}, u"-3.00"_s},
        {"empty boxes count as 0", 3, {{}, {}, {}, {}, {}}, u"-3.00"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ChangeText(c.receivable, ReadCheckoutTexts(c.texts)), c.change);
    }
}

TEST(CheckoutArithmetic, DiscountAndNumberBoxes)
{
    const CheckoutFigures f = ReadCheckoutTexts({u""_s, u""_s, u""_s, u""_s, u""_s});
    EXPECT_DOUBLE_EQ(f.discount, 100);
    EXPECT_DOUBLE_EQ(ReadCheckoutTexts({u"150"_s, {}, {}, {}, {}}).discount, 100);
    EXPECT_DOUBLE_EQ(ReadCheckoutTexts({u"0"_s, {}, {}, {}, {}}).discount, 100);
    EXPECT_DOUBLE_EQ(ReadCheckoutTexts({u"85"_s, {}, {}, {}, {}}).discount, 85);

    struct Settle
    {
        QString typed, left;
    };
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
    const Bad bad[] = {
        {{{}, {}, {}, u"十元"_s, {}}, u"tendered"_s, u"实收必须是数字"_s},
        {{{}, u"1..2"_s, {}, {}, {}}, u"wallet"_s, u"充值卡必须是数字"_s},
        {{{}, {}, u"abc"_s, {}, {}}, u"bankCard"_s, u"银联卡必须是数字"_s},
        {{{}, {}, {}, {}, u"x"_s}, u"roundOff"_s, u"手动抹零金额必须是数字"_s},
    };
    for (const Bad &b : bad) {
        try {
            ReadCheckoutTexts(b.texts);
            ADD_FAILURE() << "accepted " << b.field.toStdString();
        } catch (const FieldError &e) {
            EXPECT_EQ(e.field(), b.field);
            EXPECT_EQ(e.message(), b.message);
        }
    }
}

} // namespace
