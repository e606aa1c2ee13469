/*
 * Keeps staff records in t_user_info, their contact rows in t_user_fz and their rights rows in
 * t_user_qx. Editor input is checked by CheckUserInput and RequireUserFields and then written
 * through BindUserFields. Each write runs in a Transaction that also appends a journal entry, so
 * the change and its journal line are committed together. Passwords are stored only as hashes made
 * by HashPassword. The list functions return SqlStatement objects with bound values for the
 * windows to run, and the rights tree comes from the fixed RightGroups table.
 */
#include "core/admin/users.h"

#include <algorithm>
#include <cmath>

#include <QSet>

#include "core/admin/password.h"
#include "core/admin/session.h"
#include "core/audit/journal.h"
#include "core/booking/booking.h"
#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/data/ids.h"
#include "core/fielderror.h"
#include "core/text/pinyin.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

QVariant DateValue(const QDate &date)
{
    // An invalid (unset) date binds as a null QVariant rather than as an invalid QDate, so a blank
    // birth or start date is stored as NULL.
    return date.isValid() ? QVariant(date) : QVariant();
}

void JournalUser(Db &db,
                 const Session &session,
                 const Clock &clock,
                 const QString &kind,
                 const QString &user,
                 const QString &detail)
{
    JournalEntry e;
    e.kind = kind;
    e.object = user;
    e.detail = detail;
    AppendJournal(db, session, clock, e);
}

QString UserNameOf(Db &db, qint64 userId)
{
    Query q(db, u"select name from t_user_info where userid=:a"_s);
    q.bind(u"a"_s, userId);
    // Falls back to the id as text when the row is gone, so a journal entry always names someone.
    return q.first() ? q.text(u"name"_s) : QString::number(userId);
}

void RequireUserFields(const UserInput &input)
{
    // Fields are checked in the order name, department, number, and only the first blank one is
    // reported, with its field key so the window can point at it. Text made only of spaces counts
    // as blank.
    if (input.name.trimmed().isEmpty())
        throw FieldError(u"name"_s, kUserNameMissing);
    if (input.department.trimmed().isEmpty())
        throw FieldError(u"department"_s, kUserDepartmentMissing);
    if (input.number.trimmed().isEmpty())
        throw FieldError(u"number"_s, kUserNumberMissing);
}

// An amount of money not below zero, empty meaning 0.
double ReadAmount(const QString &text, const QString &field, const QString &refusal)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = t.toDouble(&ok);
    // Besides parse failures and negatives, any infinite or NaN result is refused. For example, "
    // 12.5 " gives 12.5, while "-1" and "abc" throw.
    if (!ok || !std::isfinite(value) || value < 0)
        throw FieldError(field, refusal);
    return value;
}

