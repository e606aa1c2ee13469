#pragma once

#include <QString>

namespace mv {

class Db;

// "无码销售": selling an item by its name. The boxes as typed: an empty price counts as 0, an
// empty or 0 quantity as 1; the remark goes on the line.
struct NoCodeInput
{
    QString name;
    QString quantity;
    QString price;
    QString remark;
};

struct NoCodeResult
{
    bool itemCreated = false; // the name was new: the item was entered, no line added yet
    qint64 goodsid = 0;
    qint64 lineId = 0; // the line added (0 when the item was only created)
    QString priceText; // the price as the display shows it
};

// A name that matches no item enters it (next item id, its pinyin initials, the price under
// "零售价" and "会员价") and adds no line; the dialog stays open and a second confirm sells it.
// A known name adds the sale line at the typed price and quantity. Refusals are FieldError on
// "name" (empty), "quantity" or "price" (not numbers); nothing is written then. Each outcome is
// one transaction. Throws DbError.
NoCodeResult NoCodeSale(Db &db, const NoCodeInput &input);

} // namespace mv
