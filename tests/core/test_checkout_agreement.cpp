// The checkout dialog and the posting must agree to the cent: the dialog shows 应收 and 找零
// from the slip's own total (OpenSaleSlipTotal + ComputeCheckout), the posting books them, the
// receipt prints them from the stored bill. These run over a grid of two-decimal prices,
// fractional quantities and whole-bill discounts where the slip's six decimals and a total
// shown with two decimals give different figures.

#include <cmath>
#include <gtest/gtest.h>

#include "builders.h"
#include "core/admin/session.h"
#include "core/data/db.h"
#include "core/pos/checkout.h"
#include "core/pos/posting.h"
#include "core/pos/receipt.h"
#include "core/pos/slip.h"
#include "core/text/numbers.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

const double kQuantities[] = {0.3, 0.5, 0.75, 1.25, 1.5, 2.5};
const double kDiscounts[] = {100, 99, 98, 95, 92, 90, 88, 85, 75};

// 应收 and 找零 as a total shown with two decimals gives them: the figures the cashier saw
// before the dialog read the slip itself.
std::pair<double, double> FromShownTotal(double amount, double discount, double tendered)
{
    const double shown = Fixed(amount, 2).toDouble();
    const double receivable = HalfUp(discount * shown) / 100.0;
    return {receivable, Fixed(tendered - receivable, 2).toDouble()};
}

class CheckoutAgreement : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        home.openData(db);
        // Thousands of postings: the test is about figures, not about surviving a power cut.
        db.exec(u"pragma synchronous = off"_s);
        session.userId = 1;
        session.userName = u"admin"_s;
        test::ItemRow item;
        item.goodsid = 1;
        item.goods = u"洗剪吹"_s;
        test::AddItem(db, item);
    }

    test::TestHome home;
    Db db;
    Session session;
    test::FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
};

// One quantity per instance keeps each run short enough to read its failures.
TEST_P(CheckoutAgreement, DialogPostingAndReceiptAgreeToTheCent)
{
    const double quantity = kQuantities[GetParam()];
    int posted = 0;
    int disagreedBefore = 0;
    for (int cents = 100; cents <= 2999; ++cents) {
        const double price = cents / 100.0;
        const double amount = Round6(price * quantity);
        for (const double discount : kDiscounts) {
            const double tendered = std::ceil(amount) + 1;
            const CheckoutDraft exact = ComputeCheckout(amount, {discount, 0, 0, tendered, 0});
            const auto [shownReceivable, shownChange] = FromShownTotal(amount, discount, tendered);
            const bool risky = shownReceivable != exact.receivable || shownChange != exact.change;
            disagreedBefore += risky ? 1 : 0;
            // Every case where a shown total would mislead, and one in 23 of the others.
            if (!risky && (cents * 9 + int(discount)) % 23 != 0)
                continue;
            SCOPED_TRACE(QStringLiteral("%1 x %2 at %3 %")
                             .arg(price)
                             .arg(quantity)
                             .arg(discount)
                             .toStdString());

            AddSaleLine(db, {1, quantity, price, {}, {}, true});
            // What the dialog shows.
            const CheckoutFigures typed =
                ReadCheckoutTexts({PlainNumber(discount), {}, {}, PlainNumber(tendered), {}});
            const CheckoutDraft shown = ComputeCheckout(OpenSaleSlipTotal(db), typed);
            ASSERT_FALSE(shown.isShort());

            CheckoutInput in;
            in.discount = typed.discount;
            in.tendered = typed.tendered;
            const PostingResult r = PostCheckout(db, session, clock, in);
            ++posted;

            // What the bill stores, and what the receipt prints from it.
            Query bill(db,
                       u"select zdzk, zkje, amount, ssje, zlje from t_bill_header "
                       "where bseqid = :b"_s);
            bill.bind(u"b"_s, r.bseqid);
            ASSERT_TRUE(bill.first());
            const double booked =
                RoundCents(RoundCents(bill.real(u"amount"_s)) - bill.real(u"zkje"_s));
            ASSERT_GE(bill.real(u"zkje"_s), 0); // no allowance below nothing
            ASSERT_EQ(ReceivableText(booked), ReceivableText(shown.receivable));
            ASSERT_EQ(ChangeText(bill.real(u"zlje"_s)), ChangeText(shown.change));
            ASSERT_EQ(ChangeText(r.change), ChangeText(shown.change));
            bill.finish();
            const ReceiptInput receipt = BillReceipt(db, r.bseqid, false).value();
            ASSERT_EQ(ReceivableText(receipt.receivable), ReceivableText(shown.receivable));
            ASSERT_EQ(ChangeText(receipt.change), ChangeText(shown.change));
            ASSERT_EQ(TotalText(receipt.total), TotalText(shown.total));
        }
    }
    RecordProperty("posted", posted);
    RecordProperty("disagreedBefore", disagreedBefore);
    // The grid really holds the cases that went wrong when the dialog read a label.
    EXPECT_GT(disagreedBefore, 3000);
    EXPECT_GE(posted, disagreedBefore);
}

INSTANTIATE_TEST_SUITE_P(Quantities, CheckoutAgreement, ::testing::Range(0, 6));

} // namespace
