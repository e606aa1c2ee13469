/*
 * Tests the Customers functions once on each engine from test::AllEngines, through the
 * CustomersCore fixture, whose db comes from test::EngineTest. The tests cover adding with and
 * without the duplicate-name check, renaming and which tables it reaches, contacts read back and
 * deleted, finding by id, deleting a customer with its contacts as one unit, the numbered search
 * modes, and the contact report built from a displayed list. Helpers build the smallest Input an
 * add accepts and read names or counts back with plain SQL, so each result is checked against the
 * stored rows.
 */
#include <gtest/gtest.h>

#include "core/catalogue/customers.h"
#include "core/data/db.h"
#include "core/fielderror.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

struct CustomersCore : test::EngineTest
{
    // Builds the least Input an add accepts in these tests: a name and the 全部 category, with an
    // optional province.
    static Customers::Input Named(const QString &name, const QString &province = {})
    {
        Customers::Input in;
        in.name = name;
        in.category = u"全部"_s;
        in.province = province;
        return in;
    }
    // Runs a statement built by Customers and collects the companyinfo column of each row in
    // result order, which is how the tests compare lists.
    QStringList names(const SqlStatement &st)
    {
        Query q(db, st);
        q.exec();
        QStringList out;
        while (q.next())
            out << q.text(u"companyinfo"_s);
        return out;
    }
    // Returns the first column of the first row as a number, used for count(*) and single-value
    // checks.
    qint64 count(const QString &sql)
    {
        return db.scalar(sql).toLongLong();
    }
};
// Runs every TEST_P of this fixture once per engine, each named by test::EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, CustomersCore, test::AllEngines(), test::EngineName);

TEST_P(CustomersCore, DuplicateNameIsRefusedButACopyIsAdded)
{
    // The name is stored trimmed, as the later duplicate refusal and the count of companyinfo='张记'
    // both show.
    const qint64 a = Customers::Add(db, Named(u" 张记 "_s), true);
    try {
        // With the check on, the same trimmed name throws a FieldError that points at NameField.
        Customers::Add(db, Named(u"张记"_s), true);
        ADD_FAILURE();
    } catch (const FieldError &e) {
        EXPECT_EQ(e.field(), Customers::NameField);
        EXPECT_EQ(e.message(), u"\"张记\"已经存在,请重新输入"_s);
    }
    // With the check off, the duplicate is added and takes the next id, a + 1.
    const qint64 copy = Customers::Add(db, Named(u"张记"_s), false);
    EXPECT_EQ(copy, a + 1);
    EXPECT_EQ(count(u"select count(*) from t_company_info where companyinfo='张记'"_s), 2);
    // pym holds the lower-case initials of the name's pinyin: 张记 gives zj.
    EXPECT_EQ(db.scalar(u"select pym from t_company_info where companyid=1"_s).toString(), u"zj"_s);

    // A named customer with no category, to reach the second message.
    Customers::Input noClass = Named(u"李记"_s);
    noClass.category.clear();
    // A name of one space counts as empty, and each invalid input has to throw with its own
    // message.
    for (const auto &[input, message] :
         {std::pair{Named(u" "_s), u"请输入单位名称"_s}, std::pair{noClass, u"请输入客户类别"_s}}) {
        try {
            Customers::Add(db, input, true);
            ADD_FAILURE();
        } catch (const FieldError &e) {
            EXPECT_EQ(e.message(), message);
        }
    }
}

TEST_P(CustomersCore, RenameRewritesSettlementRowsButNotContacts)
{
    const qint64 id = Customers::Add(db, Named(u"张记"_s), true);
    const qint64 other = Customers::Add(db, Named(u"李记"_s), true);
    // Each of the two settlement detail tables gets one row per customer, all named 'old'.
    for (const QString &table : {u"t_ysjs_detail"_s, u"t_yfjs_detail"_s})
        for (const qint64 c : {id, other})
            Query(db, u"insert into "_s + table + u"(companyid, companyinfo) values(:a, 'old')"_s)
                .bind(u"a"_s, c)
                .exec();
    Customers::AddContact(db, id, u"张记"_s, {});
    Customers::Update(db, id, Named(u"张记美发"_s, u"浙江"_s));
    // Only the renamed customer's row changes in each table; the other customer's row keeps 'old',
    // checked below for t_yfjs_detail.
    EXPECT_EQ(count(u"select count(*) from t_ysjs_detail where companyinfo='张记美发'"_s), 1);
    EXPECT_EQ(count(u"select count(*) from t_yfjs_detail where companyinfo='张记美发'"_s), 1);
    EXPECT_EQ(count(u"select count(*) from t_yfjs_detail where companyinfo='old'"_s), 1);
    // The contact keeps the old name, so a rename does not reach t_company_fz.
    EXPECT_EQ(db.scalar(u"select company from t_company_fz"_s), u"张记"_s);
    // pym is rebuilt from the new name: 张记美发 gives zjmf.
    EXPECT_EQ(db.scalar(u"select pym from t_company_info where companyid=1"_s).toString(),
              u"zjmf"_s);
}

