#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "core/catalogue/slipline.h"
#include "core/data/sqltext.h"

namespace mv {

class Clock;
class Db;
struct Session;

// The open sale slip (t_sale) and the open return slip (t_sale_ls_th) as the windows around them
// change it: lines added, deleted, turned into gifts, the whole slip voided, and its totals.
// Every till on a shared database has its own slips: all of these work on the lines of the
// connection's till (Db::till()) and leave the other tills' lines alone.

// The sale window's lookup modes in list order; the caption is what [SALE] CHAXUN remembers.
enum class SaleLookup { Barcode = 0, Pinyin = 1, Name = 2, OwnCode = 3, Id = 4 };
const QStringList &SaleLookupCaptions();
// The mode a remembered caption names; the barcode mode for an empty or unknown caption.
SaleLookup SaleLookupFromCaption(const QString &caption);

// Whether the scanner mode is on (t_jbsz.TIAOMAQIANG): a barcode found in the barcode mode is
// added at once with quantity 1. Throws DbError.
bool ScannerModeOn(Db &db);

// The entry line of the sale window as typed.
struct SaleEntryTexts
{
    QString quantity; // empty or "0" counts as 1
    QString price;    // empty counts as 0
};
struct SaleEntry
{
    double quantity = 1;
    double price = 0;
};
// Reads the entry line. Text that is not a number is refused with FieldError naming "quantity"
// ("数量必须是数字") or "price" ("单价必须是数字"); nothing is written then.
SaleEntry ReadSaleEntry(const SaleEntryTexts &texts);

// A line to add to the sale slip from an item id.
struct NewSaleLine
{
    qint64 goodsid = 0;
    double quantity = 1;
    double price = 0;
    QString guide;  // cxyname: the window's 导购员
    QString remark; // bz; nothing: the item's own remark
    bool useItemRemark = true;
};
// Appends the line: item texts copied, price and quantity with six decimals, amount = price x
// quantity (six decimals), bqj the item's price, dpzk 100. Throws UserError
// "请检查商品信息后重新录入！" when the item is gone, DbError otherwise. Returns the line.
SlipLine AddSaleLine(Db &db, const NewSaleLine &line);
// The same for either working slip; a return line keeps no list price and no line discount.
SlipLine AddSlipLine(Db &db, SlipKind kind, const NewSaleLine &line);

// The scanner path: the first item with barcode `barcode` (trimmed), priced by the member price
// rule for `card`, added with quantity 1, the rule's remark and no guide. Nothing is added (and
// nothing returned) for an empty or unknown barcode. Throws DbError.
std::optional<SlipLine> ScanIntoSale(Db &db, const QString &barcode, const QString &card);

// Deletes one line; false when it was gone already. Throws DbError.
// These three write the money journal's entry (the lines and amounts that went, or the line
// before it became a gift) in their own transaction, under the operator of `session`.
bool DeleteSlipLine(
    Db &db, const Session &session, const Clock &clock, SlipKind kind, qint64 lineId);
// Empties the slip. Throws DbError.
void VoidSlip(Db &db, const Session &session, const Clock &clock, SlipKind kind);
// The sale line becomes a gift: price, amount and dpzk 0, remark "赠品". False when the line
// was gone. Throws DbError.
bool MakeGift(Db &db, const Session &session, const Clock &clock, qint64 lineId);

// The slip's footer sums: 共计 (amounts) and 品规 (quantities), and how many lines it has.
struct SlipTotals
{
    double amount = 0;
    double quantity = 0;
    int lines = 0;
};
SlipTotals SlipSums(Db &db, SlipKind kind);

// Every line of the sale slip in the order added, for the slip grid.
SqlStatement SaleSlipLines(const Db &db);
// Every line of the return slip in the order added, for its grid.
SqlStatement ReturnSlipLines(const Db &db);

// Lines of the working and held slips that belong to no till (kept from before tills had an
// identity) become this till's: at login, so that the one till of a shop finds its slips after
// the upgrade. Nothing happens for a connection without a till. Throws DbError.
void TakeOverUnownedSlips(Db &db);

// The member fields of the sale window.
struct SlipMember
{
    QString name;  // member
    QString level; // hydj
    QString card;
    double points = 0;   // jf
    double discount = 0; // djzk
    double wallet = 0;   // dzqb
    qint64 uses = 0;     // kycs
};
// The first member with exactly this name (the member-name box's own lookup); nothing for an
// empty name. Throws DbError.
std::optional<SlipMember> MemberByName(Db &db, const QString &name);
// The member holding this card (trimmed); nothing for an empty or unknown card. Throws DbError.
std::optional<SlipMember> MemberByCard(Db &db, const QString &card);

// The sale window's checks before it opens the settlement by points or by use counts, for the
// slip worth `total` and the card on it. Throw UserError with the refusal; the caller puts the
// focus on the member box.
void CheckPointsSettlement(Db &db, const QString &card, double total);
void CheckUseCountSettlement(Db &db, const QString &card);

// How many held lines of this till wait in t_sale_gdqd, and the notice the sale window shows for
// them (empty when there are none). Throws DbError.
int HeldLineCount(Db &db);
QString HeldSlipNotice(int heldLines);

} // namespace mv
