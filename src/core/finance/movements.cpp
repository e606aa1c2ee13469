/*
 * Books money movements into the settlement, income/expense and account tables. Definitions holds
 * one MovementDef per MovementKind. CheckMovementInput validates the editor's boxes in that kind's
 * order. PostMovement resolves the counterparty and handler ids, then calls Book inside a
 * transaction and appends the money journal entry. Book is shared with the cash box handover: it
 * draws one settlement number and writes t_js_detail, the counterparty's totals, t_sz_detail and
 * the account row, keeping amount = qcje + sr - zc. AccountsCustomer finds or creates the
 * pseudo-customer that bank movements are booked against.
 */
#include "core/finance/movements.h"

#include "core/admin/session.h"
#include "core/audit/journal.h"
#include "core/data/clock.h"
#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/data/ids.h"
#include "core/fielderror.h"
#include "core/pos/posting.h"
#include "core/pos/postingparts.h"
#include "core/text/numbers.h"
#include "core/text/pinyin.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString kChooseAccount = u"请选择有效【账户】"_s;
const QString kEnterAmount = u"请输入操作金额"_s;

const QList<MovementDef> &Definitions()
{
    using K = MovementKind;
    // Movement() indexes this list by the enum's integer value, so each entry must sit at its
    // kind's position. Deposit and Withdrawal have no counterparty box and check the handler
    // first. The four loan kinds check the counterparty first. The two other-income/expense kinds
    // need both boxes and check the handler first.
    static const QList<MovementDef> defs = {
        {K::Deposit,
         u"存入"_s,
         u"银行存取"_s,
         u"账户存入"_s,
         true,
         u"存入账户"_s,
         u"存入金额"_s,
         false,
         true,
         u"请选择有效【存入账户】"_s,
         u"请输入存入金额"_s},
        {K::Withdrawal,
         u"取出"_s,
         u"银行存取"_s,
         u"账户取出"_s,
         false,
         u"取出账户"_s,
         u"取出金额"_s,
         false,
         true,
         u"请选择有效【取出账户】"_s,
         u"请输入取出金额"_s},
        {K::Borrow,
         u"借入"_s,
         u"对外借入"_s,
         u"账户借入"_s,
         true,
         u"收款账户"_s,
         u"借入金额"_s,
         true,
         false,
         kChooseAccount,
         kEnterAmount},
        {K::Repay,
         u"还款"_s,
         u"对外借入"_s,
         u"账户还款"_s,
         false,
         u"还款账户"_s,
         u"还款金额"_s,
         true,
         false,
         kChooseAccount,
         kEnterAmount},
        {K::Lend,
         u"借出"_s,
         u"对外借出"_s,
         u"账户借出"_s,
         false,
         u"借出账户"_s,
         u"借出金额"_s,
         true,
         false,
         kChooseAccount,
         kEnterAmount},
        {K::Recover,
         u"收回"_s,
         u"对外借出"_s,
         u"账户收款"_s,
         true,
         u"收回账户"_s,
         u"收回金额"_s,
         true,
         false,
         kChooseAccount,
         kEnterAmount},
        {K::OtherIncome,
         u"收入"_s,
         u"其它收入"_s,
         u"其它收入"_s,
         true,
         u"收入账户"_s,
         u"收入金额"_s,
         true,
         true,
         kChooseAccount,
         kEnterAmount},
        {K::OtherExpense,
         u"支出"_s,
         u"其它支出"_s,
         u"其它支出"_s,
         false,
         u"支出账户"_s,
         u"支出金额"_s,
         true,
         true,
         kChooseAccount,
         kEnterAmount},
    };
    return defs;
}

// Returns 0 for an empty name and for a name with no row; with duplicate names, the first row
// returned wins. The query comes from db.prepared by reference and is finished before returning.
qint64 LookupId(Db &db, const QString &sql, const QString &column, const QString &name)
{
    if (name.isEmpty())
        return 0;
    Query &find = db.prepared(sql);
    find.bind(u"a"_s, name);
    qint64 id = 0;
    if (find.first())
        id = find.integer(column);
    find.finish();
    return id;
}

} // namespace

QString MovementDef::category() const
{
    return income ? u"收入"_s : u"支出"_s;
}

const MovementDef &Movement(MovementKind kind)
{
    return Definitions().at(int(kind));
}

