// A till that never stops: posts generated slips on a data file or a server database, for the
// crash and concurrency tests. <data> is a file's path or a server address. Every slip line carries
// a tag "<run>:<slip>:<lines>:<line>" in its remark, so that a checker can tell a slip posted once
// from one lost, doubled or half posted.
//
//   poster init <data>            200 items, 50 members and opening balances: in a new data file,
//                                 or in a server database that holds the shipped content
//   poster post <data> <run> [n] [till]
//                                 posts n slips (0: until killed) as till <till> ("till" when
//                                 not given); a slip this till left on the data in an earlier
//                                 run is posted first. Prints the lines rung up and how many
//                                 slips were found gone when posted (taken: none, since another
//                                 till never touches this till's slips)
//   poster check <data>           checks the invariants; prints each violation, exit code 1
#include <cmath>
#include <cstdio>
#include <random>

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QStringList>

#include "core/admin/password.h"
#include "core/admin/session.h"
#include "core/data/clock.h"
#include "core/data/db.h"
#include "core/data/schema.h"
#include "core/pos/posting.h"
#include "core/pos/slip.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

constexpr int kItems = 200;
constexpr int kMembers = 50;
constexpr double kOpeningStock = 100000;
constexpr double kOpeningBalance = 1000000;

int Init(const QString &path)
{
    if (!IsServerAddress(path))
        CreateDataFile(path, HashPassword(u"888"_s));
    Db db;
    db.open(path);
    Transaction tx(db);
    db.exec(u"update t_jbsz set ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1"_s);
    Query item(db,
               u"insert into t_goods_info(goodsid, goods, price, dpjfqy, dpjf, jjtc) "
               "values(:a, :b, :c, :d, 2, 1)"_s);
    Query stock(db, u"insert into t_stock(goodsid, total, amount, price) values(:a, :t, :m, 3)"_s);
    Query store(db,
                u"insert into t_store(store, goodsid, total, amount, price) "
                "values('', :a, :t, :m, 3)"_s);
    for (int i = 1; i <= kItems; ++i) {
        item.bind(u"a"_s, i)
            .bind(u"b"_s, u"项目"_s + QString::number(i))
            .bind(u"c"_s, 5 + i % 40)
            .bind(u"d"_s, i % 3 != 0)
            .exec();
        stock.bind(u"a"_s, i).bind(u"t"_s, kOpeningStock).bind(u"m"_s, kOpeningStock * 3).exec();
        store.bind(u"a"_s, i).bind(u"t"_s, kOpeningStock).bind(u"m"_s, kOpeningStock * 3).exec();
    }
    // Members without a consumption password, so that the settlements need no slow hash.
    Query member(db,
                 u"insert into t_member(memberid, card, member, jf, dzqb, kycs, xfcs) "
                 "values(:a, :b, '会员', :c, :c, :c, 0)"_s);
    for (int i = 1; i <= kMembers; ++i)
        member.bind(u"a"_s, i)
            .bind(u"b"_s, u"C"_s + QString::number(i))
            .bind(u"c"_s, kOpeningBalance)
            .exec();
    tx.commit();
    return 0;
}

// Rings up one slip on the sale or return slip table, all lines in one transaction.
int RingUp(Db &db, std::mt19937 &rng, bool isReturn, const QString &run, int slip)
{
    const int lines = 1 + static_cast<int>(rng() % 5);
    Transaction tx(db);
    Query &add = db.prepared(
        isReturn ? u"insert into t_sale_ls_th(goodsid, goods, price, total, amount, bz, till) "
                   "values(:g, 'x', :p, :t, :a, :bz, :till)"_s
                 : u"insert into t_sale(goodsid, goods, price, total, amount, bz, till) "
                   "values(:g, 'x', :p, :t, :a, :bz, :till)"_s);
    for (int k = 1; k <= lines; ++k) {
        const double price = 5 + static_cast<double>(rng() % 80);
        const double total = 1 + static_cast<double>(rng() % 3);
        add.bind(u"g"_s, 1 + static_cast<int>(rng() % kItems))
            .bind(u"p"_s, price)
            .bind(u"t"_s, total)
            .bind(u"a"_s, price * total)
            .bind(
                u"bz"_s,
                QStringList{run, QString::number(slip), QString::number(lines), QString::number(k)}
                    .join(u':'))
            .bind(u"till"_s, db.till())
            .exec();
    }
    tx.commit();
    return lines;
}

bool PostOne(Db &db, std::mt19937 &rng, bool isReturn)
{
    static const Session session{1, u"系统管理员"_s, {}, true};
    static const Clock clock;
    SlipOptions slip;
    if (rng() % 3 != 0)
        slip.card = u"C"_s + QString::number(1 + rng() % kMembers);
    try {
        if (isReturn) {
            PostRetailReturn(db, session, clock, slip);
            return true;
        }
        const unsigned kind = rng() % 10;
        if (!slip.card.isEmpty() && kind == 0) {
            PostPointsSettlement(db, session, clock, {slip, {}});
        } else if (!slip.card.isEmpty() && kind == 1) {
            PostUseCountSettlement(db, session, clock, {slip, {}});
        } else {
            CheckoutInput in;
            in.slip = slip;
            in.wallet = slip.card.isEmpty() ? 0 : static_cast<double>(rng() % 5);
            in.tendered = 100000;
            PostCheckout(db, session, clock, in);
        }
        return true;
    } catch (const EmptySlip &) {
        // The slip just rung up is gone: only another till taking this till's lines does that.
        return false;
    }
}