TEST_P(CustomersCore, AContactReadsBackAsItsEditorShowsIt)
{
    const qint64 id = Customers::Add(db, Named(u"张记"_s), true);
    Customers::ContactInput in;
    in.office = u"0571-1"_s;
    in.mobile = u"139"_s;
    in.fax = u"0571-2"_s;
    in.home = u"0571-3"_s;
    in.email = u"a@b.cn"_s;
    in.department = u"采购"_s;
    in.position = u"经理"_s;
    in.remark = u"周一来"_s;
    const qint64 contact = Customers::AddContact(db, id, u"张记"_s, in);
    Customers::Update(db, id, Named(u"张记美发"_s));
    const std::optional<Customers::Contact> read = Customers::LoadContact(db, contact);
    ASSERT_TRUE(read);
    // Filed under the name the customer had then.
    EXPECT_EQ(read->company, u"张记"_s);
    const Customers::ContactInput &r = read->input;
    // Both sides are compared as lists in the same field order, so any field lost or swapped on
    // the way shows as one mismatch.
    EXPECT_EQ(QStringList(
                  {r.office, r.mobile, r.fax, r.home, r.email, r.department, r.position, r.remark}),
              QStringList({in.office,
                           in.mobile,
                           in.fax,
                           in.home,
                           in.email,
                           in.department,
                           in.position,
                           in.remark}));
    Customers::DeleteContact(db, contact);
    // A deleted contact loads as an empty optional.
    EXPECT_FALSE(Customers::LoadContact(db, contact));
}

TEST_P(CustomersCore, FindReadsBackWhatWasSaved)
{
    // The values follow the order of Input's members by aggregate initialisation, the same order
    // the fields lambda lists them.
    Customers::Input in{u"张记"_s,
                        u"供应商"_s,
                        u"北城路8号"_s,
                        u"浙江"_s,
                        u"李明"_s,
                        u"工商银行"_s,
                        u"330100"_s,
                        u"6222000011"_s,
                        u"月结"_s};
    const qint64 id = Customers::Add(db, in, true);
    // A second customer makes Find pick its row by id rather than return the only row.
    Customers::Add(db, Named(u"李记"_s), true);
    const std::optional<Customers::Input> found = Customers::Find(db, id);
    ASSERT_TRUE(found);
    const auto fields = [](const Customers::Input &c) {
        return QStringList{c.name,
                           c.category,
                           c.address,
                           c.province,
                           c.holder,
                           c.bank,
                           c.taxNo,
                           c.accountNo,
                           c.remark};
    };
    EXPECT_EQ(fields(*found), fields(in));
    // An id with no row gives an empty optional, not an error.
    EXPECT_FALSE(Customers::Find(db, id + 100));
}

TEST_P(CustomersCore, DeletingACustomerTakesItsContactsAndNothingElse)
{
    const qint64 id = Customers::Add(db, Named(u"张记"_s), true);
    const qint64 other = Customers::Add(db, Named(u"李记"_s), true);
    Customers::AddContact(db, id, u"张记"_s, {});
    Customers::AddContact(db, id, u"张记"_s, {});
    const qint64 kept = Customers::AddContact(db, other, u"李记"_s, {});
    const qint64 gone = Customers::AddContact(db, other, u"李记"_s, {});
    // One contact of the other customer is removed first, so exactly one, kept, has to survive the
    // customer delete.
    Customers::DeleteContact(db, gone);
    EXPECT_EQ(count(u"select count(*) from t_company_info"_s), 2);
    Customers::Delete(db, id);
    EXPECT_EQ(count(u"select count(*) from t_company_fz"_s), 1);
    // With one row left, the scalar of the plain id query is that row's id.
    EXPECT_EQ(count(u"select id from t_company_fz"_s), kept);
    EXPECT_EQ(names(Customers::All()), QStringList{u"李记"_s});

    // A failure in the middle leaves both customer and contacts.
    failOn(u"delete"_s, u"t_company_info"_s);
    EXPECT_THROW(Customers::Delete(db, other), DbError);
    // The contact count stays 1 after the failure, so the contact rows removed earlier in the same
    // delete are restored with it.
    EXPECT_EQ(count(u"select count(*) from t_company_fz"_s), 1);
}

