#include "core/pos/checkout.h"

#include "core/fielderror.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv {

CheckoutFigures ReadCheckoutTexts(const CheckoutTexts &texts)
{
    CheckoutFigures f;
    f.discount = ReadNumberBox(texts.discount, u"discount"_s, u"整单折扣"_s, 100.0);
    if (f.discount <= 0 || f.discount > 100)
        f.discount = 100;
    f.wallet = ReadNumberBox(texts.wallet, u"wallet"_s, u"充值卡"_s, 0.0);
    f.bankCard = ReadNumberBox(texts.bankCard, u"bankCard"_s, u"银联卡"_s, 0.0);
    f.tendered = ReadNumberBox(texts.tendered, u"tendered"_s, u"实收"_s, 0.0);
    f.roundOff = ReadNumberBox(texts.roundOff, u"roundOff"_s, u"手动抹零金额"_s, 0.0);
    return f;
}

QString SettledDiscountText(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || d == 0 || d > 100)
        return u"100"_s;
    return text;
}

QString ReceivableText(double total, double discount)
{
    return PlainNumber(DiscountedReceivable(total, discount));
}

QString ChangeText(double receivable, const CheckoutFigures &f)
{
    return Fixed(f.tendered + f.bankCard + f.wallet + f.roundOff - receivable, 2);
}

} // namespace mv
