/*
 * Tests user administration on every database engine: adding, editing and deleting users, checking
 * the editor's input, contacts, rights, passwords and the user list queries. Each test starts with
 * only the administrator in t_user_info, so the first user a test adds gets id 2. The fixture acts
 * as user 1 on the test database with a fake clock, and its helpers build inputs and turn a thrown
 * UserError into its message so refusals compare as text. failOn makes one statement fail, to show
 * that a failed delete or rights save leaves the earlier rows as they were.
 */
#include <gtest/gtest.h>

#include "core/admin/login.h"
#include "core/admin/password.h"
#include "core/admin/rights.h"
#include "core/admin/session.h"
#include "core/admin/users.h"
#include "core/data/db.h"
#include "core/fielderror.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

struct UsersCore : test::EngineTest
{
    // Most calls act as user 1, the administrator.
    Session session = Operator(1);
    test::FakeClock clock;
    // Acting as another user matters to DeleteUser, which compares the session's id with the user
    // to delete.
    static Session Operator(qint64 id)
    {
        Session s;
        s.userId = id;
        s.userName = u"操作员"_s + QString::number(id);
        return s;
    }
    // Name, department and number are the three boxes AddUser requires; all other fields keep
    // their defaults.
    static UserInput User(const QString &name, const QString &number = u"7"_s)
    {
        UserInput u;
        u.name = name;
        u.department = u"全部"_s;
        u.number = number;
        return u;
    }
    // Every row of a statement's first column, as text.
    QStringList column(const QString &sql, qint64 id)
    {
        // The statement must name its one parameter :a.
        Query q(db, sql);
        q.bind(u"a"_s, id).exec();
        QStringList out;
        while (q.next())
            out << q.raw().value(0).toString();
        return out;
    }
    static ContactInput Mobile(const QString &number)
    {
        ContactInput c;
        c.mobile = number;
        return c;
    }
    // Only a UserError is caught; an empty result means f returned normally, and other exceptions
    // reach the test.
    QString failureOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const UserError &e) {
            return e.message();
        }
        return {};
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, UsersCore, test::AllEngines(), test::EngineName);

TEST_P(UsersCore, NewUserGetsTheNextIdAndLogsInWithTheDefaultPassword)
{
    UserInput in = User(u" 张三 "_s, u"0007"_s);
    in.sex = u"男"_s;
    in.age = 31;
    in.birthDate = QDate(1995, 2, 3);
    in.wage = 3000.5;
    in.remark = u"早班"_s;
    const qint64 id = AddUser(db, session, clock, in);
    // Id 1 belongs to the administrator, so the first added user gets 2.
    EXPECT_EQ(id, 2);

    const std::optional<UserRecord> stored = LoadUser(db, id);
    ASSERT_TRUE(stored);
    // The padded name is stored trimmed, while the number keeps its leading zeros as text.
    EXPECT_EQ(stored->fields.name, u"张三"_s);
    EXPECT_EQ(stored->fields.number, u"0007"_s);
    EXPECT_EQ(stored->fields.birthDate, QDate(1995, 2, 3));
    EXPECT_FALSE(stored->fields.startDate.isValid());
    EXPECT_DOUBLE_EQ(stored->fields.wage, 3000.5);
    // The pym column is filled from the name: 张三 gives zs.
    EXPECT_EQ(db.scalar(u"select pym from t_user_info where userid=2"_s).toString(), u"zs"_s);
    // The password is kept as a hash only.
    const QString pass = db.scalar(u"select pass from t_user_info where userid=2"_s).toString();
    EXPECT_NE(pass, kDefaultUserPassword);

    // Login goes by the number, not the name.
    const std::optional<LoginUser> login = Authenticate(db, u"0007"_s, kDefaultUserPassword);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->userId, 2);
    EXPECT_FALSE(Authenticate(db, u"0007"_s, u"999"_s));
}

TEST_P(UsersCore, RequiredFieldsAndDuplicateNames)
{
    const struct
    {
        UserInput input;
        QString message;
    } refused[] = {
        {User(u"  "_s), kUserNameMissing},
        {[] {
             UserInput u = User(u"王五"_s);
             u.department.clear();
             return u;
         }(),
         kUserDepartmentMissing},
        {User(u"王五"_s, u" "_s), kUserNumberMissing},
        {User(u"系统管理员"_s), u"\"系统管理员\"已经存在,请重新输入"_s},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(failureOf([&] {
                      AddUser(db, session, clock, c.input);
                  }),
                  c.message);
    }
    // None of the four refused inputs was stored.
    EXPECT_EQ(db.scalar(u"select count(*) from t_user_info"_s).toInt(), 1);

    // Numbers are not unique: a second user may share the administrator's.
    EXPECT_EQ(AddUser(db, session, clock, User(u"王五"_s, u"1"_s)), 2);
    // Editing does not test names.
    UpdateUser(db, session, clock, 2, User(u"系统管理员"_s, u"5"_s));
    // Two users now carry the administrator's name, because only AddUser refuses a duplicate.
    EXPECT_EQ(db.scalar(u"select count(*) from t_user_info where name='系统管理员'"_s).toInt(), 2);
}