double CheckMovementInput(const MovementInput &input)
{
    const MovementDef &def = Movement(input.kind);
    // Whitespace-only text counts as empty.
    const auto require = [](const QString &text, const QString &field, const QString &message) {
        if (text.trimmed().isEmpty())
            throw FieldError(field, message);
    };
    const auto counterparty = [&] {
        if (def.counterparty)
            require(input.counterparty, MovementField::Counterparty, u"请选择有效【对方单位】"_s);
    };
    const auto handler = [&] {
        require(input.handler, MovementField::Handler, u"请选择有效【经办人】"_s);
    };
    // This order decides which refusal the user sees first when several boxes are empty.
    if (def.handlerFirst) {
        handler();
        counterparty();
    } else {
        counterparty();
        handler();
    }
    require(input.account, MovementField::Account, def.accountRefusal);
    // An empty amount reads as 0 and is then refused just below with the kind's own message.
    const double amount = ReadNumberBox(input.amount, MovementField::Amount, def.amountLabel, 0.0);
    if (amount == 0)
        throw FieldError(MovementField::Amount, def.amountRefusal);
    return amount;
}

qint64 AccountsCustomer(Db &db)
{
    const qint64 found = LookupId(db,
                                  u"select companyid from t_company_info where companyinfo=:a"_s,
                                  u"companyid"_s,
                                  kAccountsCustomer);
    // LookupId gives 0 both for no row and for an empty name, so only a positive id counts as
    // found.
    if (found > 0)
        return found;
    const QString customerClass = u"期初新增"_s;
    // The class must exist before a customer that names it is inserted.
    EnsureCustomerClass(db, customerClass);
    const qint64 id = NextId(db, IdKind::Customer);
    Query(db,
          u"insert into t_company_info(companyid, companyinfo, khmc, pym, bz) "
          "values(:i, :a, :k, :p, :b)"_s)
        .bind(u"i"_s, id)
        .bind(u"a"_s, kAccountsCustomer)
        .bind(u"k"_s, customerClass)
        .bind(u"p"_s, PinyinInitials(kAccountsCustomer))
        .bind(u"b"_s, u"财务临时账号,勿删"_s)
        .exec();
    return id;
}

qint64 Book(Db &db, const BookEntry &e)
{
    const qint64 number = NextId(db, IdKind::Settlement);
    // Expense entries move the counterparty totals and a created account down: an expense of 50
    // becomes -50.
    const double signedAmount = e.income ? e.amount : -e.amount;

    // companyinfo is written NULL when companyName is empty, which is the case for every
    // PostMovement booking.
    db.prepared(u"insert into t_js_detail(jsbseqid, jslx, ywlx, companyid, companyinfo, amount, "
                "jsamount, yjs, wjs, userid, jbrid, fsrq, czrq, bz) values(:n, :jslx, :ywlx, "
                ":c, :ci, :a, :a2, :a3, 0, :u, :j, :f, :cz, :bz)"_s)
        .bind(u"n"_s, number)
        .bind(u"jslx"_s, e.jslx)
        .bind(u"ywlx"_s, e.ywlx)
        .bind(u"c"_s, e.companyId)
        .bind(u"ci"_s, e.companyName.isEmpty() ? QVariant() : QVariant(e.companyName))
        .bind(u"a"_s, e.amount)
        .bind(u"a2"_s, e.amount)
        .bind(u"a3"_s, e.amount)
        .bind(u"u"_s, e.userId)
        .bind(u"j"_s, e.handlerId)
        .bind(u"f"_s, e.fsrq)
        .bind(u"cz"_s, e.czrq)
        .bind(u"bz"_s, e.remark)
        .exec();

    // A counterparty lookup that found nothing gives id 0. The totals update is then skipped,
    // while the documents still record companyid 0.
    if (e.companyId > 0) {
        // receivableSide picks the ys pair (the cash box) or the yf pair (editor movements). Both
        // columns of the pair get the same signed amount, and coalesce counts NULL as 0.
        db.prepared(e.receivableSide
                        ? u"update t_company_info set amountys=coalesce(amountys,0)+:a, "
                          "ysyjs=coalesce(ysyjs,0)+:b where companyid=:c"_s
                        : u"update t_company_info set amountyf=coalesce(amountyf,0)+:a, "
                          "yfyjs=coalesce(yfyjs,0)+:b where companyid=:c"_s)
            .bind(u"a"_s, signedAmount)
            .bind(u"b"_s, signedAmount)
            .bind(u"c"_s, e.companyId)
            .exec();
    }

    // Income fills sr and srzh, expense fills zc and zczh. The other side's account column is NULL
    // and its amount 0.
    db.prepared(u"insert into t_sz_detail(szlb, szxm, jsbseqid, companyid, sr, srzh, zc, zczh, "
                "amount, jsfs, jbrid, userid, fsrq, kprq, bz) values(:lb, :xm, :n, :c, :sr, "
                ":srzh, :zc, :zczh, :a, :jsfs, :j, :u, :f, :k, :bz)"_s)
        .bind(u"lb"_s, e.income ? u"收入"_s : u"支出"_s)
        .bind(u"xm"_s, e.szxm)
        .bind(u"n"_s, number)
        .bind(u"c"_s, e.companyId)
        .bind(u"sr"_s, e.income ? e.amount : 0.0)
        .bind(u"srzh"_s, e.income ? QVariant(e.account) : QVariant())
        .bind(u"zc"_s, e.income ? 0.0 : e.amount)
        .bind(u"zczh"_s, e.income ? QVariant() : QVariant(e.account))
        .bind(u"a"_s, e.amount)
        .bind(u"jsfs"_s, QString())
        .bind(u"j"_s, e.handlerId)
        .bind(u"u"_s, e.userId)
        .bind(u"f"_s, e.fsrq)
        .bind(u"k"_s, e.kprq)
        .bind(u"bz"_s, e.remark)
        .exec();

    // An expense adds to zc and subtracts from amount, keeping amount = qcje + sr - zc. Example:
    // qcje 100 with an expense of 30 gives zc +30 and amount 70.
    Query &account = db.prepared(e.income ? u"update t_yh_detail set sr=coalesce(sr,0)+:a, "
                                            "amount=coalesce(amount,0)+:b where yhname=:n"_s
                                          : u"update t_yh_detail set zc=coalesce(zc,0)+:a, "
                                            "amount=coalesce(amount,0)-:b where yhname=:n"_s);
    account.bind(u"a"_s, e.amount).bind(u"b"_s, e.amount).bind(u"n"_s, e.account).exec();
    // When no row has that account name, a row is created only with createAccount. Otherwise the
    // entry is written with no account row changed.
    if (account.rowsAffected() == 0 && e.createAccount) {
        Query(db,
              u"insert into t_yh_detail(yhname, qcje, sr, zc, amount) "
              "values(:n, 0, :sr, :zc, :a)"_s)
            .bind(u"n"_s, e.account)
            .bind(u"sr"_s, e.income ? e.amount : 0.0)
            .bind(u"zc"_s, e.income ? 0.0 : e.amount)
            .bind(u"a"_s, signedAmount)
            .exec();
    }
    return number;
}

