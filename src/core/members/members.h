#pragma once

#include <optional>

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/fielderror.h"
#include "core/members/photo.h"
#include "core/reports/columns.h"

namespace mv {

class Db;

// The member editor's boxes that a refusal sends the operator back to.
enum class MemberField { Card, Level, Age, Points, Wallet, Uses, Password };

// The field names a FieldError of the member editor carries: "card", "level", "age", "points",
// "wallet", "uses", "password".
QString MemberFieldName(MemberField field);

// A refusal of the member editor's input: the message and the box to correct.
class MemberInputError : public FieldError
{
public:
    MemberInputError(MemberField field, const QString &message)
        : FieldError(MemberFieldName(field), message)
        , m_which(field)
    {}
    MemberField which() const
    {
        return m_which;
    }

private:
    MemberField m_which;
};

// The member editor's boxes as typed; texts are trimmed here.
struct MemberInput
{
    QString card;
    QString level;    // hydj
    QString discount; // djzk as shown beside the level
    QString name;
    QString sex;
    QString age; // empty: no age
    QDate birthDate;
    QString idCard;  // sfz
    QString mobile;  // sj
    QString phone;   // dh
    QString address; // address
    QString remark;  // bz
    // The consumption password and its repetition. On a change both empty keep the stored one.
    QString password;
    QString passwordAgain;
    bool stopped = false;
    // Opening balances, written when a member is added only.
    QString points; // jf
    QString wallet; // dzqb
    QString uses;   // kycs
    // The picture shown (JPEG); empty leaves the stored picture as it is.
    QByteArray photoJpeg;
};

struct Member
{
    qint64 id = 0;
    QString card;
    QString name;
    QString pym;
    QString sex;
    std::optional<qint64> age;
    QDate birthDate;
    QString idCard;
    QString mobile;
    QString phone;
    QString address;
    QString level;
    double discount = 0;
    double points = 0;         // jf
    double redeemedPoints = 0; // ydjf
    double wallet = 0;         // dzqb
    qint64 recharges = 0;      // czcs
    qint64 uses = 0;           // kycs
    qint64 usedCount = 0;      // xfcs
    bool stopped = false;
    QString remark;
    QDate filedOn; // jdrq
    bool hasPassword = false;
    StoredPhoto photo;
};

// Adds a member with the opening balances; `today` becomes its filing date. Throws
// MemberInputError for a missing card or level, a card already held by a member, numbers that do
// not read or passwords that differ; nothing is written then. Returns the new memberid.
qint64 AddMember(Db &db, const MemberInput &input, const QDate &today);
// Changes member `id`: everything but the balances; the filing date becomes `today`. The card is
// not tested for uniqueness. Throws like AddMember, or UserError when the member is gone.
void UpdateMember(Db &db, qint64 id, const MemberInput &input, const QDate &today);
// Deletes the member row; its journal and sale rows stay.
void DeleteMember(Db &db, qint64 id);

std::optional<Member> LoadMember(Db &db, qint64 id);
std::optional<Member> FindMemberByCard(Db &db, const QString &card);
// Whether a member already holds this card (the test made before an add).
bool CardInUse(Db &db, const QString &card);

// Whether a typed consumption password matches the stored one. A member without a password
// matches only an empty entry.
bool MemberPasswordMatches(const QString &stored, const QString &typed);

// The member list's columns and statements.
namespace MemberList {

const QList<ColumnSpec> &Columns();
// The search modes in list order: 按[卡号], 按[会员], 按[会员]拼音码, 按[手机], 按[身份证].
const QStringList &ModeCaptions();
// Every member.
SqlStatement All();
// A search of the strip: fuzzy ("%" + text + "%", wildcards typed are plain text) or exact.
SqlStatement Search(int mode, const QString &text, bool exact);
// The picker's first list: the text anywhere in the name, card, mobile, ID card or pinyin code.
SqlStatement PickerSearch(const QString &text);
// Members whose birthday (month and day) is today, tomorrow or the day after.
SqlStatement Birthdays(const QDate &today);

} // namespace MemberList

} // namespace mv