// The editor's boxes are checked in their order; each refusal names the box to correct.
TEST_P(UsersCore, EditorInputIsCheckedBoxByBox)
{
    // A refusal reads as field:message; an accepted input gives an empty string.
    const auto fieldOf = [](const UserInput &in, const UserNumberTexts &numbers) {
        try {
            CheckUserInput(in, numbers);
        } catch (const FieldError &e) {
            return e.field() + u':' + e.message();
        }
        return QString();
    };
    UserInput noDept = User(u"王五"_s);
    noDept.department.clear();
    const struct
    {
        UserInput input;
        UserNumberTexts numbers;
        QString expected;
    } cases[] = {
        {User(u" "_s), {u"x"_s, {}, {}}, u"name:"_s + kUserNameMissing},
        {noDept, {}, u"department:"_s + kUserDepartmentMissing},
        {User(u"王五"_s, u" "_s), {}, u"number:"_s + kUserNumberMissing},
        {User(u"王五"_s), {u"151"_s, {}, {}}, u"age:年龄请输入0到150之间的整数"_s},
        {User(u"王五"_s), {u"-1"_s, {}, {}}, u"age:年龄请输入0到150之间的整数"_s},
        {User(u"王五"_s), {u"3.5"_s, {}, {}}, u"age:年龄请输入0到150之间的整数"_s},
        {User(u"王五"_s), {{}, u"-0.01"_s, {}}, u"wage:基本工资请输入不小于0的数字"_s},
        {User(u"王五"_s), {{}, u"inf"_s, {}}, u"wage:基本工资请输入不小于0的数字"_s},
        {User(u"王五"_s), {{}, {}, u"abc"_s}, u"allowance:津贴请输入不小于0的数字"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fieldOf(c.input, c.numbers), c.expected);

    // Number texts are trimmed before parsing, and an empty allowance reads as 0.
    const UserInput read = CheckUserInput(User(u"王五"_s), {u" 42 "_s, u"3000.5"_s, {}});
    EXPECT_EQ(read.age, 42);
    EXPECT_EQ(read.wage, 3000.5);
    EXPECT_EQ(read.allowance, 0);
}

TEST_P(UsersCore, UpdateKeepsIdAndPassword)
{
    const qint64 id = AddUser(db, session, clock, User(u"赵六"_s));
    // The hash is taken before the update to show that it does not change.
    const QString pass = db.scalar(u"select pass from t_user_info where userid=2"_s).toString();
    UserInput changed = User(u"赵六六"_s, u"8"_s);
    changed.allowance = 12.25;
    UpdateUser(db, session, clock, id, changed);
    const std::optional<UserRecord> stored = LoadUser(db, id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->fields.name, u"赵六六"_s);
    EXPECT_EQ(stored->fields.number, u"8"_s);
    EXPECT_DOUBLE_EQ(stored->fields.allowance, 12.25);
    // The pym follows the new name: 赵六六 gives zll.
    EXPECT_EQ(db.scalar(u"select pym from t_user_info where userid=2"_s).toString(), u"zll"_s);
    EXPECT_EQ(db.scalar(u"select pass from t_user_info where userid=2"_s).toString(), pass);
}

TEST_P(UsersCore, DeleteTakesContactsAndRightsAlongAndRefusesTheAdministratorAndTheOperator)
{
    const qint64 id = AddUser(db, session, clock, User(u"孙七"_s));
    AddContact(db, id, Mobile(u"139"_s));
    SaveRights(db, session, clock, id, {u"会员跟踪"_s});

    // Deleting the administrator is refused whoever asks.
    EXPECT_EQ(failureOf([&] {
                  DeleteUser(db, Operator(id), clock, 1);
              }),
              kAdministratorNotDeleted);
    // The acting operator cannot delete itself: the session's id equals the target.
    EXPECT_EQ(failureOf([&] {
                  DeleteUser(db, Operator(id), clock, id);
              }),
              u"【孙七】是当前登录的操作员,不能删除"_s);
    // Both refusals left the user in place.
    EXPECT_EQ(column(u"select name from t_user_info where userid=:a"_s, id),
              QStringList{u"孙七"_s});

    // A successful delete also removes the user's rights in t_user_qx and contacts in t_user_fz.
    DeleteUser(db, Operator(1), clock, id);
    EXPECT_TRUE(column(u"select name from t_user_info where userid=:a"_s, id).isEmpty());
    EXPECT_TRUE(column(u"select qxmc from t_user_qx where userid=:a"_s, id).isEmpty());
    EXPECT_TRUE(column(u"select yddh from t_user_fz where userid=:a"_s, id).isEmpty());
}

TEST_P(UsersCore, FailedDeleteLeavesEverything)
{
    const qint64 id = AddUser(db, session, clock, User(u"孙七"_s));
    AddContact(db, id, Mobile(u"139"_s));
    // The delete of the t_user_info row is made to throw; the contact row that would go with it is
    // still there afterwards.
    failOn(u"delete"_s, u"t_user_info"_s);
    EXPECT_THROW(DeleteUser(db, Operator(1), clock, id), DbError);
    EXPECT_EQ(column(u"select yddh from t_user_fz where userid=:a"_s, id), QStringList{u"139"_s});
}

TEST_P(UsersCore, ContactsKeepTheirOwnerAndName)
{
    const qint64 id = AddUser(db, session, clock, User(u"周八"_s));
    ContactInput in;
    in.officePhone = u" 010-1 "_s;
    in.education = u"本科"_s;
    const qint64 contact = AddContact(db, id, in);
    // A contact for a user id that does not exist is refused with a UserError.
    EXPECT_THROW(AddContact(db, 99, in), UserError);

    // The apostrophe checks that quotes are stored as typed.
    in.email = u"o'neil@example.com"_s;
    UpdateContact(db, contact, in);
    const std::optional<ContactRecord> stored = LoadContact(db, contact);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->userId, id);
    // The contact reports its owner's name, taken from the user.
    EXPECT_EQ(stored->name, u"周八"_s);
    // Contact fields are stored trimmed.
    EXPECT_EQ(stored->fields.officePhone, u"010-1"_s);
    EXPECT_EQ(stored->fields.email, u"o'neil@example.com"_s);
    EXPECT_EQ(stored->fields.education, u"本科"_s);

    DeleteContact(db, contact);
    EXPECT_FALSE(LoadContact(db, contact));
}