TEST_P(CustomersCore, SearchModes)
{
    Customers::Add(db, Named(u"张记"_s, u"浙江"_s), true);
    Customers::Add(db, Named(u"王_店"_s, u"江苏"_s), true);
    // mode is the number passed to Search, exact asks for a whole-value match, and expected lists
    // the names in result order.
    struct Case
    {
        int mode;
        QString text;
        bool exact;
        QStringList expected;
    };
    // Mode 0 finds zj as the start of 张记's initials, but an exact Z matches nothing. In mode 1,
    // empty text lists all customers unless exact is set, and exact 2 finds 王_店, the second one
    // added. Mode 2 takes _ literally rather than as a LIKE wildcard, so only 王_店 matches. Mode 3
    // goes by province: 江 is in both 浙江 and 江苏.
    const QList<Case> cases = {
        {0, u"zj"_s, false, {u"张记"_s}},
        {0, u"Z"_s, true, {}},
        {1, {}, false, {u"张记"_s, u"王_店"_s}},
        {1, {}, true, {}},
        {1, u"2"_s, true, {u"王_店"_s}},
        {2, u"_"_s, false, {u"王_店"_s}},
        {2, u"张记"_s, true, {u"张记"_s}},
        {3, u"江"_s, false, {u"张记"_s, u"王_店"_s}},
        {3, u"江苏"_s, true, {u"王_店"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(names(Customers::Search(c.mode, c.text, c.exact)), c.expected);
    }
    // The id mode refuses the text x1 with a UserError instead of returning no rows.
    EXPECT_THROW(Customers::Search(Customers::kIdMode, u"x1"_s, false), UserError);
    // Both customers were added in the 全部 category, so listing that class gives 2.
    EXPECT_EQ(names(Customers::InClasses({u"全部"_s})).size(), 2);
}

} // namespace

TEST_P(CustomersCore, ContactReportGroupsContactsUnderTheListedCustomers)
{
    const qint64 a = Customers::Add(db, Named(u"甲店"_s, u"浙江"_s), true);
    const qint64 b = Customers::Add(db, Named(u"乙店"_s), true);
    const qint64 c = Customers::Add(db, Named(u"丙店"_s), true);
    Customers::ContactInput first;
    first.office = u"0571-1"_s;
    first.position = u"经理"_s;
    Customers::ContactInput second;
    second.mobile = u"139"_s;
    Customers::AddContact(db, a, u"甲店"_s, first);
    Customers::AddContact(db, a, u"甲店"_s, second);
    Customers::AddContact(db, c, u"丙店"_s, second); // not in the list below

    // The list as shown: 乙店 first, then 甲店; 丙店 filtered out.
    TableData list;
    // The list carries Customers::Columns(), so the report can find ids, names and provinces by
    // field name.
    list.columns = Customers::Columns();
    // Builds one row in column order, filling only companyid, companyinfo and sf; every other cell
    // is null, so the report has to manage without them.
    const auto row = [&](qint64 id, const QString &name, const QString &province) {
        QVariantList r;
        for (const ColumnSpec &col : list.columns) {
            if (col.field == u"companyid"_s)
                r << id;
            else if (col.field == u"companyinfo"_s)
                r << name;
            else if (col.field == u"sf"_s)
                r << province;
            else
                r << QVariant();
        }
        return r;
    };
    // 乙店 is listed before 甲店, against the order of their ids, to show that the report follows the
    // list.
    list.rows = {row(b, u"乙店"_s, {}), row(a, u"甲店"_s, u"浙江"_s)};

    const TableData report = Customers::ContactReport(db, list);
    ASSERT_EQ(report.groupColumn, 0);
    // One row for 乙店, which has no contacts, plus one for each of 甲店's two contacts gives 3; 丙店's
    // contact is left out with 丙店.
    ASSERT_EQ(report.rows.size(), 3);
    const auto field = [&](int r, const QString &f) {
        for (int i = 0; i < report.columns.size(); ++i)
            if (report.columns.at(i).field == f)
                return report.rows.at(r).at(i).toString();
        const int more = int(report.moreFields.indexOf(f));
        return more < 0 ? u"<none>"_s
                        : report.rows.at(r).at(report.columns.size() + more).toString();
    };
    // A customer without contacts still appears, with empty contact cells.
    EXPECT_EQ(field(0, u"companyinfo"_s), u"乙店"_s);
    EXPECT_EQ(field(0, u"bgdh"_s), QString());
    // Contacts in the order they were filed, each carrying the customer's details.
    EXPECT_EQ(field(1, u"companyinfo"_s), u"甲店"_s);
    EXPECT_EQ(field(1, u"bgdh"_s), u"0571-1"_s);
    EXPECT_EQ(field(1, u"zw"_s), u"经理"_s);
    EXPECT_EQ(field(2, u"yddh"_s), u"139"_s);
    EXPECT_EQ(field(2, u"sf"_s), u"浙江"_s);
    // companyid comes back as the text of the id that Add returned.
    EXPECT_EQ(field(2, u"companyid"_s), QString::number(a));
}
