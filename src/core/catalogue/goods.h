#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/data/sqltext.h"
#include "core/fielderror.h"

namespace mv {

class Db;

// One charge item (t_goods_info) as the item editor reads and writes it.
struct GoodsRecord
{
    qint64 id = 0;              // goodsid
    QString name;               // goods
    QString itemClass;          // class
    QString spec;               // spec
    QString unit;               // unit
    QString company;            // company, maker or origin
    QString color;              // color
    double price = 0;           // price, the sale price
    QString barcode;            // tm
    QString ownCode;            // zbtm, the shop's own code
    double commission = 0;      // jjtc, the salesperson's bonus
    double referenceCost = 0;   // ckjj
    double referencePrice = 0;  // cksj
    double stockCeiling = 0;    // kcsx
    double stockFloor = 0;      // kcxx
    bool noPurchase = false;    // spjr, "禁入"
    bool noSale = false;        // spjx, "禁销"
    bool negativeStock = false; // fkc, "负库存销售"
    QString shelf;              // gtbh, "货架编号"
    bool pointsEnabled = false; // dpjfqy, "启用积分"
    qint64 points = 0;          // dpjf
    QString remark;             // bz
    bool stopped = false;       // ty
};

// The item with this id, or nothing. Throws DbError.
std::optional<GoodsRecord> LoadGoods(Db &db, qint64 goodsid);

// What the item editor saves. `photo`: the picture shown in the editor as JPEG bytes, stored with
// flag "0" in the same transaction; nothing leaves the stored picture as it is. (The photo
// helpers of members/photo.h read and clear it.)
struct GoodsSave
{
    enum class Kind { Add, Change, Copy };
    Kind kind = Kind::Add;
    GoodsRecord record;     // text fields are trimmed here; id is used by Change only
    double memberPrice = 0; // Copy: the "会员价" price row
    std::optional<QByteArray> photo;
};

// The item editor's number boxes as typed; an empty box counts as 0.
struct GoodsNumberTexts
{
    QString price;
    QString jjtc;
    QString memberPrice;
    QString ckjj;
    QString cksj;
    QString kcsx;
    QString kcxx;
};
// Reads them into `save` in the order of the boxes. Throws FieldError ("销售价必须是数字" ...)
// naming "price", "jjtc", "memberPrice", "ckjj", "cksj", "kcsx" or "kcxx".
void ReadGoodsNumbers(GoodsSave &save, const GoodsNumberTexts &texts);

// Saves an item in one transaction: Add and Copy draw the next item id and append the row
// (pym from the name); Change rewrites the row of record.goodsid. Copy also writes the item's
// "零售价" (sale price) and "会员价" (member price) rows of t_goods_price, with the strategy's
// jgclid when t_price_cl has it. Returns the item's id. Throws FieldError ("goods" or "class") for
// an empty name or category (the texts differ for Copy), DbError otherwise (also for an unknown
// item).
qint64 SaveGoods(Db &db, const GoodsSave &save);

// Removes the item's row and nothing else. Throws DbError.
void DeleteGoods(Db &db, qint64 goodsid);

// The item's price under a strategy ("零售价", "会员价"), when it has that price row. Throws
// DbError.
std::optional<double> StrategyPrice(Db &db, qint64 goodsid, const QString &strategy);

// The item list of the catalogue.
namespace GoodsList {

// Search modes, in list order: "按[拼音码]", "按[代号]", "按[商品名称]", "按[条码]", "按[自编码]".
const QStringList &ModeCaptions();
inline constexpr int kIdMode = 1;

// All items.
SqlStatement All();
// The search strip: `mode` an index of ModeCaptions, `text` trimmed here. In the id mode an empty
// text lists every item; text that is not a whole number throws UserError.
SqlStatement Search(int mode, const QString &text, bool exact);
// The items of these categories (a node and everything below it).
SqlStatement InCategories(const QStringList &names);

// The opening list of the pickers, from the opener's search-mode position and text: 0 barcode,
// 1 pinyin code (contains), 2 name (contains), 3 own code, 4 id. For position 4 an empty text
// lists every item in the sale picker; the return picker searches for id 0 instead. Text that is
// not a whole number in position 4 finds nothing.
enum class Picker { Sale, Return };
SqlStatement PickerOpening(Picker picker, int position, const QString &text);

// The price the picker hands back for the chosen row, as the price box shows it.
struct PickedPrice
{
    double price = 0;
    QString priceText;
    QString remark; // sale: the member price rule's remark
};
// A sale line takes the member price rule for `card` ("%.2f"); a return line the item's own
// `price` (plain number) and refuses a stopped item with UserError "商品:<name>已停用".
// Throws DbError.
PickedPrice PickedItemPrice(
    Db &db, Picker picker, const QString &card, const QString &name, double price, bool stopped);

} // namespace GoodsList

// The stock line under the catalogue grid for one item: the stock summary's total and unit, or
// that the item has no stock row. `name` is the catalogue row's name. Throws DbError.
QString StockLabelText(Db &db, qint64 goodsid, const QString &name);

} // namespace mv