int Post(const QString &path, const QString &run, int count, const QString &till)
{
    Db db;
    db.setTill(till);
    db.open(path);
    std::mt19937 rng(static_cast<unsigned>(qHash(run)));
    // A slip the last run left behind is posted first, as the cashier would.
    if (SlipSums(db, SlipKind::Sale).lines > 0)
        PostOne(db, rng, false);
    if (SlipSums(db, SlipKind::Return).lines > 0)
        PostOne(db, rng, true);
    qint64 lines = 0;
    int taken = 0;
    for (int slip = 1; count == 0 || slip <= count; ++slip) {
        const bool isReturn = rng() % 8 == 0;
        lines += RingUp(db, rng, isReturn, run, slip);
        if (!PostOne(db, rng, isReturn))
            ++taken;
    }
    std::printf("lines=%lld taken=%d\n", static_cast<long long>(lines), taken);
    return 0;
}

int Check(const QString &path)
{
    Db db;
    db.open(path);
    QStringList faults;
    const auto count = [&](const QString &sql) {
        return db.scalar(sql).toLongLong();
    };

    if (!db.isServer()) {
        const QString integrity = db.scalar(u"pragma integrity_check"_s).toString();
        if (integrity != u"ok"_s)
            faults << u"integrity: "_s + integrity;
    }
    if (const qint64 n = count(u"select count(*) from t_bill_detail d where not exists "
                               "(select 1 from t_bill_header h where h.bseqid = d.bseqid)"_s))
        faults << u"lines without header: "_s + QString::number(n);
    if (const qint64 n = count(u"select count(*) from t_bill_header h where not exists "
                               "(select 1 from t_bill_detail d where d.bseqid = h.bseqid)"_s))
        faults << u"headers without lines: "_s + QString::number(n);
    if (const qint64 n =
            count(u"select count(*) from (select bseqid from t_bill_detail group by "
                  "bseqid having count(distinct czrq) > 1 or count(distinct ywlx) > 1) as x"_s))
        faults << u"bill numbers shared by two postings: "_s + QString::number(n);
    if (const qint64 n = count(u"select count(*) from (select bz from t_bill_detail group by bz "
                               "having count(*) > 1) as x"_s))
        faults << u"slip lines posted twice: "_s + QString::number(n);

    // Stock = opening - net quantity posted, in t_stock and in the store rows.
    Query stock(db,
                u"select s.goodsid, s.total, (select sum(total) from t_store t where t.goodsid = "
                "s.goodsid) as stores, coalesce((select sum(d.total) from t_bill_detail d where "
                "d.goodsid = s.goodsid), 0) as sold from t_stock s"_s);
    stock.exec();
    while (stock.next()) {
        const double expected = kOpeningStock - stock.real(u"sold"_s);
        if (std::abs(stock.real(u"total"_s) - expected) > 1e-6
            || std::abs(stock.real(u"stores"_s) - expected) > 1e-6)
            faults << u"stock of item "_s + stock.text(u"goodsid"_s);
    }

    // Balances = opening + the member's journal.
    Query members(db,
                  u"select m.card, m.jf, m.dzqb, m.kycs, coalesce(sum(z.xfjf), 0) as jfs, "
                  "coalesce(sum(z.xfqb), 0) as qbs, coalesce(sum(z.xfcs), 0) as css from t_member "
                  "m left join t_member_gz z on z.card = m.card group by m.card, m.jf, m.dzqb, "
                  "m.kycs"_s);
    members.exec();
    while (members.next()) {
        const auto off = [&](const QString &col, const QString &sum) {
            return std::abs(members.real(col) - (kOpeningBalance + members.real(sum))) > 1e-4;
        };
        if (off(u"jf"_s, u"jfs"_s) || off(u"dzqb"_s, u"qbs"_s) || off(u"kycs"_s, u"css"_s))
            faults << u"balances of member "_s + members.text(u"card"_s);
    }

    // A working slip is whole (all its lines there) and not posted, or gone.
    for (const QString &table : {u"t_sale"_s, u"t_sale_ls_th"_s}) {
        QHash<QString, int> seen;
        QHash<QString, int> expected;
        Query lines(db, u"select bz from "_s + table);
        lines.exec();
        while (lines.next()) {
            const QString tag = lines.text(u"bz"_s);
            const QStringList parts = tag.split(u':');
            const QString slip = parts.value(0) + u':' + parts.value(1);
            ++seen[slip];
            expected[slip] = parts.value(2).toInt();
            Query posted(db, u"select count(*) as n from t_bill_detail where bz=:a"_s);
            posted.bind(u"a"_s, tag);
            if (posted.first() && posted.integer(u"n"_s) > 0)
                faults << table + u": line both on the slip and posted: "_s + tag;
        }
        for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
            if (it.value() != expected.value(it.key()))
                faults << table + u": slip half there: "_s + it.key();
        }
    }

    for (const QString &f : faults)
        std::printf("%s\n", f.toUtf8().constData());
    std::printf("bills=%lld lines=%lld faults=%lld\n",
                count(u"select count(*) from t_bill_header"_s),
                count(u"select count(*) from t_bill_detail"_s),
                static_cast<long long>(faults.size()));
    return faults.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    try {
        if (mode == u"init"_s && args.size() == 3)
            return Init(args.at(2));
        if (mode == u"post"_s && args.size() >= 4)
            return Post(args.at(2),
                        args.at(3),
                        args.value(4).toInt(),
                        args.size() > 5 ? args.at(5) : u"till"_s);
        if (mode == u"check"_s && args.size() == 3)
            return Check(args.at(2));
    } catch (const PostingFailed &e) {
        std::fprintf(stderr, "%s: %s\n", e.what(), e.detail().toUtf8().constData());
        return 3;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
    std::fprintf(stderr, "usage: poster init|post|check <file> [run] [count] [till]\n");
    return 2;
}
