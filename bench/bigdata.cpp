/*
 * Builds a large sample data file for the benchmarks. CreateDataFile lays down the schema, and
 * then a small SQLite wrapper opens the same file. The bill indexes are dropped, and one
 * transaction inserts users, items with their store, stock and jxc rows, members, and generated
 * bills with their lines and member journal rows. The indexes are rebuilt inside that transaction,
 * and the file is switched to WAL after the commit. SharedBigDataFile hands out one path per
 * process and builds the file only when nothing exists at that path. Every failing SQLite call
 * throws DbError.
 */
#include "bigdata.h"

#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/admin/password.h"
#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/data/schema.h"
#include "core/text/pinyin.h"

using namespace Qt::StringLiterals;

namespace mv::bench {

namespace {

// The bulk load goes straight through SQLite: a generator, not business code.
class Raw
{
public:
    explicit Raw(const QString &path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK)
            fail("open");
    }
    ~Raw()
    {
        sqlite3_close(m_db);
    }
    Raw(const Raw &) = delete;
    Raw &operator=(const Raw &) = delete;

    void exec(const std::string &sql)
    {
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    sqlite3_stmt *prepare(const std::string &sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            fail(sql);
        return st;
    }
    // Only statements that return no rows fit here: a returned row or an error both throw. The
    // reset keeps the statement ready for its next binding, but it does not clear earlier
    // bindings.
    void step(sqlite3_stmt *st)
    {
        if (sqlite3_step(st) != SQLITE_DONE)
            fail(sqlite3_sql(st));
        sqlite3_reset(st);
    }
    // The message is SQLite's last error text with the failing SQL appended in brackets, for
    // example "… [drop index x]".
    [[noreturn]] void fail(const std::string &what)
    {
        throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)) + u" ["_s
                      + QString::fromStdString(what) + u']');
    }
    sqlite3 *handle()
    {
        return m_db;
    }

private:
    sqlite3 *m_db = nullptr;
};

// SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as Utf8(...) may be destroyed
// right after the bind.
void Text(sqlite3_stmt *st, int i, const std::string &s)
{
    sqlite3_bind_text(st, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

std::string Utf8(const QString &s)
{
    return s.toStdString();
}

} // namespace

void BuildBigDataFile(const QString &path, const BigDataSize &size)
{
    // The schema must exist before Raw opens the file, because the drops and inserts below rely on
    // its tables and indexes.
    CreateDataFile(path, HashPassword(u"888"_s));
    Raw db(path);
    // The load runs with the rollback journal and without syncs. WAL is set again only at the very
    // end.
    db.exec("pragma journal_mode=delete");
    db.exec("pragma synchronous=off");

    // The bill indexes are dropped for the load and built again afterwards: much faster.
    std::vector<std::string> indexes;
    {
        // Indexes with null sql are SQLite's automatic ones and cannot be dropped or recreated.
        // Both queries use the same filter, so the saved statements match the dropped names.
        sqlite3_stmt *st = db.prepare("select sql from sqlite_master where type='index' and sql "
                                      "is not null and tbl_name in ('t_bill_header', "
                                      "'t_bill_detail', 't_member_gz')");
        while (sqlite3_step(st) == SQLITE_ROW)
            indexes.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        st = db.prepare("select name from sqlite_master where type='index' and sql is not null "
                        "and tbl_name in ('t_bill_header', 't_bill_detail', 't_member_gz')");
        std::vector<std::string> names;
        while (sqlite3_step(st) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        for (const std::string &n : names)
            db.exec("drop index " + n);
    }

    // Every insert and the index rebuild share this one transaction, which commits below.
    db.exec("begin");
    db.exec("insert into t_member_dj(hydj, djzk, zkqy) values('金卡', 85, 1)");
    db.exec("insert into t_kh_class(khmc, parentname, isbase) values('销售商', '全部', 0)");
    db.exec("insert into t_company_info(companyid, companyinfo, khmc, pym) "
            "values(1, '散客', '销售商', 'sk')");
    {
        sqlite3_stmt *user =
            db.prepare("insert into t_user_info(userid, userbh, name) values(?1, ?1, ?2)");
        // Ten users, 2 to 11, with userid and userbh both bound from ?1. The bills' guides are
        // drawn from this range.
        for (int u = 2; u <= 11; ++u) {
            sqlite3_bind_int(user, 1, u);
            Text(user, 2, Utf8(u"员工"_s + QString::number(u)));
            db.step(user);
        }
        sqlite3_finalize(user);
    }

    // A fixed seed gives every build the same bills.
    std::mt19937 rng(20260501);
    // Prices are indexed by goodsid, so slot 0 is unused and the vector holds items + 1 entries.
    std::vector<double> itemPrice(static_cast<size_t>(size.items) + 1);
    {
        sqlite3_stmt *item = db.prepare(
            "insert into t_goods_info(goodsid, goods, pym, class, price, tm, zbtm, jjtc, dpjfqy, "
            "dpjf) values(?, ?, ?, '全部', ?, ?, ?, 1, ?, 1)");
        sqlite3_stmt *store =
            db.prepare("insert into t_store(store, goodsid, total, amount, price) "
                       "values('', ?, 1000, 3000, 3)");
        sqlite3_stmt *stock = db.prepare(
            "insert into t_stock(goodsid, total, amount, price) values(?, 1000, 3000, 3)");
        sqlite3_stmt *jxc = db.prepare(
            "insert into t_jxc(goodsid, totalqc, amountqc, total, amount) values(?, 1000, 3000, "
            "1000, 3000)");
        for (int i = 1; i <= size.items; ++i) {
            const QString name = u"洗剪吹套餐"_s + QString::number(i);
            // Prices range from 10 to 209; item 205, for example, costs 15.
            itemPrice[static_cast<size_t>(i)] = 10 + i % 200;
            sqlite3_bind_int64(item, 1, i);
            Text(item, 2, Utf8(name));
            Text(item, 3, Utf8(PinyinInitials(name)));
            sqlite3_bind_double(item, 4, itemPrice[static_cast<size_t>(i)]);
            // Item i gets barcode 6900000000000 + i, for example "6900000000005" for item 5.
            Text(item, 5, std::to_string(6900000000000LL + i));
            Text(item, 6, Utf8(u"Z"_s + QString::number(i)));
            // Items whose number divides by 3 get 0 here, and every other item gets 1. The bill
            // lines below set jfbs by the same rule.
            sqlite3_bind_int(item, 7, i % 3 != 0);
            db.step(item);
            for (sqlite3_stmt *st : {store, stock, jxc}) {
                sqlite3_bind_int64(st, 1, i);
                db.step(st);
            }
        }
        for (sqlite3_stmt *st : {item, store, stock, jxc})
            sqlite3_finalize(st);
    }
    {
        sqlite3_stmt *member = db.prepare(
            "insert into t_member(memberid, card, member, pym, hydj, djzk, jf, dzqb, kycs, xfcs, "
            "jdrq) values(?, ?, ?, ?, '金卡', 85, 1000, 1000, 100, 0, '2020-12-31 00:00:00')");
        // Member i gets card 100000 + i, so member 1 has card "100001".
        for (int i = 1; i <= size.members; ++i) {
            const QString name = u"会员"_s + QString::number(i);
            sqlite3_bind_int64(member, 1, i);
            Text(member, 2, std::to_string(100000 + i));
            Text(member, 3, Utf8(name));
            Text(member, 4, Utf8(PinyinInitials(name)));
            db.step(member);
        }
        sqlite3_finalize(member);
    }
    {
        sqlite3_stmt *header = db.prepare(
            "insert into t_bill_header(bseqid, ywlx, companyid, card, zdzk, zkje, amount, yjs, "
            "xjje, ssje, zlje, userid, jbrid, store, fsrq, czrq, jfamount, kdsl, bz, qxjb, qxfsrq) "
            "values(?1, ?2, 1, ?3, 100, 0, ?4, ?4, ?4, ?4, 0, ?5, ?6, '', ?7, ?8, ?9, 1, '', 1, "
            "?8)");
        sqlite3_stmt *line = db.prepare(
            "insert into t_bill_detail(bseqid, ywlx, goodsid, companyid, memberid, price, total, "
            "amount, userid, cxyid, cb, ml, mll, store, jjtc, fsrq, czrq, tjyf, bz, jf, jfbs) "
            "values(?1, ?2, ?3, 1, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, '', ?6, ?13, ?14, ?15, "
            "'', 0, ?16)");
        sqlite3_stmt *journal = db.prepare(
            "insert into t_member_gz(card, cznr, amount, xfjf, fsrq, userid, bseqid, bz) "
            "values(?, ?, ?, ?, ?, ?, ?, '综合结算')");
        // The bill count is estimated as billLines / 3, since a bill averages three lines. Bill b
        // falls on day (b - 1) * days / bills, capped at the last day. With 200000 lines, that
        // gives 66666 bills over 1826 days, and bill 33334 lands on day 913.
        const QDate first(2021, 1, 1);
        const qint64 days = first.daysTo(QDate(2025, 12, 31)) + 1;
        const qint64 bills = size.billLines / 3;
        int written = 0;
        for (qint64 b = 1; written < size.billLines; ++b) {
            const QDate day = first.addDays(std::min(days - 1, (b - 1) * days / bills));
            const std::string fsrq = Utf8(DateText(day));
            // Bill times fall between 10:00:00 and 19:59:59.
            const QTime at(10 + static_cast<int>(rng() % 10),
                           static_cast<int>(rng() % 60),
                           static_cast<int>(rng() % 60));
            const std::string czrq = Utf8(DateTimeText(QDateTime(day, at)));
            // About one bill in ten is a return. Its sign makes every quantity, amount, cost and
            // margin negative.
            const bool isReturn = rng() % 10 == 0;
            const std::string ywlx = isReturn ? "零售退回" : "零售出库";
            const double sign = isReturn ? -1 : 1;
            const bool member = rng() % 10 < 4;
            // A member is drawn for every bill but is used only when the bill is a member sale,
            // which is about four bills in ten.
            const int memberId = 1 + static_cast<int>(rng() % static_cast<unsigned>(size.members));
            const int cashier = 1 + static_cast<int>(rng() % 3);
            // Half the bills have no guide (0); the rest get one of users 2 to 11.
            const int guide = rng() % 2 ? 2 + static_cast<int>(rng() % 10) : 0;
            // The line count is cut to what is still owed, so exactly billLines lines get written.
            // For example, with 199998 already written, a draw of 4 becomes 2.
            const int lines = std::min(1 + static_cast<int>(rng() % 5), size.billLines - written);
            double amount = 0;
            for (int k = 0; k < lines; ++k) {
                const int item = 1 + static_cast<int>(rng() % static_cast<unsigned>(size.items));
                const double price = itemPrice[static_cast<size_t>(item)];
                const double q = sign * (1 + rng() % 3);
                sqlite3_bind_int64(line, 1, b);
                Text(line, 2, ywlx);
                sqlite3_bind_int(line, 3, item);
                // The null must be bound explicitly, because the reset in step keeps the previous
                // bill's member id.
                if (member)
                    sqlite3_bind_int(line, 4, memberId);
                else
                    sqlite3_bind_null(line, 4);
                sqlite3_bind_double(line, 5, price);
                sqlite3_bind_double(line, 6, q);
                sqlite3_bind_double(line, 7, q * price);
                sqlite3_bind_int(line, 8, cashier);
                sqlite3_bind_int(line, 9, guide);
                // The cost is 3 per unit, the same as the stock price. At price 10, the margin per
                // unit is 7 and the rate is 70.
                sqlite3_bind_double(line, 10, q * 3);
                sqlite3_bind_double(line, 11, q * (price - 3));
                sqlite3_bind_double(line, 12, (price - 3) / price * 100);
                Text(line, 13, fsrq);
                Text(line, 14, czrq);
                // The first seven characters of the date text.
                Text(line, 15, fsrq.substr(0, 7));
                sqlite3_bind_int(line, 16, item % 3 != 0);
                db.step(line);
                amount += q * price;
            }
            written += lines;
            const std::string card = member ? std::to_string(100000 + memberId) : std::string();
            // Points are the amount over 10, truncated toward zero: 257 gives 25, and a return of
            // -257 gives -25.
            const double points = member ? std::trunc(amount / 10) : 0;
            // The header goes in after its lines, because its amount is their sum. It shares the
            // lines' bseqid, b.
            sqlite3_bind_int64(header, 1, b);
            Text(header, 2, ywlx);
            Text(header, 3, card);
            sqlite3_bind_double(header, 4, amount);
            sqlite3_bind_int(header, 5, cashier);
            sqlite3_bind_int(header, 6, guide);
            Text(header, 7, fsrq);
            Text(header, 8, czrq);
            sqlite3_bind_double(header, 9, points);
            db.step(header);
            if (member) {
                Text(journal, 1, card);
                Text(journal, 2, ywlx);
                sqlite3_bind_double(journal, 3, amount);
                sqlite3_bind_double(journal, 4, points);
                Text(journal, 5, czrq);
                sqlite3_bind_int(journal, 6, cashier);
                sqlite3_bind_int64(journal, 7, b);
                db.step(journal);
            }
        }
        for (sqlite3_stmt *st : {header, line, journal})
            sqlite3_finalize(st);
    }
    // The saved CREATE INDEX statements run once the data is loaded, still before the commit.
    for (const std::string &sql : indexes)
        db.exec(sql);
    db.exec("commit");
    // SQLite cannot switch to WAL while a transaction is open, so the switch comes after the
    // commit.
    db.exec("pragma journal_mode=wal");
}

// The static lambda runs once per process. A path named by MORVIQUE_BENCH_DATA is reused as it is
// whenever a file already exists there. Without that variable, the file is built in a temporary
// folder with the default size.
const QString &SharedBigDataFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString named = qEnvironmentVariable("MORVIQUE_BENCH_DATA");
        const QString p = named.isEmpty() ? dir.filePath(u"big.db"_s) : named;
        if (!QFileInfo::exists(p))
            BuildBigDataFile(p);
        return p;
    }();
    return path;
}

} // namespace mv::bench
