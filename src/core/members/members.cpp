/*
 * Handles members in t_member: checking the editor's input, insert, update and delete,
 * single-member lookups, and the statements for the member list. Input first passes through
 * Checked, which reads and validates the boxes and throws MemberInputError tagged with the field
 * to highlight. BindCommon then binds the columns shared by insert and update, and each caller
 * adds its own columns. Read turns a full row into a Member for LoadMember and FindMemberByCard.
 * The MemberList functions only build statements over kListColumns.
 */
#include "core/members/members.h"

#include "core/admin/password.h"
#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/data/ids.h"
#include "core/data/sqltext.h"
#include "core/members/birthdays.h"
#include "core/text/numbers.h"
#include "core/text/pinyin.h"

using namespace Qt::StringLiterals;

namespace mv {

// The final return catches a MemberField value outside the listed enumerators and maps it to
// "card".
QString MemberFieldName(MemberField field)
{
    switch (field) {
    case MemberField::Card:
        return u"card"_s;
    case MemberField::Level:
        return u"level"_s;
    case MemberField::Age:
        return u"age"_s;
    case MemberField::Points:
        return u"points"_s;
    case MemberField::Wallet:
        return u"wallet"_s;
    case MemberField::Uses:
        return u"uses"_s;
    case MemberField::Password:
        return u"password"_s;
    }
    return u"card"_s;
}

namespace {

// The list never carries the picture or the password hashes.
const QString kListColumns =
    u"memberid, card, member, pym, sex, age, csrq, sfz, sj, dh, address, hydj, djzk, jf, ydjf, "
    "dzqb, czcs, kycs, xfcs, jdrq, ty, bz"_s;

// The member columns written by both add and change.
struct Values
{
    QString card;
    QString level;
    double discount = 0;
    QString name;
    // Left as an empty QVariant when the age box is blank, so the statement gets no number there.
    QVariant age;
    QVariant birthDate;
    // When true, the statement writes xfmm and cfmm; passwordHash stays empty unless a password
    // was typed.
    bool newPassword = false;
    QString passwordHash;
    double points = 0;
    double wallet = 0;
    qint64 uses = 0;
};

// Empty text gives 0. Negative values are accepted. Text that does not parse, or that parses to an
// infinite or NaN value, throws with the given field and message.
double ReadNumber(const QString &text, MemberField field, const QString &message)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !qIsFinite(v))
        throw MemberInputError(field, message);
    return v;
}

// Empty text gives 0. Text that is not a whole number, such as "3.5", or that is negative, throws.
qint64 ReadWhole(const QString &text, MemberField field, const QString &message)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok || v < 0)
        throw MemberInputError(field, message);
    return v;
}

Values Checked(const MemberInput &in, bool adding)
{
    Values v;
    v.card = in.card.trimmed();
    if (v.card.isEmpty())
        throw MemberInputError(MemberField::Card, u"请选择输入会员卡号"_s);
    v.level = in.level.trimmed();
    if (v.level.isEmpty())
        throw MemberInputError(MemberField::Level, u"请选择输入会员等级名称"_s);
    // A discount that does not read is reported on the Level field, the box it is shown with.
    v.discount = ReadNumber(in.discount, MemberField::Level, u"等级折扣必须是数字"_s);
    v.name = in.name.trimmed();
    // The emptiness test is repeated here because ReadWhole would turn an empty box into 0, not
    // into a missing age.
    if (!in.age.trimmed().isEmpty())
        v.age = ReadWhole(in.age, MemberField::Age, u"年龄只能输入整数，请重新输入"_s);
    v.birthDate = in.birthDate.isValid() ? QVariant(DateText(in.birthDate)) : QVariant();

    const QString password = in.password.trimmed();
    // The two boxes are compared before anything else about the password, so "abc" against an
    // empty second box is refused.
    if (password != in.passwordAgain.trimmed())
        throw MemberInputError(MemberField::Password, u"两次输入的消费密码不一致，请重新输入"_s);
    // On a change, empty boxes keep the stored password; on an add they mean "no password".
    v.newPassword = adding || !password.isEmpty();
    // On an add with both boxes empty, newPassword is true and the hash is empty. The row then
    // stores no password: Read reports hasPassword false, and MemberPasswordMatches accepts only
    // empty input.
    if (!password.isEmpty())
        v.passwordHash = HashPassword(password);

    // Points, wallet and uses are read only when adding. On a change they stay 0 and UpdateMember
    // never writes jf, dzqb or kycs.
    if (adding) {
        v.points = RoundPoints(
            ReadNumber(in.points, MemberField::Points, u"可用积分必须是数字，请重新输入"_s));
        v.wallet = Round6(
            ReadNumber(in.wallet, MemberField::Wallet, u"电子钱包金额必须是数字，请重新输入"_s));
        v.uses = ReadWhole(in.uses, MemberField::Uses, u"可消费次数只能输入整数，请重新输入"_s);
    }
    return v;
}