// A whole number of years, empty meaning 0.
int ReadAge(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // Only ASCII digits pass, so signs, decimals and inner spaces are refused before toInt runs.
    // "35" gives 35, "-3" and "3.5" fail, and "151" passes the digit test but fails the 150 limit.
    bool ok = std::all_of(t.cbegin(), t.cend(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    // A digit string too long for an int makes toInt clear ok, so it is refused like any other bad
    // text.
    const int age = ok ? t.toInt(&ok) : 0;
    if (!ok || age > 150)
        throw FieldError(u"age"_s, u"年龄请输入0到150之间的整数"_s);
    return age;
}

// Binds the columns the editor writes, shared by insert and update.
void BindUserFields(Query &q, const UserInput &input)
{
    const QString name = input.name.trimmed();
    // The name is trimmed once and reused, so the pinyin initials in pym are always derived from
    // the name exactly as stored.
    q.bind(u"name"_s, name)
        .bind(u"userbh"_s, input.number.trimmed())
        .bind(u"pym"_s, PinyinInitials(name))
        .bind(u"sex"_s, input.sex.trimmed())
        .bind(u"sfz"_s, input.idCard.trimmed())
        .bind(u"age"_s, input.age)
        .bind(u"csrq"_s, DateValue(input.birthDate))
        .bind(u"sgrq"_s, DateValue(input.startDate))
        .bind(u"bm"_s, input.department.trimmed())
        .bind(u"zw"_s, input.position.trimmed())
        .bind(u"jbgz"_s, input.wage)
        .bind(u"jt"_s, input.allowance)
        .bind(u"bz"_s, input.remark.trimmed());
}

void BindContactFields(Query &q, const ContactInput &input)
{
    q.bind(u"bgdh"_s, input.officePhone.trimmed())
        .bind(u"yddh"_s, input.mobile.trimmed())
        .bind(u"czdh"_s, input.fax.trimmed())
        .bind(u"zzdh"_s, input.homePhone.trimmed())
        .bind(u"email"_s, input.email.trimmed())
        .bind(u"byyx"_s, input.school.trimmed())
        .bind(u"xl"_s, input.education.trimmed())
        .bind(u"bz"_s, input.remark.trimmed());
}

QDate DateOf(const Query &q, const QString &column)
{
    return q.date(column);
}

} // namespace

QString DuplicateUserText(const QString &name)
{
    return u"\""_s + name + u"\"已经存在,请重新输入"_s;
}

QString LoggedInUserText(const QString &name)
{
    return u"【"_s + name + u"】是当前登录的操作员,不能删除"_s;
}

UserInput CheckUserInput(UserInput input, const UserNumberTexts &numbers)
{
    // Takes the input by value and returns it with age, wage and allowance parsed from the typed
    // texts; the first bad field throws FieldError.
    RequireUserFields(input);
    input.age = ReadAge(numbers.age);
    input.wage = ReadAmount(numbers.wage, u"wage"_s, u"基本工资请输入不小于0的数字"_s);
    input.allowance = ReadAmount(numbers.allowance, u"allowance"_s, u"津贴请输入不小于0的数字"_s);
    return input;
}

qint64 AddUser(Db &db, const Session &session, const Clock &clock, const UserInput &input)
{
    RequireUserFields(input);
    // Hashing is slow on purpose; it is done before the write lock is taken.
    const QString hash = HashPassword(kDefaultUserPassword);

    // The duplicate-name check, id allocation, insert and journal entry all run inside this one
    // transaction and are committed together at the end.
    Transaction tx(db);
    Query existing(db, u"select name from t_user_info_detail where name=:a"_s);
    existing.bind(u"a"_s, input.name.trimmed());
    if (existing.first())
        throw UserError(DuplicateUserText(existing.text(u"name"_s)));
    // Closes the name lookup before the next statements run on the same connection.
    existing.finish();

    // The new userid is taken from NextId before the insert, which is why it can be bound into the
    // row and returned.
    const qint64 id = NextId(db, IdKind::User);
    Query q(db,
            u"insert into t_user_info (userid, name, userbh, pass, pym, sex, sfz, age, csrq, sgrq, "
            "bm, zw, jbgz, jt, bz) values (:userid, :name, :userbh, :pass, :pym, :sex, :sfz, :age, "
            ":csrq, :sgrq, :bm, :zw, :jbgz, :jt, :bz)"_s);
    BindUserFields(q, input);
    // pass is bound here because BindUserFields leaves it out. Every new user therefore starts
    // with the hash of kDefaultUserPassword, and UpdateUser never touches the password.
    q.bind(u"userid"_s, id).bind(u"pass"_s, hash).exec();
    JournalUser(db,
                session,
                clock,
                JournalKind::UserChanged,
                input.name.trimmed(),
                u"新增用户，编号 "_s + input.number.trimmed() + u"，部门 "_s
                    + input.department.trimmed());
    tx.commit();
    return id;
}

void UpdateUser(
    Db &db, const Session &session, const Clock &clock, qint64 userId, const UserInput &input)
{
    RequireUserFields(input);
    Transaction tx(db);
    // Read before the update so the journal line can record the name the user had until now.
    const QString before = UserNameOf(db, userId);
    Query q(db,
            u"update t_user_info set name=:name, userbh=:userbh, pym=:pym, sex=:sex, sfz=:sfz, "
            "age=:age, csrq=:csrq, sgrq=:sgrq, bm=:bm, zw=:zw, jbgz=:jbgz, jt=:jt, bz=:bz "
            "where userid=:userid"_s);
    BindUserFields(q, input);
    q.bind(u"userid"_s, userId).exec();
    JournalUser(db,
                session,
                clock,
                JournalKind::UserChanged,
                input.name.trimmed(),
                u"修改用户资料（原名 "_s + before + u"），编号 "_s + input.number.trimmed()
                    + u"，部门 "_s + input.department.trimmed());
    tx.commit();
}

std::optional<UserRecord> LoadUser(Db &db, qint64 userId)
{
    Query q(db, u"select * from t_user_info where userid=:a"_s);
    q.bind(u"a"_s, userId);
    if (!q.first())
        return std::nullopt;
    UserRecord r;
    r.userId = q.integer(u"userid"_s);
    UserInput &f = r.fields;
    f.name = q.text(u"name"_s);
    f.department = q.text(u"bm"_s);
    f.number = q.text(u"userbh"_s);
    f.sex = q.text(u"sex"_s);
    f.idCard = q.text(u"sfz"_s);
    // Stored as a wider integer and narrowed to int; an age written through CheckUserInput lies
    // between 0 and 150.
    f.age = int(q.integer(u"age"_s));
    f.birthDate = DateOf(q, u"csrq"_s);
    f.startDate = DateOf(q, u"sgrq"_s);
    f.position = q.text(u"zw"_s);
    f.wage = q.real(u"jbgz"_s);
    f.allowance = q.real(u"jt"_s);
    f.remark = q.text(u"bz"_s);
    return r;
}

void DeleteUser(Db &db, const Session &session, const Clock &clock, qint64 userId)
{
    Transaction tx(db);
    Query user(db, u"select name from t_user_info where userid=:a"_s);
    user.bind(u"a"_s, userId);
    // A user already gone is not an error: the call returns without deleting or journalling
    // anything.
    if (!user.first())
        return;
    const QString name = user.text(u"name"_s);
    user.finish();
    // The refusals come in this order: the administrator can never be deleted, then the operator
    // of this session, then a stylist who still has bookings. For the last, StylistStillBooked
    // supplies the message text.
    if (IsAdministratorName(name))
        throw UserError(kAdministratorNotDeleted);
    // Deleting the operator at work would leave the session naming nobody.
    if (userId == session.userId)
        throw UserError(LoggedInUserText(name));
    if (const std::optional<QString> booked = StylistStillBooked(db, userId))
        throw UserError(*booked);

    // Contacts, then rights, then the user row itself, all inside the one transaction.
    for (const QString &sql : {u"delete from t_user_fz where userid=:a"_s,
                               u"delete from t_user_qx where userid=:a"_s,
                               u"delete from t_user_info where userid=:a"_s}) {
        Query q(db, sql);
        q.bind(u"a"_s, userId).exec();
    }
    JournalUser(db, session, clock, JournalKind::UserChanged, name, u"删除用户及其权限"_s);
    tx.commit();
}

const QStringList &EducationLevels()
{
    static const QStringList levels = {u"肄业"_s,
                                       u"博士后"_s,
                                       u"博士"_s,
                                       u"研究生"_s,
                                       u"本科"_s,
                                       u"大专"_s,
                                       u"高中"_s,
                                       u"初中"_s,
                                       u"小学"_s};
    return levels;
}

qint64 AddContact(Db &db, qint64 userId, const ContactInput &input)
{
    Transaction tx(db);
    Query user(db, u"select name from t_user_info where userid=:a"_s);
    user.bind(u"a"_s, userId);
    // A contact can only be added to a user who still exists; that user's name is copied onto the
    // new contact row.
    if (!user.first())
        throw UserError(u"该员工已不存在，请刷新后重新选择"_s);
    const QString name = user.text(u"name"_s);
    user.finish();

    Query q(db,
            u"insert into t_user_fz (userid, name, bgdh, yddh, czdh, zzdh, email, byyx, xl, bz) "
            "values (:userid, :name, :bgdh, :yddh, :czdh, :zzdh, :email, :byyx, :xl, :bz)"_s);
    BindContactFields(q, input);
    // The name is set only here, at insert; UpdateContact does not write it.
    q.bind(u"userid"_s, userId).bind(u"name"_s, name).exec();
    // Unlike users, whose ids come from NextId, a contact's id is the key the database assigned to
    // the insert.
    const qint64 id = q.lastInsertId();
    tx.commit();
    return id;
}

void UpdateContact(Db &db, qint64 contactId, const ContactInput &input)
{
    Transaction tx(db);
    Query q(db,
            u"update t_user_fz set bgdh=:bgdh, yddh=:yddh, czdh=:czdh, zzdh=:zzdh, email=:email, "
            "byyx=:byyx, xl=:xl, bz=:bz where id=:id"_s);
    BindContactFields(q, input);
    // An id that no longer exists updates nothing and raises no error.
    q.bind(u"id"_s, contactId).exec();
    tx.commit();
}

void DeleteContact(Db &db, qint64 contactId)
{
    Transaction tx(db);
    Query q(db, u"delete from t_user_fz where id=:a"_s);
    q.bind(u"a"_s, contactId).exec();
    tx.commit();
}

std::optional<ContactRecord> LoadContact(Db &db, qint64 contactId)
{
    Query q(db, u"select * from t_user_fz where id=:a"_s);
    q.bind(u"a"_s, contactId);
    if (!q.first())
        return std::nullopt;
    ContactRecord r;
    r.id = q.integer(u"id"_s);
    r.userId = q.integer(u"userid"_s);
    r.name = q.text(u"name"_s);
    ContactInput &f = r.fields;
    f.officePhone = q.text(u"bgdh"_s);
    f.mobile = q.text(u"yddh"_s);
    f.fax = q.text(u"czdh"_s);
    f.homePhone = q.text(u"zzdh"_s);
    f.email = q.text(u"email"_s);
    f.school = q.text(u"byyx"_s);
    f.education = q.text(u"xl"_s);
    f.remark = q.text(u"bz"_s);
    return r;
}

const QList<RightGroup> &RightGroups()
{
    // These group and right names are the strings SaveRights writes to t_user_qx.qxmc. A granted
    // name that appears in no group here is never saved.
    static const QList<RightGroup> groups = {
        {u"信息维护"_s,
         {u"收费项目"_s,
          u"用户维护"_s,
          u"权限管理"_s,
          u"基础设置"_s,
          u"备份恢复"_s,
          u"数据初始化"_s}},
        {u"会员维护"_s, {u"会员管理"_s, u"会员跟踪"_s, u"会员消费汇总"_s, u"会员消费明细"_s}},
        {u"销售业务"_s,
         {u"顾客消费"_s,
          u"销售退回"_s,
          u"钱箱款出入"_s,
          u"顾客消费日统计"_s,
          u"收银日汇总"_s,
          u"收银员收银汇总"_s}},
        {u"统计查询"_s,
         {u"单据目录"_s,
          u"单据明细"_s,
          u"零售汇总排行"_s,
          u"零售出库明细"_s,
          u"导购员零售汇总"_s,
          u"收银员零售汇总"_s}},
        {u"财务管理"_s,
         {u"客户管理"_s,
          u"账户管理"_s,
          u"收支一览表"_s,
          u"银行存取"_s,
          u"对外借入"_s,
          u"对外借出"_s,
          u"其它收入"_s,
          u"其它支出"_s}},
        {u"其它权限"_s, {u"钱箱出入款历史"_s, u"营业审计"_s}},
        {u"预约管理"_s, {u"预约簿"_s, u"预约设置"_s}},
    };
    return groups;
}

QStringList LoadRights(Db &db, qint64 userId)
{
    Query q(db, u"select qxmc from t_user_qx where userid=:a order by id"_s);
    q.bind(u"a"_s, userId).exec();
    QStringList names;
    while (q.next())
        names << q.text(u"qxmc"_s).trimmed();
    return names;
}

void SaveRights(
    Db &db, const Session &session, const Clock &clock, qint64 userId, const QStringList &granted)
{
    // Collected into a set of trimmed names, so duplicates and surrounding spaces in the request
    // make no difference.
    QSet<QString> wanted;
    for (const QString &name : granted)
        wanted.insert(name.trimmed());

    // Rows in tree order: the root, then each group followed by its rights.
    QStringList rows;
    for (const RightGroup &group : RightGroups()) {
        QStringList rights;
        for (const QString &right : group.rights)
            if (wanted.contains(right))
                rights << right;
        // A group row is written only when at least one of its rights is granted. Granting only
        // 会员管理 writes kAllRights, 会员维护 and 会员管理, in that order.
        if (!rights.isEmpty())
            rows << group.name << rights;
    }
    // The root row appears only when something is granted, so revoking every right leaves the user
    // with no rows at all.
    if (!rows.isEmpty())
        rows.prepend(kAllRights);

    Transaction tx(db);
    // Delete-then-insert replaces the whole set inside the transaction; LoadRights reads the rows
    // back ordered by id.
    Query clear(db, u"delete from t_user_qx where userid=:a"_s);
    clear.bind(u"a"_s, userId).exec();
    Query insert(db, u"insert into t_user_qx (userid, qxmc) values (:a, :b)"_s);
    for (const QString &name : std::as_const(rows))
        insert.bind(u"a"_s, userId).bind(u"b"_s, name).exec();
    // The journal names only the granted rights, in tree order, without the root and group rows.
    QStringList rights;
    for (const RightGroup &group : RightGroups())
        for (const QString &right : group.rights)
            if (wanted.contains(right))
                rights << right;
    JournalUser(db,
                session,
                clock,
                JournalKind::RightsChanged,
                UserNameOf(db, userId),
                rights.isEmpty() ? u"收回全部权限"_s : u"权限："_s + rights.join(u"、"_s));
    tx.commit();
}

QList<UserEntry> RightsEditorUsers(Db &db)
{
    // The user named sys is left out of the rights editor's list.
    Query q(db, u"select userid, name from t_user_info where name<>'sys' order by userid"_s);
    q.exec();
    QList<UserEntry> users;
    while (q.next())
        users.append({q.integer(u"userid"_s), q.text(u"name"_s)});
    return users;
}

void ChangePassword(Db &db,
                    const Session &session,
                    const Clock &clock,
                    qint64 userId,
                    const QString &oldPassword,
                    const QString &newPassword,
                    const QString &repeated)
{
    Query user(db, u"select pass from t_user_info where userid=:a"_s);
    user.bind(u"a"_s, userId);
    // A missing user gets the same refusal as a wrong old password. Every password here is trimmed
    // before it is checked or hashed, as Authenticate trims at login.
    if (!user.first() || !VerifyPassword(user.text(u"pass"_s), oldPassword.trimmed()))
        throw UserError(kWrongOldPassword);
    user.finish();
    // Both refusals happen before the slow hash is computed, and the hash is made outside the
    // transaction.
    if (newPassword.trimmed() != repeated.trimmed())
        throw UserError(kPasswordsDiffer);

    const QString hash = HashPassword(newPassword.trimmed());
    Transaction tx(db);
    Query q(db, u"update t_user_info set pass=:a where userid=:b"_s);
    q.bind(u"a"_s, hash).bind(u"b"_s, userId).exec();
    JournalUser(
        db, session, clock, JournalKind::UserChanged, UserNameOf(db, userId), u"修改密码"_s);
    tx.commit();
}

const QStringList &UserLookupCaptions()
{
    static const QStringList captions = {u"按[拼音码]"_s, u"按[代号]"_s, u"按[姓名]"_s};
    return captions;
}

SqlStatement UserList::All()
{
    return {u"select * from t_user_info"_s, {}};
}

SqlStatement UserList::InDepartments(const QStringList &departments)
{
    SqlStatement st;
    // st is passed in so that the condition's values are bound to the same statement.
    st.sql = u"select * from t_user_info where "_s + CategoryCondition(u"bm"_s, departments, st);
    return st;
}

SqlStatement UserList::Search(UserLookup lookup, const QString &text, bool exact)
{
    const QString t = text.trimmed();
    if (!exact && t.isEmpty())
        return UserList::All(); // an empty fuzzy text adds no condition, in every lookup
    SqlStatement st;
    switch (lookup) {
    case UserLookup::Pinyin:
        st.sql = u"select * from t_user_info where pym like :a escape '\\'"_s;
        // The escape clause lets LikeEscaped neutralise any % or _ the user typed. A fuzzy search
        // for "zs" becomes "%zs%", while an exact search uses like without wildcards.
        st.bind(u"a"_s, exact ? LikeEscaped(t) : u'%' + LikeEscaped(t) + u'%');
        break;
    case UserLookup::Id: {
        // An empty exact search looks for userid 0 and so finds nothing. Text with any non-digit,
        // or too long for toLongLong, is refused.
        qint64 id = 0;
        if (!t.isEmpty()) {
            bool ok = std::all_of(t.cbegin(), t.cend(), [](QChar c) {
                return c >= u'0' && c <= u'9';
            });
            if (ok)
                id = t.toLongLong(&ok);
            if (!ok)
                throw UserError(UserLookupCaptions().at(int(UserLookup::Id))
                                + u"查询只能输入整数，请重新输入"_s);
        }
        st.sql = u"select * from t_user_info where userid=:a"_s;
        st.bind(u"a"_s, id);
        break;
    }
    case UserLookup::Name:
        // An exact name search compares with "=", while a fuzzy one matches the name anywhere,
        // wildcards escaped as in the pinyin lookup.
        if (exact) {
            st.sql = u"select * from t_user_info where name=:a"_s;
            st.bind(u"a"_s, t);
        } else {
            st.sql = u"select * from t_user_info where name like :a escape '\\'"_s;
            st.bind(u"a"_s, u'%' + LikeEscaped(t) + u'%');
        }
        break;
    }
    return st;
}

SqlStatement ContactList::Of(qint64 userId)
{
    // The contact rows of one user, selected by userid.
    SqlStatement st{u"select * from t_user_fz where userid=:a"_s, {}};
    return st.bind(u"a"_s, userId);
}

SqlStatement ContactList::All()
{
    return {u"select * from t_user_fz"_s, {}};
}

} // namespace mv
