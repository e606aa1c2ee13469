#pragma once

#include <optional>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/data/sqltext.h"

namespace mv {

class Clock;
class Db;
struct Session;

// The operator who may not be edited or deleted, and who opens the rights editor without the
// right to. Recognised by name, here only.
inline const QString kAdministratorName = QStringLiteral("系统管理员");
inline bool IsAdministratorName(const QString &name)
{
    return name == kAdministratorName;
}

// ---- Users -------------------------------------------------------------------------------

// A user as the editor gathers it. Texts are stored trimmed.
struct UserInput
{
    QString name;
    QString department; // bm, a department name
    QString number;     // userbh, the login number; several users may share one
    QString sex;
    QString idCard;
    int age = 0;
    QDate birthDate; // a null date is stored as null
    QDate startDate;
    QString position;
    double wage = 0;
    double allowance = 0;
    QString remark;
};

struct UserRecord
{
    qint64 userId = 0;
    UserInput fields;
};

// The refusals of the user editor, in the order they are checked.
inline const QString kUserNameMissing = QStringLiteral("请输入员工姓名");
inline const QString kUserDepartmentMissing = QStringLiteral("请输入员工部门");
inline const QString kUserNumberMissing = QStringLiteral("请输入员工编号");
// "\"<name>\"已经存在,请重新输入"
QString DuplicateUserText(const QString &name);

// The user editor's numeric boxes as typed.
struct UserNumberTexts
{
    QString age;       // whole years 0..150, empty meaning 0
    QString wage;      // not below zero, empty meaning 0
    QString allowance; // not below zero, empty meaning 0
};
// Checks the editor's input in the order of its boxes and reads the numbers into `input`. Throws
// FieldError naming the field: "name", "department", "number", "age", "wage", "allowance".
UserInput CheckUserInput(UserInput input, const UserNumberTexts &numbers);

// Every change of a user, his password or his rights appends its entry to the money journal
// (operator and time from `session` and `clock`) in the change's own transaction.

// Adds a user with the next user id and the default password (hashed). Throws FieldError when
// the name, department or number is empty, UserError when a user of that name exists; DbError.
qint64 AddUser(Db &db, const Session &session, const Clock &clock, const UserInput &input);
// Changes everything but the id and the password. Several users may end up with one name: the
// duplicate test is for new users only. Throws FieldError for the empty fields; DbError.
void UpdateUser(
    Db &db, const Session &session, const Clock &clock, qint64 userId, const UserInput &input);
// Throws DbError.
std::optional<UserRecord> LoadUser(Db &db, qint64 userId);

inline const QString kAdministratorNotDeleted = QStringLiteral("【系统管理员】不能进行删除操作");
inline const QString kAdministratorNotEdited = QStringLiteral("【系统管理员】不能进行修改操作");
// "【<name>】是当前登录的操作员,不能删除"
QString LoggedInUserText(const QString &name);

// Deletes the user with his contacts and rights, all or nothing. The administrator and the
// operator who is logged in (`session`) are refused with UserError. Throws DbError.
void DeleteUser(Db &db, const Session &session, const Clock &clock, qint64 userId);

// ---- Contacts ----------------------------------------------------------------------------

struct ContactInput
{
    QString officePhone; // bgdh
    QString mobile;      // yddh
    QString fax;         // czdh
    QString homePhone;   // zzdh
    QString email;
    QString school;    // byyx
    QString education; // xl
    QString remark;
};

struct ContactRecord
{
    qint64 id = 0;
    qint64 userId = 0;
    QString name; // the user's name when the contact was added
    ContactInput fields;
};

// The education list of the contact editor.
const QStringList &EducationLevels();

// Adds a contact row for the user, with a copy of his name. Throws UserError when the user does
// not exist; DbError.
qint64 AddContact(Db &db, qint64 userId, const ContactInput &input);
// Changes the contact columns (not the owner or the name). Throws DbError.
void UpdateContact(Db &db, qint64 contactId, const ContactInput &input);
void DeleteContact(Db &db, qint64 contactId);
std::optional<ContactRecord> LoadContact(Db &db, qint64 contactId);

// ---- Rights ------------------------------------------------------------------------------

inline const QString kAllRights = QStringLiteral("全部权限");

struct RightGroup
{
    QString name;
    QStringList rights;
};
// The rights that can be granted, by group, in the order the editor shows them.
const QList<RightGroup> &RightGroups();

// The right names stored for a user, trimmed, in table order. Throws DbError.
QStringList LoadRights(Db &db, qint64 userId);

// Replaces the user's rights by the granted rights (names of RightGroups(); others are
// ignored), storing also every group with a granted right and the root when anything is
// granted. All or nothing: on failure the previous rights stay and DbError is thrown.
void SaveRights(
    Db &db, const Session &session, const Clock &clock, qint64 userId, const QStringList &granted);

// The users the rights editor lists (everyone but "sys"), by id.
struct UserEntry
{
    qint64 userId = 0;
    QString name;
};
QList<UserEntry> RightsEditorUsers(Db &db);

// ---- Password ----------------------------------------------------------------------------

inline const QString kWrongOldPassword = QStringLiteral("原密码输入错误，请重新输入！");
inline const QString kPasswordsDiffer = QStringLiteral("两次密码输入不一致，请重新输入！");

// Checks the old password against the stored hash and the two new ones against each other (all
// trimmed), then stores the hash of the new one. An empty new password is allowed. Throws
// UserError with kWrongOldPassword or kPasswordsDiffer; DbError.
void ChangePassword(Db &db,
                    const Session &session,
                    const Clock &clock,
                    qint64 userId,
                    const QString &oldPassword,
                    const QString &newPassword,
                    const QString &repeated);

// ---- Users window statements ---------------------------------------------------------------

enum class UserLookup { Pinyin, Id, Name };
// "按[拼音码]", "按[代号]", "按[姓名]", in UserLookup order.
const QStringList &UserLookupCaptions();

namespace UserList {
SqlStatement All();
// The users of these departments (a department and everything below it).
SqlStatement InDepartments(const QStringList &departments);
// The search of the users window. Contains search: the text anywhere (pinyin and name), the id
// itself (an empty text lists everyone). Exact search: the whole text; an empty id finds no
// one. Throws UserError when the id mode gets anything but a whole number.
SqlStatement Search(UserLookup lookup, const QString &text, bool exact);
} // namespace UserList

namespace ContactList {
SqlStatement Of(qint64 userId);
SqlStatement All();
} // namespace ContactList

} // namespace mv