// pym is always derived from the name, so renaming a member also refreshes the initials. jdrq is
// bound to `today` on every add and on every change.
void BindCommon(Query &q, const MemberInput &in, const Values &v, const QDate &today)
{
    q.bind(u"card"_s, v.card)
        .bind(u"hydj"_s, v.level)
        .bind(u"djzk"_s, v.discount)
        .bind(u"member"_s, v.name)
        .bind(u"pym"_s, PinyinInitials(v.name))
        .bind(u"sex"_s, in.sex.trimmed())
        .bind(u"age"_s, v.age)
        .bind(u"csrq"_s, v.birthDate)
        .bind(u"sfz"_s, in.idCard.trimmed())
        .bind(u"sj"_s, in.mobile.trimmed())
        .bind(u"dh"_s, in.phone.trimmed())
        .bind(u"address"_s, in.address.trimmed())
        .bind(u"bz"_s, in.remark.trimmed())
        .bind(u"ty"_s, in.stopped)
        .bind(u"jdrq"_s, DateText(today));
}

// age is set only when the column is not null. hasPassword depends only on whether xfmm holds
// text. The photo is built from jpg together with jpgbs.
Member Read(const Query &q)
{
    Member m;
    m.id = q.integer(u"memberid"_s);
    m.card = q.text(u"card"_s);
    m.name = q.text(u"member"_s);
    m.pym = q.text(u"pym"_s);
    m.sex = q.text(u"sex"_s);
    if (!q.isNull(u"age"_s))
        m.age = q.integer(u"age"_s);
    m.birthDate = q.date(u"csrq"_s);
    m.idCard = q.text(u"sfz"_s);
    m.mobile = q.text(u"sj"_s);
    m.phone = q.text(u"dh"_s);
    m.address = q.text(u"address"_s);
    m.level = q.text(u"hydj"_s);
    m.discount = q.real(u"djzk"_s);
    m.points = q.real(u"jf"_s);
    m.redeemedPoints = q.real(u"ydjf"_s);
    m.wallet = q.real(u"dzqb"_s);
    m.recharges = q.integer(u"czcs"_s);
    m.uses = q.integer(u"kycs"_s);
    m.usedCount = q.integer(u"xfcs"_s);
    m.stopped = q.boolean(u"ty"_s);
    m.remark = q.text(u"bz"_s);
    m.filedOn = q.date(u"jdrq"_s);
    m.hasPassword = !q.text(u"xfmm"_s).isEmpty();
    m.photo = PhotoFromColumns(q.value(u"jpg"_s), q.value(u"jpgbs"_s));
    return m;
}

// The text is escaped and then wrapped in %, matching the "escape '\\'" clauses of the list
// statements.
QString Like(const QString &text)
{
    return u'%' + LikeEscaped(text) + u'%';
}

} // namespace

qint64 AddMember(Db &db, const MemberInput &input, const QDate &today)
{
    const Values v = Checked(input, true);
    // An empty photo is allowed. A non-empty one must pass LooksLikeJpeg before any transaction
    // opens.
    if (!input.photoJpeg.isEmpty() && !LooksLikeJpeg(input.photoJpeg))
        throw UserError(u"图片不是JPEG格式，不能保存"_s);
    Transaction tx(db);
    // The card is checked against t_member_id inside the same transaction as the insert, before
    // NextId is called.
    if (CardInUse(db, v.card))
        throw MemberInputError(MemberField::Card, u"系统中存在相同的卡号，请重新输入新卡号"_s);
    const qint64 id = NextId(db, IdKind::Member);
    Query q(db,
            u"insert into t_member (memberid, card, hydj, djzk, member, pym, sex, age, csrq, sfz, "
            "sj, dh, address, bz, xfmm, cfmm, ty, jdrq, jf, dzqb, kycs, jpg, jpgbs) values (:id, "
            ":card, :hydj, :djzk, :member, :pym, :sex, :age, :csrq, :sfz, :sj, :dh, :address, "
            ":bz, :xfmm, :cfmm, :ty, :jdrq, :jf, :dzqb, :kycs, :jpg, :jpgbs)"_s);
    q.bind(u"id"_s, id);
    BindCommon(q, input, v, today);
    const bool photo = !input.photoJpeg.isEmpty();
    // xfmm and cfmm get the same hash. Without a photo, jpg gets a null QByteArray and jpgbs an
    // empty string; with one, jpgbs is "0".
    q.bind(u"xfmm"_s, v.passwordHash)
        .bind(u"cfmm"_s, v.passwordHash)
        .bind(u"jf"_s, v.points)
        .bind(u"dzqb"_s, v.wallet)
        .bind(u"kycs"_s, v.uses)
        .bind(u"jpg"_s,
              photo ? QVariant(input.photoJpeg) : QVariant(QMetaType(QMetaType::QByteArray)))
        .bind(u"jpgbs"_s, photo ? u"0"_s : QString())
        .exec();
    tx.commit();
    return id;
}

