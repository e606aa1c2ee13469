#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "core/catalogue/goods.h"
#include "core/members/photo.h"

namespace mv {

class Clock;
class Db;
struct Session;

// The two working slips whose lines the line editor changes: the open sale (t_sale) and the
// open retail return (t_sale_ls_th).
enum class SlipKind { Sale, Return };

// One line of a working slip.
struct SlipLine
{
    qint64 id = 0;
    qint64 goodsid = 0;
    QString goods;
    QString spec;
    QString unit;
    QString company;
    QString color;
    QString store;
    QString cxyname; // sales guide
    QString bz;
    double price = 0;
    double total = 0;
    double amount = 0;
    double dpzk = 100; // line discount in percent; sale lines only
};

// The line with this id, or nothing. Throws DbError.
std::optional<SlipLine> LoadSlipLine(Db &db, SlipKind kind, qint64 lineId);

// Everything the line editor shows for one line, read at once.
struct SlipLineView
{
    SlipLine line;
    // The item as it is now; nothing when it is gone (the line keeps its own texts then).
    std::optional<GoodsRecord> item;
    std::optional<double> memberPrice; // the item's "会员价" strategy price
    std::optional<double> retailPrice; // the item's "零售价" strategy price
    StoredPhoto photo;                 // the item's picture
};
// The view of the line with this id, or nothing when the line is gone. Throws DbError.
std::optional<SlipLineView> LoadSlipLineView(Db &db, SlipKind kind, qint64 lineId);

// What the line editor writes back: the item's texts as shown, the guide, unit price and
// quantity, and on a sale line the discount.
struct SlipLineEdit
{
    QString goods;
    QString spec;
    QString unit;
    QString company;
    QString cxyname;
    double price = 0;
    double total = 0;
    double dpzk = 100;
};

// The line editor's number boxes as typed (none may be empty).
struct SlipLineTexts
{
    QString discount; // dpzk, read on a sale line only
    QString price;
    QString quantity;
};
// Reads them into `edit` in the order of the boxes. Throws FieldError ("折扣必须是数字" ...)
// naming "discount", "price" or "quantity".
void ReadSlipLineNumbers(SlipLineEdit &edit, SlipKind kind, const SlipLineTexts &texts);

// Writes the line in one transaction: price and quantity with six decimals, amount = price x
// quantity (six decimals); dpzk only on a sale line. Throws DbError, also when the line is gone.
// A changed price or quantity writes the money journal's entry (the line before and after, and
// the amount it took off) in the same transaction.
void SaveSlipLine(Db &db,
                  const Session &session,
                  const Clock &clock,
                  SlipKind kind,
                  qint64 lineId,
                  const SlipLineEdit &edit);

// The names a line's sales guide is chosen from: every user's name, in table order.
QStringList GuideNames(Db &db);

// The linkage of a sale line's discount and unit price, as texts for the two boxes.
// The unit price for a discount: itemPrice x discount / 100, "%.2f".
QString PriceForDiscount(double itemPrice, double discount);
// The discount for a unit price: price / itemPrice x 100, "%.0f"; "100" when the item is free.
QString DiscountForPrice(double itemPrice, double price);

} // namespace mv