TEST_P(UsersCore, RightsTreeHasSevenGroupsAnd34Rights)
{
    int rights = 0;
    QStringList groups;
    for (const RightGroup &g : RightGroups()) {
        groups << g.name;
        rights += int(g.rights.size());
    }
    EXPECT_EQ(groups,
              (QStringList{u"信息维护"_s,
                           u"会员维护"_s,
                           u"销售业务"_s,
                           u"统计查询"_s,
                           u"财务管理"_s,
                           u"其它权限"_s,
                           u"预约管理"_s}));
    EXPECT_EQ(rights, 34); // with the owner's audit and the appointment book
}

TEST_P(UsersCore, SavingRightsStoresGroupsAndRootAndReplacesTheOldRows)
{
    const qint64 id = AddUser(db, session, clock, User(u"吴九"_s));
    SaveRights(db, session, clock, id, {u"单据目录"_s, u"收费项目"_s});
    SaveRights(db, session, clock, id, {u"会员跟踪"_s, u"不存在的权限"_s});
    // The unknown right is dropped, the first save's rights are replaced, and the root 全部权限 plus
    // the group 会员维护 of the kept right are stored with it.
    EXPECT_EQ(LoadRights(db, id), (QStringList{u"全部权限"_s, u"会员维护"_s, u"会员跟踪"_s}));
    EXPECT_TRUE(HasRight(db, id, u"会员跟踪"_s));
    EXPECT_FALSE(HasRight(db, id, u"单据目录"_s));

    // An empty list clears every row, the root and group rows too.
    SaveRights(db, session, clock, id, {});
    EXPECT_TRUE(LoadRights(db, id).isEmpty());
}

TEST_P(UsersCore, FailedRightsSaveKeepsThePreviousRights)
{
    const qint64 id = AddUser(db, session, clock, User(u"吴九"_s));
    SaveRights(db, session, clock, id, {u"单据目录"_s});
    // The group row goes in, then the right fails.
    failOn(u"insert"_s, u"t_user_qx"_s, u"new.qxmc='会员跟踪'"_s);
    EXPECT_THROW(SaveRights(db, session, clock, id, {u"会员跟踪"_s}), DbError);
    // The rows of the first save remain, with 统计查询 as the group of 单据目录.
    EXPECT_EQ(LoadRights(db, id), (QStringList{u"全部权限"_s, u"统计查询"_s, u"单据目录"_s}));
}