void UpdateMember(Db &db, qint64 id, const MemberInput &input, const QDate &today)
{
    const Values v = Checked(input, false);
    if (!input.photoJpeg.isEmpty() && !LooksLikeJpeg(input.photoJpeg))
        throw UserError(u"图片不是JPEG格式，不能保存"_s);
    // Password and photo columns are appended only when they change. An empty photoJpeg therefore
    // leaves the stored picture as it is.
    QString sql = u"update t_member set card=:card, hydj=:hydj, djzk=:djzk, member=:member, "
                  "pym=:pym, sex=:sex, age=:age, csrq=:csrq, sfz=:sfz, sj=:sj, dh=:dh, "
                  "address=:address, bz=:bz, ty=:ty, jdrq=:jdrq"_s;
    if (v.newPassword)
        sql += u", xfmm=:xfmm, cfmm=:cfmm"_s;
    const bool photo = !input.photoJpeg.isEmpty();
    if (photo)
        sql += u", jpg=:jpg, jpgbs='0'"_s;
    sql += u" where memberid=:id"_s;

    Transaction tx(db);
    Query q(db, sql);
    BindCommon(q, input, v, today);
    if (v.newPassword)
        q.bind(u"xfmm"_s, v.passwordHash).bind(u"cfmm"_s, v.passwordHash);
    if (photo)
        q.bind(u"jpg"_s, input.photoJpeg);
    q.bind(u"id"_s, id).exec();
    // A missing member throws before the commit, so nothing is committed.
    if (q.rowsAffected() == 0)
        throw UserError(u"该会员已不存在"_s);
    tx.commit();
}

void DeleteMember(Db &db, qint64 id)
{
    Transaction tx(db);
    Query(db, u"delete from t_member where memberid=:id"_s).bind(u"id"_s, id).exec();
    tx.commit();
}

// Returns nullopt when no row has this memberid.
std::optional<Member> LoadMember(Db &db, qint64 id)
{
    Query &q = db.prepared(u"select * from t_member where memberid=:a"_s);
    q.bind(u"a"_s, id);
    if (!q.first())
        return std::nullopt;
    return Read(q);
}

std::optional<Member> FindMemberByCard(Db &db, const QString &card)
{
    // The card is trimmed. If several members share it, the lowest memberid wins.
    Query &q = db.prepared(u"select * from t_member where card=:a order by memberid limit 1"_s);
    q.bind(u"a"_s, card.trimmed());
    if (!q.first())
        return std::nullopt;
    return Read(q);
}

bool CardInUse(Db &db, const QString &card)
{
    // Looks in t_member_id, not t_member. The card is trimmed the same way AddMember trims it.
    Query q(db, u"select memberid from t_member_id where card=:a"_s);
    q.bind(u"a"_s, card.trimmed());
    return q.first();
}

bool MemberPasswordMatches(const QString &stored, const QString &typed)
{
    // With no stored password, only empty input matches; otherwise VerifyPassword compares the
    // stored value with the typed text.
    if (stored.isEmpty())
        return typed.isEmpty();
    return VerifyPassword(stored, typed);
}

