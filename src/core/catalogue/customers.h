#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/data/sqltext.h"
#include "core/reports/columns.h"

namespace mv {

class Db;

// Customers ("往来单位", t_company_info) and their contact records (t_company_fz).
namespace Customers {

const QList<ColumnSpec> &Columns();
const QList<ColumnSpec> &ContactColumns();

// Search modes in list order: "按[拼音码]", "按[代号]" (whole numbers only), "按[单位名称]",
// "按[省份]", "按[开户银行]".
const QStringList &ModeCaptions();
inline constexpr int kIdMode = 1;

SqlStatement All();
SqlStatement InClasses(const QStringList &classes); // a class and everything below it
// Throws UserError when the code mode gets text that is not a whole number.
SqlStatement Search(int mode, const QString &text, bool exact);
SqlStatement ContactsOf(qint64 companyId);
SqlStatement AllContacts();

// The "客户联系信息" report of the customers listed in `customers` (the list as shown, with its
// `companyid` and `companyinfo` columns): one group per customer, in the list's order, with one
// line per contact record; a customer without contacts gets one line with empty phone columns.
TableData ContactReport(Db &db, const TableData &customers);

// The customer editor's boxes.
struct Input
{
    QString name;     // 单位名称
    QString category; // 类别
    QString address, province, holder, bank, taxNo, accountNo, remark;
};
inline const QString NameField = QStringLiteral("name");
inline const QString CategoryField = QStringLiteral("category");

// The customer `id` as its editor shows it; nullopt when there is none.
std::optional<Input> Find(Db &db, qint64 id);

// Adds a customer with the next customer code and returns the code. With `refuseDuplicate` a
// name already in use is refused ('"name"已经存在,请重新输入'); copying a customer adds without
// the test. Throws FieldError ("请输入单位名称", "请输入客户类别").
qint64 Add(Db &db, const Input &input, bool refuseDuplicate);
// Changes the customer `id`; a new name is copied onto its receivable and payable settlement
// rows in the same transaction. Its contacts keep the name they were filed under.
void Update(Db &db, qint64 id, const Input &input);
// Deletes the customer with its contacts, in one transaction.
void Delete(Db &db, qint64 id);

struct ContactInput
{
    QString office, mobile, fax, home, email, department, position, remark;
};
// A contact record as its editor shows it: the customer's name it was filed under, and its boxes.
struct Contact
{
    QString company;
    ContactInput input;
};
// The contact record `id`, or nothing when it is gone.
std::optional<Contact> LoadContact(Db &db, qint64 id);
// Adds a contact of customer `companyId` filed under its name `company`.
qint64 AddContact(Db &db, qint64 companyId, const QString &company, const ContactInput &input);
void UpdateContact(Db &db, qint64 id, const ContactInput &input);
void DeleteContact(Db &db, qint64 id);

} // namespace Customers

} // namespace mv
