#pragma once

#include <optional>

#include <QString>

namespace mv {

// What a picker window hands back to its opener. Pickers return a value; the opener decides what
// to do with it, so a picker never writes into someone else's widgets.

// The users window in picker mode 8: the user chosen by double click, Enter or "员工选择".
struct PickedUser
{
    qint64 userId = 0;
    QString userNumber; // userbh
    QString name;
};

// The opening modes of the pickers as the windows of other areas open them; each picker
// window's own Mode enum has the same values.
enum class GoodsPick : int {
    ForReturn = 8,
    ForSale = 14,
};
enum class MemberPick : int {
    ForSale = 2,
    ForReturn = 3,
};
enum class GuidePick : int {
    ForSale = 9,
    ForReturn = 10,
};
enum class CategoryPick : int {
    Departments = 1,
    CustomerClasses = 3,
    DepartmentsOfUsers = 4,
    ItemClasses = 5,
};
// Which money editor opens a customer or account picker (both pickers' Mode enums take these
// values as their picker modes).
enum class ChooserFor : int {
    Borrowing = 10,
    Lending = 11,
    OtherIncome = 12,
    OtherExpense = 13,
    BankMovement = 14,
};
// The user list opened by a money editor as a plain chooser of a handler.
enum class HandlerChooser : int {
    MoneyEditor = 8,
};

class UserPicker
{
public:
    virtual ~UserPicker() = default;
    // The chosen user once the picker was accepted; empty when nothing was chosen.
    virtual std::optional<PickedUser> pickedUser() const = 0;
};

// The category tree window (Tt_flwh): the node chosen by "选择", a double click or a key in the
// tree. Empty when the window was closed without a node selected.
class CategoryPicker
{
public:
    virtual ~CategoryPicker() = default;
    virtual std::optional<QString> pickedCategory() const = 0;
};

// What the charge-item catalogue needs from the window that opens it as a picker: the position
// of the opener's search-mode list (0 barcode, 1 pinyin code, 2 name, 3 own code, 4 id), its
// text, and the member card entered there (the sale picker prices by it).
struct GoodsLookup
{
    int position = 4;
    QString text;
    QString card;
};

// The item chosen in the catalogue (mode 14 sale, mode 8 return) by "商品选择", a double click
// or Enter in the grid.
struct PickedGoods
{
    qint64 goodsid = 0;
    QString name;
    double price = 0;  // sale: the member price rule for the card; return: the item's price
    QString priceText; // as the price box shows it: sale "%.2f", return the plain number
    QString remark;    // sale: the member price rule's remark
};

class GoodsPicker
{
public:
    virtual ~GoodsPicker() = default;
    virtual std::optional<PickedGoods> pickedGoods() const = 0;
};

// The member list in picker modes 2 (sale window) and 3 (return window): the member chosen by
// "会员选择", double click or a key in the grid. A stopped card is refused by the picker, so a
// picked member is never stopped. The opener gives its member-name text before exec():
//     auto w = ctx.windows().create(u"Tt_member"_s, ctx, 2, this);
//     auto *picker = dynamic_cast<MemberPicker *>(w.get());
//     picker->setSearchText(memberBox->text());
//     if (w->exec() == QDialog::Accepted) use(*picker->pickedMember());
// The opener shows the numbers as plain number texts (PlainNumber).
struct PickedMember
{
    qint64 memberId = 0;
    QString card;
    QString name;        // member
    QString level;       // hydj
    double points = 0;   // jf
    double discount = 0; // djzk
    double wallet = 0;   // dzqb
    qint64 uses = 0;     // kycs
};

class MemberPicker
{
public:
    virtual ~MemberPicker() = default;
    // The opener's member-name text; the first list holds the members it matches.
    virtual void setSearchText(const QString &text) = 0;
    virtual std::optional<PickedMember> pickedMember() const = 0;
};

// The level list in mode 2, the member editor's level picker.
struct PickedLevel
{
    QString name;     // hydj
    int discount = 0; // djzk
};

class LevelPicker
{
public:
    virtual ~LevelPicker() = default;
    virtual std::optional<PickedLevel> pickedLevel() const = 0;
};

// The account list in chooser modes 10 to 14: the account chosen by "账户选择", a double click or
// Enter in the grid (its yhname).
class AccountPicker
{
public:
    virtual ~AccountPicker() = default;
    virtual std::optional<QString> pickedAccount() const = 0;
};

// The customer list in picker modes 10 to 13: the customer chosen by "客户选择", a double click
// or Enter in the grid (its companyinfo).
class CustomerPicker
{
public:
    virtual ~CustomerPicker() = default;
    virtual std::optional<QString> pickedCustomer() const = 0;
};

// A window that works on the member of its opener's card box: the gift redemption Tt_member_zp
// in mode 2, opened by the sale window's "会员赠品". The opener gives the card before exec():
//     auto w = ctx.windows().create(u"Tt_member_zp"_s, ctx, 2, this);
//     dynamic_cast<MemberCardTaker *>(w.get())->setMemberCard(cardBox->text());
//     w->exec();
class MemberCardTaker
{
public:
    virtual ~MemberCardTaker() = default;
    virtual void setMemberCard(const QString &card) = 0;
};

} // namespace mv