namespace MemberList {

const QList<ColumnSpec> &Columns()
{
    static const QList<ColumnSpec> columns = {
        {u"hydj"_s, u"等级"_s, ColumnFormat::Text, false, 70},
        {u"card"_s, u"卡号"_s, ColumnFormat::Text, false, 90},
        {u"member"_s, u"会员"_s, ColumnFormat::Text, false, 80},
        {u"sex"_s, u"性别"_s, ColumnFormat::Text, false, 40},
        {u"age"_s, u"年龄"_s, ColumnFormat::Integer, false, 40},
        {u"jf"_s, u"可用积分"_s, ColumnFormat::Number, true, 70},
        {u"ydjf"_s, u"已兑积分"_s, ColumnFormat::Number, true, 70},
        {u"dzqb"_s, u"电子钱包"_s, ColumnFormat::Money, true, 80},
        {u"czcs"_s, u"充值次数"_s, ColumnFormat::Integer, false, 64},
        {u"kycs"_s, u"可用消费次数"_s, ColumnFormat::Integer, true, 86},
        {u"xfcs"_s, u"已消费次数"_s, ColumnFormat::Integer, false, 76},
        {u"sj"_s, u"手机"_s, ColumnFormat::Text, false, 100},
        {u"dh"_s, u"电话"_s, ColumnFormat::Text, false, 90},
        {u"csrq"_s, u"出生日期"_s, ColumnFormat::Date, false, 80},
        {u"sfz"_s, u"身份证"_s, ColumnFormat::Text, false, 140},
        {u"address"_s, u"地址"_s, ColumnFormat::Text, false, 140},
        {u"jdrq"_s, u"建档日期"_s, ColumnFormat::Date, false, 80},
        {u"ty"_s, u"停用"_s, ColumnFormat::Flag, false, 40},
        {u"bz"_s, u"备注"_s, ColumnFormat::Text, false, 120},
    };
    return columns;
}

const QStringList &ModeCaptions()
{
    // The captions follow the order of Search's column list: card, member, pym, sj, sfz.
    static const QStringList captions = {
        u"按[卡号]"_s, u"按[会员]"_s, u"按[会员]拼音码"_s, u"按[手机]"_s, u"按[身份证]"_s};
    return captions;
}

SqlStatement All()
{
    return {u"select "_s + kListColumns + u" from t_member order by memberid"_s, {}};
}

SqlStatement Search(int mode, const QString &text, bool exact)
{
    static const QStringList columns = {u"card"_s, u"member"_s, u"pym"_s, u"sj"_s, u"sfz"_s};
    // A mode outside the five columns returns the full list instead of an error.
    if (mode < 0 || mode >= columns.size())
        return All();
    const QString t = text.trimmed();
    // An exact search with empty text still filters, matching only rows whose column is ''.
    if (!exact && t.isEmpty())
        return All(); // an empty fuzzy text adds no condition
    SqlStatement st;
    st.sql = u"select "_s + kListColumns + u" from t_member where "_s + columns.at(mode)
             + (exact ? u"=:a"_s : u" like :a escape '\\'"_s) + u" order by memberid"_s;
    st.bind(u"a"_s, exact ? t : Like(t));
    return st;
}

// Searches one pattern across five columns. Each placeholder is named separately and all five get
// the same pattern. With empty text the pattern is '%%', which matches every row where at least
// one of the five columns is not null.
SqlStatement PickerSearch(const QString &text)
{
    SqlStatement st;
    st.sql = u"select "_s + kListColumns
             + u" from t_member where member like :a escape '\\' or card like :b escape '\\' "
               "or sj like :c escape '\\' or sfz like :d escape '\\' or pym like :e escape '\\' "
               "order by memberid"_s;
    const QString pattern = Like(text.trimmed());
    for (const QString &name : {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s})
        st.bind(name, pattern);
    return st;
}

// Finds the same birthdays as UpcomingBirthdays, but sorts them in SQL with a case expression on
// the month-day instead of in C++.
SqlStatement Birthdays(const QDate &today)
{
    const QStringList days = BirthdayMonthDays(today);
    // The day (0, 1 or 2) a month-day falls on; a 29 February added for a year without one is
    // reminded with 28 February.
    const auto position = [&](const QString &monthDay) {
        // Example: on 2023-02-27 the days are 02-27, 02-28, 02-29 and 03-01. These get positions
        // 0, 1, 1 and 2: 02-29 matches no date in that range, so the loop tries 02-28 and finds it
        // at k=1.
        for (const QString &md : {monthDay, u"02-28"_s})
            for (int k = 0; k < 3; ++k)
                if (today.addDays(k).toString(u"MM-dd"_s) == md)
                    return k;
        return 3;
    };
    SqlStatement st;
    QStringList marks;
    QString order = u"case substr(csrq, 6, 5)"_s;
    for (int i = 0; i < days.size(); ++i) {
        const QString mark = u":d"_s + QString::number(i);
        const QString orderMark = u":o"_s + QString::number(i);
        marks << mark;
        // Each day is bound twice, under :dN for the in list and :oN for the case expression,
        // because each named placeholder appears only once in the text.
        st.bind(mark, days.at(i));
        st.bind(orderMark, days.at(i));
        // Each "when" maps a month-day to its position. Rows with the same position are then
        // ordered by card.
        order += u" when "_s + orderMark + u" then "_s + QString::number(position(days.at(i)));
    }
    order += u" end"_s;
    // csrq is stored "yyyy-MM-dd ...": characters 6 to 10 are the month and day.
    st.sql = u"select "_s + kListColumns + u" from t_member where substr(csrq, 6, 5) in ("_s
             + marks.join(u", "_s) + u") order by "_s + order + u", card"_s;
    return st;
}

} // namespace MemberList

} // namespace mv
