/*
 * Applies the full-amount promotion to the current till's sale slip in one transaction: it reads
 * the two boxes, selects the lines whose amount reaches the threshold, and rewrites each one's
 * price, amount, discount and remark before committing.
 */
#include "core/pos/promotion.h"

#include <cmath>

#include "core/data/db.h"
#include "core/fielderror.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// A promotion box as the dialog leaves it: an empty or zero value becomes "1".
QString PromotionBox(const QString &text, const QString &field, const QString &label)
{
    const QString typed = text.trimmed();
    // A box that is not a number throws from ReadNumberBox; an empty box reads as 0 and, like a
    // typed 0, is replaced by "1".
    return ReadNumberBox(typed, field, label, 0.0) == 0 ? u"1"_s : typed;
}

} // namespace

std::pair<double, double> ReadPromotion(const PromotionInput &input)
{
    const double x = PromotionBox(input.threshold, u"threshold"_s, u"满额"_s).toDouble();
    const double y = PromotionBox(input.reduction, u"reduction"_s, u"折让金额"_s).toDouble();
    // A 0 has already become 1 above, so only a negative threshold is refused here.
    if (x < 0)
        throw FieldError(u"threshold"_s, u"满额必须大于0"_s);
    return {x, y};
}

int ApplyPromotion(Db &db, const PromotionInput &input)
{
    const auto [x, y] = ReadPromotion(input);
    // The remark repeats each box's trimmed text as typed, not the parsed number; ReadPromotion
    // has already read both boxes.
    const QString remark = u"惠:满"_s + PromotionBox(input.threshold, {}, {}) + u"元折"_s
                           + PromotionBox(input.reduction, {}, {}) + u"元"_s;

    Transaction t(db);
    struct Line
    {
        qint64 id;
        double amount, quantity, listPrice;
        bool listed;
    };
    QList<Line> lines;
    Query q(db,
            u"select s.id, s.amount, s.total, g.price as listprice, g.goodsid as found "
            "from t_sale s left join t_goods_info g on g.goodsid = s.goodsid "
            "where s.till = :t and s.amount >= :x order by s.id"_s);
    q.bind(u"x"_s, x).bind(u"t"_s, db.till()).exec();
    // All matching lines are read before any update runs.
    while (q.next())
        lines.append({q.integer(u"id"_s),
                      q.real(u"amount"_s),
                      q.real(u"total"_s),
                      q.real(u"listprice"_s),
                      !q.value(u"found"_s).isNull()});

    Query update(db,
                 u"update t_sale set price = :p, amount = :a, dpzk = :d, bz = :bz "
                 "where id = :id"_s);
    for (const Line &line : lines) {
        // Example: threshold 100, reduction 10, amount 250, quantity 2: n = 2, new amount 230,
        // price 115.00; a list price of 120 gives 95.83%, stored as 96.
        const double n = std::trunc(line.amount / x);
        const double newAmount = line.amount - y * n;
        const double price =
            Fixed(line.quantity == 0 ? 0 : newAmount / line.quantity, 2).toDouble();
        int discount = 100;
        if (line.listed && line.listPrice != 0) {
            const double d = Fixed(price / line.listPrice * 100, 0).toDouble();
            discount = d > 100 ? 100 : int(d);
        }
        update.bind(u"p"_s, price)
            .bind(u"a"_s, Round6(newAmount))
            .bind(u"d"_s, discount)
            .bind(u"bz"_s, remark)
            .bind(u"id"_s, line.id)
            .exec();
    }
    t.commit();
    return int(lines.size());
}

} // namespace mv