TEST_P(UsersCore, ChangingThePassword)
{
    const qint64 id = AddUser(db, session, clock, User(u"郑十"_s, u"10"_s));
    EXPECT_EQ(failureOf([&] {
                  // The new user's password is the default, so 000 is the wrong old password.
                  ChangePassword(db, session, clock, id, u"000"_s, u"abc"_s, u"abc"_s);
              }),
              kWrongOldPassword);
    EXPECT_EQ(failureOf([&] {
                  // The padded old password is accepted after trimming; the refusal comes from the
                  // two new texts differing.
                  ChangePassword(db, session, clock, id, u" 888 "_s, u"abc"_s, u"abd"_s);
              }),
              kPasswordsDiffer);
    // Neither refused change altered the stored password.
    EXPECT_TRUE(Authenticate(db, u"10"_s, kDefaultUserPassword));

    // The new texts are equal once trimmed, so abc is stored.
    ChangePassword(db, session, clock, id, u"888"_s, u" abc"_s, u"abc "_s);
    EXPECT_FALSE(Authenticate(db, u"10"_s, kDefaultUserPassword));
    EXPECT_TRUE(Authenticate(db, u"10"_s, u"abc"_s));

    // An empty new password is allowed.
    ChangePassword(db, session, clock, id, u"abc"_s, {}, {});
    EXPECT_TRUE(Authenticate(db, u"10"_s, {}));
}

TEST_P(UsersCore, SearchesTakeTypedTextAsPlainText)
{
    AddUser(db, session, clock, User(u"张三"_s));
    AddUser(db, session, clock, User(u"O'Brien%\"x"_s));
    AddUser(db, session, clock, User(u"a_b"_s));
    // Names are sorted so each case compares regardless of row order.
    const auto found = [&](UserLookup lookup, const QString &text, bool exact) {
        QStringList names;
        Query q(db, UserList::Search(lookup, text, exact));
        q.exec();
        while (q.next())
            names << q.text(u"name"_s);
        names.sort();
        return names;
    };
    using L = UserLookup;
    const struct
    {
        L lookup;
        QString text;
        bool exact;
        QStringList names;
    } cases[] = {
        {L::Name, u"三"_s, false, {u"张三"_s}},
        {L::Name, u"张"_s, true, {}},
        {L::Name, u"'"_s, false, {u"O'Brien%\"x"_s}},
        {L::Name, u"%"_s, false, {u"O'Brien%\"x"_s}},
        {L::Name, u"_"_s, false, {u"a_b"_s}},
        {L::Name, u"' or '1'='1"_s, false, {}},
        {L::Name, u"O'Brien%\"x"_s, true, {u"O'Brien%\"x"_s}},
        {L::Pinyin, u"ZS"_s, false, {u"张三"_s}},
        {L::Pinyin, u"zs"_s, true, {u"张三"_s}},
        {L::Pinyin, u"z"_s, true, {}},
        {L::Id, u"2"_s, false, {u"张三"_s}},
        {L::Id, u"2"_s, true, {u"张三"_s}},
        // An empty id: contains lists everyone, exact no one.
        {L::Id, {}, false, {u"O'Brien%\"x"_s, u"a_b"_s, u"张三"_s, u"系统管理员"_s}},
        {L::Id, {}, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.text + (c.exact ? u" exact"_s : u" contains"_s)).toStdString());
        EXPECT_EQ(found(c.lookup, c.text, c.exact), c.names);
    }
    // The id lookup takes only an integer that fits; a sign, letters, extra words or an
    // overflowing number are refused when the query is built, before it runs.
    for (const QString &bad : {u"1a"_s, u"-1"_s, u"1 or 1=1"_s, u"99999999999999999999"_s})
        EXPECT_EQ(failureOf([&] {
                      UserList::Search(L::Id, bad, false);
                  }),
                  u"按[代号]查询只能输入整数，请重新输入"_s)
            << bad.toStdString();
}

TEST_P(UsersCore, DepartmentsAndRightsEditorUsers)
{
    UserInput a = User(u"甲"_s);
    a.department = u"美发部"_s;
    AddUser(db, session, clock, a);
    UserInput b = User(u"sys"_s);
    // A double quote in a department name must still match.
    b.department = u"烫染\"组"_s;
    AddUser(db, session, clock, b);
    Query q(db, UserList::InDepartments({u"美发部"_s, u"烫染\"组"_s}));
    q.exec();
    int rows = 0;
    while (q.next())
        ++rows;
    EXPECT_EQ(rows, 2);

    QStringList names;
    for (const UserEntry &u : RightsEditorUsers(db))
        names << u.name;
    // The list keeps the administrator and 甲 but leaves out the user named sys.
    EXPECT_EQ(names, (QStringList{u"系统管理员"_s, u"甲"_s}));
}

} // namespace
