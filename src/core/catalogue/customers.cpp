/*
 * Builds the SQL for the customer list and its search strip, assembles the customer contact
 * report, and reads and writes customers in t_company_info and their contact rows in t_company_fz.
 * The list functions only return SqlStatements for the caller to run, while the editor functions
 * run their own queries through Db. Customer edits first pass through Check, which trims every box
 * and refuses an empty name or category. They then pass through BindFields, whose placeholder
 * names are used by both the insert and the update statements. Add, Update and Delete each run
 * inside one Transaction, while the contact functions run single statements without one.
 */
#include "core/catalogue/customers.h"

#include <algorithm>

#include "core/data/db.h"
#include "core/data/ids.h"
#include "core/fielderror.h"
#include "core/text/pinyin.h"

using namespace Qt::StringLiterals;

namespace mv::Customers {

namespace {

const QString kAll = u"select * from t_company_info"_s;

// Returns a trimmed copy of all nine boxes. The name is tested before the category, so a form with
// both empty reports only the name.
Input Check(const Input &input)
{
    Input c{input.name.trimmed(),
            input.category.trimmed(),
            input.address.trimmed(),
            input.province.trimmed(),
            input.holder.trimmed(),
            input.bank.trimmed(),
            input.taxNo.trimmed(),
            input.accountNo.trimmed(),
            input.remark.trimmed()};
    if (c.name.isEmpty())
        throw FieldError(NameField, u"请输入单位名称"_s);
    if (c.category.isEmpty())
        throw FieldError(CategoryField, u"请输入客户类别"_s);
    return c;
}

void BindFields(Query &q, const Input &c)
{
    // p stores the pinyin initials of the trimmed name, so the pym column searched by the pinyin
    // mode follows every rename through Add or Update.
    q.bind(u"n"_s, c.name)
        .bind(u"p"_s, PinyinInitials(c.name))
        .bind(u"k"_s, c.category)
        .bind(u"ad"_s, c.address)
        .bind(u"sf"_s, c.province)
        .bind(u"xm"_s, c.holder)
        .bind(u"h"_s, c.bank)
        .bind(u"sh"_s, c.taxNo)
        .bind(u"zh"_s, c.accountNo)
        .bind(u"bz"_s, c.remark);
}

void BindContact(Query &q, const ContactInput &c)
{
    // Contacts have no Check step, so their boxes are trimmed here while binding and no box is
    // required.
    q.bind(u"bg"_s, c.office.trimmed())
        .bind(u"yd"_s, c.mobile.trimmed())
        .bind(u"cz"_s, c.fax.trimmed())
        .bind(u"zz"_s, c.home.trimmed())
        .bind(u"em"_s, c.email.trimmed())
        .bind(u"bm"_s, c.department.trimmed())
        .bind(u"zw"_s, c.position.trimmed())
        .bind(u"bz"_s, c.remark.trimmed());
}

} // namespace

const QList<ColumnSpec> &Columns()
{
    using F = ColumnFormat;
    static const QList<ColumnSpec> columns = {
        {u"khmc"_s, u"分类"_s, F::Text, false, 80},
        {u"companyid"_s, u"代号"_s, F::Text, false, 50},
        {u"companyinfo"_s, u"单位名称"_s, F::Text, false, 160},
        {u"address"_s, u"地址"_s, F::Text, false, 150},
        {u"khh"_s, u"开户银行"_s, F::Text, false, 100},
        {u"zh"_s, u"账号"_s, F::Text, false, 120},
        {u"khxm"_s, u"开户名称"_s, F::Text, false, 90},
        {u"sh"_s, u"税号"_s, F::Text, false, 100},
        {u"sf"_s, u"省份"_s, F::Text, false, 60},
        {u"bz"_s, u"备注"_s, F::Text, false, 120},
    };
    return columns;
}

const QList<ColumnSpec> &ContactColumns()
{
    using F = ColumnFormat;
    static const QList<ColumnSpec> columns = {
        {u"companyid"_s, u"代号"_s, F::Text, false, 50},
        {u"bgdh"_s, u"办公电话"_s, F::Text, false, 100},
        {u"czdh"_s, u"传真电话"_s, F::Text, false, 100},
        {u"yddh"_s, u"移动电话"_s, F::Text, false, 100},
        {u"zzdh"_s, u"住宅电话"_s, F::Text, false, 100},
        {u"bm"_s, u"部门"_s, F::Text, false, 80},
        {u"zw"_s, u"职务"_s, F::Text, false, 80},
        {u"bz"_s, u"备注"_s, F::Text, false, 140},
    };
    return columns;
}

const QStringList &ModeCaptions()
{
    static const QStringList captions = {
        u"按[拼音码]"_s, u"按[代号]"_s, u"按[单位名称]"_s, u"按[省份]"_s, u"按[开户银行]"_s};
    return captions;
}

SqlStatement All()
{
    return {kAll, {}};
}

SqlStatement InClasses(const QStringList &classes)
{
    // An empty class list puts no condition on the list, so every customer is shown.
    if (classes.isEmpty())
        return All();
    SqlStatement st;
    // CategoryCondition is given st so that the values of the khmc condition can be bound on the
    // same statement whose text it extends.
    st.sql = kAll + u" where "_s + CategoryCondition(u"khmc"_s, classes, st);
    return st;
}

SqlStatement Search(int mode, const QString &text, bool exact)
{
    const QString t = SearchText(text.trimmed());
    SqlStatement st;
    // Trace of the code mode: "42" gives companyid=42; an empty fuzzy text lists every customer;
    // "12a" throws UserError.
    if (mode == kIdMode) {
        qint64 id = 0;
        if (!t.isEmpty()) {
            // Only the digits 0 to 9 pass, so "-5" and "1.0" throw. A run of digits too long for
            // qint64 passes this test but fails toLongLong, and throws too.
            bool ok = std::all_of(t.cbegin(), t.cend(), [](QChar c) {
                return c >= u'0' && c <= u'9';
            });
            if (ok)
                id = t.toLongLong(&ok);
            if (!ok)
                throw UserError(ModeCaptions().at(kIdMode) + u"查询只能输入整数，请重新输入"_s);
        } else if (!exact) {
            return All();
        }
        // With exact set and an empty text, id stays 0 and the statement looks for code 0.
        st.sql = kAll + u" where companyid=:a"_s;
        st.bind(u"a"_s, id);
        return st;
    }
    // The list is indexed by mode; slot 1 is empty because the code mode has already returned.
    // qBound clamps any other mode into 0..4, so mode -1 searches pym and mode 9 searches khh.
    static const QStringList columns = {u"pym"_s, {}, u"companyinfo"_s, u"sf"_s, u"khh"_s};
    const QString column = columns.value(qBound(0, mode, int(columns.size()) - 1));
    if (!exact && t.isEmpty())
        return All(); // an empty fuzzy text adds no condition
    if (exact) {
        st.sql = kAll + u" where "_s + column + u"=:a"_s;
        st.bind(u"a"_s, t);
    } else {
        // A fuzzy search matches anywhere in the column: the text is escaped for LIKE, with
        // backslash as the escape character, and wrapped in %.
        st.sql = kAll + u" where "_s + column + u" like :a escape '\\'"_s;
        st.bind(u"a"_s, u'%' + LikeEscaped(t) + u'%');
    }
    return st;
}

SqlStatement ContactsOf(qint64 companyId)
{
    SqlStatement st{u"select * from t_company_fz where companyid=:a"_s, {}};
    return st.bind(u"a"_s, companyId);
}

SqlStatement AllContacts()
{
    return {u"select * from t_company_fz"_s, {}};
}

TableData ContactReport(Db &db, const TableData &customers)
{
    using F = ColumnFormat;
    TableData report;
    report.title = u"客户联系信息"_s;
    // There are nine columns: the customer name at index 0, followed by the eight contact fields
    // in the order the loop below appends them.
    report.columns = {
        {u"companyinfo"_s, u"单位名称"_s, F::Text, false, 160},
        {u"bgdh"_s, u"办公电话"_s, F::Text, false, 100},
        {u"yddh"_s, u"移动电话"_s, F::Text, false, 100},
        {u"czdh"_s, u"传真电话"_s, F::Text, false, 100},
        {u"zzdh"_s, u"住宅电话"_s, F::Text, false, 100},
        {u"email"_s, u"电子邮件"_s, F::Text, false, 140},
        {u"bm"_s, u"部门"_s, F::Text, false, 80},
        {u"zw"_s, u"职务"_s, F::Text, false, 80},
        {u"bz"_s, u"备注"_s, F::Text, false, 140},
    };
    // Rows are grouped by column 0, the customer name, so all lines of one customer fall into one
    // group.
    report.groupColumn = 0;
    // The customer's own details, for templates that print them in the group heading.
    report.moreFields = {u"companyid"_s, u"khmc"_s, u"address"_s, u"sf"_s};

    // Looks for a field among the shown columns first, then among moreFields, which are counted
    // after the columns. For example, with 10 columns and moreFields {x}, x is index 10. Returns
    // -1 when the field is absent.
    const auto indexOf = [&customers](const QString &field) {
        for (int i = 0; i < customers.columns.size(); ++i)
            if (customers.columns.at(i).field == field)
                return i;
        for (int i = 0; i < customers.moreFields.size(); ++i)
            if (customers.moreFields.at(i) == field)
                return int(customers.columns.size()) + i;
        return -1;
    };
    const int idColumn = indexOf(u"companyid"_s);
    // Without a companyid column no contacts can be looked up, so the report keeps its columns and
    // has no rows.
    if (idColumn < 0)
        return report;
    QList<int> customerColumns;
    for (const QString &field : {u"companyinfo"_s, u"khmc"_s, u"address"_s, u"sf"_s})
        customerColumns << indexOf(field);
    // A missing column (-1) or a short row gives an empty value instead of an out-of-range access.
    const auto cell = [](const QVariantList &row, int column) {
        return column >= 0 && column < row.size() ? row.at(column) : QVariant();
    };

    // The same Query is rebound and executed for each customer, and is finished once after the
    // loop.
    Query &contacts =
        db.prepared(u"select bgdh, yddh, czdh, zzdh, email, bm, zw, bz from t_company_fz "
                    "where companyid=:a order by id"_s);
    for (const QVariantList &customer : customers.rows) {
        const QVariant name = cell(customer, customerColumns.at(0));
        const QVariantList details = {cell(customer, idColumn),
                                      cell(customer, customerColumns.at(1)),
                                      cell(customer, customerColumns.at(2)),
                                      cell(customer, customerColumns.at(3))};
        // The code cell goes through toLongLong, so an empty or non-numeric cell looks up code 0.
        contacts.bind(u"a"_s, cell(customer, idColumn).toLongLong()).exec();
        bool any = false;
        while (contacts.next()) {
            any = true;
            QVariantList line{name};
            for (const QString &field : {u"bgdh"_s,
                                         u"yddh"_s,
                                         u"czdh"_s,
                                         u"zzdh"_s,
                                         u"email"_s,
                                         u"bm"_s,
                                         u"zw"_s,
                                         u"bz"_s})
                line << contacts.value(field);
            // Each line is the name, the eight contact values, then the four details, matching
            // columns followed by moreFields. A customer with two contacts gives two such lines.
            report.rows << line + details;
        }
        // A customer with no contact rows still gets one line: the name, eight empty values and
        // the details.
        if (!any) {
            QVariantList line{name};
            for (int i = 1; i < report.columns.size(); ++i)
                line << QVariant();
            report.rows << line + details;
        }
    }
    contacts.finish();
    return report;
}

std::optional<Input> Find(Db &db, qint64 id)
{
    Query q(db,
            u"select companyinfo, khmc, address, sf, khxm, khh, sh, zh, bz from t_company_info "
            "where companyid=:i"_s);
    q.bind(u"i"_s, id);
    // The stored texts are returned as they are, without trimming.
    if (!q.first())
        return std::nullopt;
    return Input{q.text(u"companyinfo"_s),
                 q.text(u"khmc"_s),
                 q.text(u"address"_s),
                 q.text(u"sf"_s),
                 q.text(u"khxm"_s),
                 q.text(u"khh"_s),
                 q.text(u"sh"_s),
                 q.text(u"zh"_s),
                 q.text(u"bz"_s)};
}

qint64 Add(Db &db, const Input &input, bool refuseDuplicate)
{
    // Check runs before the transaction opens, so a missing name or category touches nothing.
    const Input c = Check(input);
    Transaction tx(db);
    if (refuseDuplicate) {
        // The duplicate test reads t_company_info_detail, not t_company_info, and compares the
        // trimmed name exactly.
        Query find(db, u"select companyinfo from t_company_info_detail where companyinfo=:a"_s);
        find.bind(u"a"_s, c.name);
        if (find.first())
            throw FieldError(NameField,
                             u"\""_s + find.text(u"companyinfo"_s) + u"\"已经存在,请重新输入"_s);
    }
    // The code is drawn inside the same transaction as the insert; if anything throws, commit is
    // not reached.
    const qint64 id = NextId(db, IdKind::Customer);
    Query q(db,
            u"insert into t_company_info(companyid, companyinfo, pym, khmc, address, sf, khxm, "
            "khh, sh, zh, bz) values(:i, :n, :p, :k, :ad, :sf, :xm, :h, :sh, :zh, :bz)"_s);
    q.bind(u"i"_s, id);
    BindFields(q, c);
    q.exec();
    tx.commit();
    return id;
}

void Update(Db &db, qint64 id, const Input &input)
{
    const Input c = Check(input);
    Transaction tx(db);
    Query q(db,
            u"update t_company_info set companyinfo=:n, pym=:p, khmc=:k, address=:ad, sf=:sf, "
            "khxm=:xm, khh=:h, sh=:sh, zh=:zh, bz=:bz where companyid=:i"_s);
    BindFields(q, c);
    // Rows affected are not checked, so an unknown id changes nothing here and raises no error.
    q.bind(u"i"_s, id).exec();
    // Settlement rows keyed by this code get the new name before the same commit;
    // t_company_fz.company keeps the name each contact was filed under.
    for (const QString &table : {u"t_ysjs_detail"_s, u"t_yfjs_detail"_s})
        Query(db, u"update "_s + table + u" set companyinfo=:n where companyid=:i"_s)
            .bind(u"n"_s, c.name)
            .bind(u"i"_s, id)
            .exec();
    tx.commit();
}

void Delete(Db &db, qint64 id)
{
    Transaction tx(db);
    // Contacts are deleted before the customer, and both statements run before the single commit.
    Query(db, u"delete from t_company_fz where companyid=:a"_s).bind(u"a"_s, id).exec();
    Query(db, u"delete from t_company_info where companyid=:a"_s).bind(u"a"_s, id).exec();
    tx.commit();
}

std::optional<Contact> LoadContact(Db &db, qint64 id)
{
    Query q(db,
            u"select company, bgdh, yddh, czdh, zzdh, email, bm, zw, bz from t_company_fz "
            "where id=:i"_s);
    q.bind(u"i"_s, id);
    if (!q.first())
        return std::nullopt;
    return Contact{q.text(u"company"_s),
                   {q.text(u"bgdh"_s),
                    q.text(u"yddh"_s),
                    q.text(u"czdh"_s),
                    q.text(u"zzdh"_s),
                    q.text(u"email"_s),
                    q.text(u"bm"_s),
                    q.text(u"zw"_s),
                    q.text(u"bz"_s)}};
}

qint64 AddContact(Db &db, qint64 companyId, const QString &company, const ContactInput &input)
{
    Query q(db,
            u"insert into t_company_fz(companyid, company, bgdh, yddh, czdh, zzdh, email, bm, "
            "zw, bz) values(:i, :c, :bg, :yd, :cz, :zz, :em, :bm, :zw, :bz)"_s);
    q.bind(u"i"_s, companyId).bind(u"c"_s, company);
    BindContact(q, input);
    q.exec();
    // Returns the id the database assigned to the new row; this id is what LoadContact,
    // UpdateContact and DeleteContact take.
    return q.lastInsertId();
}

void UpdateContact(Db &db, qint64 id, const ContactInput &input)
{
    // The filed customer name and code are not part of this update; only the eight boxes change.
    Query q(db,
            u"update t_company_fz set bgdh=:bg, yddh=:yd, czdh=:cz, zzdh=:zz, email=:em, bm=:bm, "
            "zw=:zw, bz=:bz where id=:i"_s);
    BindContact(q, input);
    q.bind(u"i"_s, id).exec();
}

void DeleteContact(Db &db, qint64 id)
{
    Query(db, u"delete from t_company_fz where id=:a"_s).bind(u"a"_s, id).exec();
}

} // namespace mv::Customers