MovementResult
PostMovement(Db &db, const Session &session, const Clock &clock, const MovementInput &input)
{
    // Validation runs before the transaction opens, so a refusal writes nothing.
    const double amount = CheckMovementInput(input);
    const MovementDef &def = Movement(input.kind);
    const QDateTime now = clock.now();
    BookEntry entry;
    entry.jslx = def.jslx;
    entry.ywlx = def.ywlx;
    entry.szxm = def.szxm;
    entry.income = def.income;
    entry.account = input.account.trimmed();
    entry.amount = amount;
    entry.userId = session.userId;
    // fsrq holds only a date, the chosen one or today's, while czrq and kprq take the full clock
    // time.
    entry.fsrq = DateText(input.date.isValid() ? input.date : now.date());
    entry.czrq = DateTimeText(now);
    entry.kprq = entry.czrq;
    entry.remark = input.remark.trimmed();
    MovementResult result;
    try {
        Transaction tx(db);
        // The lookups run inside the transaction, so an insert by AccountsCustomer rolls back with
        // the rest.
        entry.companyId =
            def.counterparty
                ? LookupId(db,
                           u"select companyid from t_company_info where companyinfo=:a"_s,
                           u"companyid"_s,
                           input.counterparty.trimmed())
                : AccountsCustomer(db);
        // An unknown handler name yields handlerId 0 rather than a refusal.
        entry.handlerId = LookupId(db,
                                   u"select userid from t_user_info_detail where name=:a"_s,
                                   u"userid"_s,
                                   input.handler.trimmed());
        result.settlement = Book(db, entry);
        JournalEntry j;
        j.kind = JournalKind::Movement;
        j.object = def.ywlx + u' ' + entry.account;
        j.settlement = result.settlement;
        j.total = amount;
        j.detail = entry.remark;
        AppendJournal(db, session, clock, j);
        tx.commit();
    } catch (const DbError &e) {
        throw PostingFailed(u"操作失败"_s, e.message());
    }
    // companyId is the resolved id, which is 0 when the counterparty named no row.
    result.companyId = entry.companyId;
    result.amount = amount;
    return result;
}

} // namespace mv
