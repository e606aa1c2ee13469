#include "core/pos/posting.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include <QList>

#include "core/admin/session.h"
#include "core/audit/journal.h"
#include "core/booking/booking.h"
#include "core/data/clock.h"
#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/data/dialect.h"
#include "core/data/ids.h"
#include "core/data/valuesrows.h"
#include "core/data/writebatch.h"
#include "core/devices/devices.h"
#include "core/members/members.h"
#include "core/pos/checkout.h"
#include "core/pos/postingparts.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv {

EmptySlip::EmptySlip()
    : UserError(u"单据中没有商品"_s)
{}

namespace {

enum class Kind { Checkout, Points, UseCount, Return };

const QString kSale = u"零售出库"_s;
const QString kReturn = u"零售退回"_s;
const QString kInvalidMember = u"您选择的会员无效,请重新选择一个有效会员！"_s;

struct SlipRow
{
    qint64 goodsid = 0;
    QString store;
    double price = 0;
    double total = 0;
    double amount = 0;
    QString cxyname;
    QString bz;
    // The line's item as the catalogue has it; a line whose item is gone moves no stock and
    // writes no bill line.
    bool itemFound = false;
    double commission = 0;
    bool takesPoints = false;
    qint64 pointsPerUnit = 0;
    ItemStockRead stock;
};

// The working slip in slip order, each line with its item and the stock rows the posting moves
// for it, in one statement.
QList<SlipRow> ReadSlip(Db &db, bool isReturn)
{
    const QString slip = isReturn ? u"t_sale_ls_th"_s : u"t_sale"_s;
    // A sale takes from the row (store, item); a return goes back to the item's first row.
    const QString storeRow =
        isReturn ? u"left join t_store st on st.id = (select min(f.id) from t_store f where "
                   "f.goodsid = s.goodsid) "_s
                 : u"left join t_store st on st.store = coalesce(s.store, '') and st.goodsid = "
                   "s.goodsid "_s;
    Query &q = db.prepared(
        u"select s.goodsid, coalesce(s.store, '') as store, s.price, s.total, s.amount, "
        "s.cxyname, s.bz, g.goodsid as item, g.jjtc, g.dpjfqy, g.dpjf, st.id as st_id, "
        "st.store as st_store, st.total as st_total, st.amount as st_amount, st.price as "
        "st_price, k.goodsid as k_item, k.total as k_total, k.amount as k_amount, j.goodsid as "
        "j_item, j.totalls as j_totalls, j.amountls as j_amountls, j.lsml as j_lsml, j.total as "
        "j_total, j.amount as j_amount, ps.packthno as ps_no, pr.packno as pr_no from "_s
        + slip + u" s left join t_goods_info g on g.goodsid = s.goodsid "_s + storeRow
        + u"left join t_stock k on k.goodsid = s.goodsid left join t_jxc j on j.goodsid = "
          "s.goodsid left join t_packthno ps on ps.goodsid = s.goodsid left join t_packno pr on "
          "pr.goodsid = s.goodsid where s.till = :till order by s.id"_s);
    q.bind(u"till"_s, db.till()).exec();
    QList<SlipRow> rows;
    while (q.next()) {
        SlipRow r;
        r.goodsid = q.integer(u"goodsid"_s);
        r.store = q.text(u"store"_s);
        r.price = q.real(u"price"_s);
        r.total = q.real(u"total"_s);
        r.amount = q.real(u"amount"_s);
        r.cxyname = q.text(u"cxyname"_s).trimmed();
        r.bz = q.text(u"bz"_s);
        r.itemFound = !q.isNull(u"item"_s);
        if (r.itemFound) {
            r.commission = q.real(u"jjtc"_s);
            r.takesPoints = q.boolean(u"dpjfqy"_s);
            r.pointsPerUnit = q.integer(u"dpjf"_s);
            StoreRowRead &st = r.stock.store;
            st.found = !q.isNull(u"st_id"_s);
            if (st.found) {
                st.id = q.integer(u"st_id"_s);
                st.store = q.text(u"st_store"_s);
                st.total = q.real(u"st_total"_s);
                st.amount = q.real(u"st_amount"_s);
                st.price = q.real(u"st_price"_s);
            }
            StockRowRead &k = r.stock.stock;
            k.found = !q.isNull(u"k_item"_s);
            k.total = q.real(u"k_total"_s);
            k.amount = q.real(u"k_amount"_s);
            MovementRowRead &j = r.stock.movement;
            j.found = !q.isNull(u"j_item"_s);
            j.totalls = q.real(u"j_totalls"_s);
            j.amountls = q.real(u"j_amountls"_s);
            j.lsml = q.real(u"j_lsml"_s);
            j.total = q.real(u"j_total"_s);
            j.amount = q.real(u"j_amount"_s);
            r.stock.saleNo = q.integer(u"ps_no"_s);
            r.stock.returnNo = q.integer(u"pr_no"_s);
        }
        rows.append(r);
    }
    q.finish();
    return rows;
}

// The slip's total, summed line by line with six decimals (as OpenSaleSlipTotal sums it for
// the checkout dialog). A line whose figures are not finite or beyond their bounds (written by
// an older version, or by hand) stops the posting before anything is written.
double SlipTotal(const QList<SlipRow> &rows)
{
    double total = 0;
    for (const SlipRow &r : rows) {
        // A negative line would turn a sale into a return (or a return into a sale) without
        // the right for it.
        if (r.total < 0 || r.price < 0 || r.amount < 0)
            throw UserError(u"单上有数量、单价或金额为负数的商品，不能结算，请删除后重新录入"_s);
        CheckComputed(r.total, NumberKind::Quantity, u"数量"_s);
        CheckComputed(r.price, NumberKind::Price, u"单价"_s);
        CheckComputed(r.amount, NumberKind::Amount, u"金额"_s);
        total = Round6(total + r.amount);
    }
    CheckComputed(total, NumberKind::Amount, u"合计"_s);
    return total;
}

struct MemberRow
{
    qint64 id = 0;
    double points = 0;
    double wallet = 0;
    qint64 uses = 0;
    qint64 visits = 0;
    QString passwordHash;
};

const QString kMemberColumns = u"memberid, jf, dzqb, kycs, xfcs, xfmm"_s;

MemberRow MemberFrom(const Query &q)
{
    MemberRow m;
    m.id = q.integer(u"memberid"_s);
    m.points = q.real(u"jf"_s);
    m.wallet = q.real(u"dzqb"_s);
    m.uses = q.integer(u"kycs"_s);
    m.visits = q.integer(u"xfcs"_s);
    m.passwordHash = q.text(u"xfmm"_s);
    return m;
}

std::optional<MemberRow> FindMember(Db &db, const QString &card)
{
    if (card.isEmpty())
        return std::nullopt;
    Query &q = db.prepared(u"select "_s + kMemberColumns + u" from t_member where card=:a"_s);
    q.bind(u"a"_s, card);
    if (!q.first())
        return std::nullopt;
    const MemberRow m = MemberFrom(q);
    q.finish();
    return m;
}

// What a posting reads besides its slip, under the write lock and in one statement: the member
// of the card, the points settings, the walk-in customer, the last bill number and the money
// journal's newest entry.
struct PostingStart
{
    std::optional<MemberRow> member;
    PointsSettings points;
    qint64 walkIn = 0; // 0: not made yet
    qint64 bseqid = 0;
    JournalHead journal;
};

PostingStart ReadPostingStart(Db &db, const QString &card)
{
    Query &q = db.prepared(
        u"select "_s + PointsSettingsColumns(u"j"_s)
        + u", (select companyid from t_company_info where companyinfo = :walkin limit 1) as "
          "walkin, ("_s
        + LastIdStatement(IdKind::Bill) + u") as lastbill, m."_s
        + kMemberColumns.split(u", "_s).join(u", m."_s)
        + u", h.seq as h_seq, h.hash as h_hash, h.czrq as h_czrq from (select 1 as one) o "
          "left join t_jbsz j on 1 = 1 left join (select "_s
        + kMemberColumns + u" from t_member where card = :card limit 1) m on 1 = 1 left join ("_s
        + JournalHeadStatement() + u") h on 1 = 1"_s);
    q.bind(u"walkin"_s, WalkInCustomerName()).bind(u"card"_s, card).exec();
    PostingStart start;
    bool first = true;
    while (q.next()) {
        if (first) {
            if (!card.isEmpty() && !q.isNull(u"memberid"_s))
                start.member = MemberFrom(q);
            start.walkIn = q.integer(u"walkin"_s);
            start.bseqid = q.isNull(u"lastbill"_s) ? 1 : q.integer(u"lastbill"_s) + 1;
            start.journal = JournalHeadFrom(q, u"h_"_s);
            first = false;
        }
        AddPointsSettingsRow(start.points, q);
    }
    q.finish();
    return start;
}

// What writing the lines of a slip yields for its header.
struct LinesPosted
{
    double amount = 0;       // A: every line's amount, a deleted item's included
    double itemPoints = 0;   // P: per-item points of the point-taking lines
    double noPointsBase = 0; // N: amount of the lines of items that take no points
    qint64 lastGuideId = 0;  // the guide of the last line, the bill's handler
    qint64 lines = 0;        // bill lines written
};

struct PostingContext
{
    PostingContext(Db &d, const Session &s)
        : db(d)
        , session(s)
        , batch(d)
    {}
    Db &db;
    const Session &session;
    qint64 bseqid = 0;
    qint64 companyId = 0;
    std::optional<MemberRow> member;
    QString fsrq;
    QString czrq;
    QString tjyf;
    PointsSettings points;
    JournalHead journal; // the newest entry, read with the posting's other figures
    // What the posting writes, run together when the slip is emptied (FinishSlip).
    WriteBatch batch;
};

// The member, settings, walk-in customer, bill number and journal head of a posting, read in one
// statement inside its transaction.
void StartPosting(PostingContext &ctx, const QString &card)
{
    PostingStart start = ReadPostingStart(ctx.db, card);
    ctx.member = start.member;
    ctx.points = start.points;
    ctx.companyId = start.walkIn != 0 ? start.walkIn : WalkInCustomer(ctx.db);
    ctx.bseqid = start.bseqid;
    ctx.journal = start.journal;
}

const QStringList &DetailColumns()
{
    static const QStringList columns = {
        u"bseqid"_s, u"ywlx"_s,   u"goodsid"_s, u"companyid"_s, u"memberid"_s, u"price"_s,
        u"total"_s,  u"amount"_s, u"userid"_s,  u"cxyid"_s,     u"cb"_s,       u"ml"_s,
        u"mll"_s,    u"store"_s,  u"jjtc"_s,    u"fsrq"_s,      u"czrq"_s,     u"tjyf"_s,
        u"bz"_s,     u"jf"_s,     u"jfbs"_s};
    return columns;
}

// Writes the bill lines, their values in DetailColumns' order, a few statements for all of them.
void InsertDetails(WriteBatch &batch, const QList<QVariantList> &lines)
{
    const QStringList &columns = DetailColumns();
    for (qsizetype from = 0; from < lines.size(); from += kRowsPerStatement) {
        const qsizetype rows = std::min(kRowsPerStatement, lines.size() - from);
        if (from > 0)
            batch.split(); // the lines numbered in slip order
        SqlStatement &insert = batch.add(u"insert into t_bill_detail("_s + columns.join(u", "_s)
                                         + u") values "_s + ValuesRows(columns, rows));
        for (qsizetype r = 0; r < rows; ++r) {
            const QVariantList &values = lines[from + r];
            for (qsizetype c = 0; c < columns.size(); ++c)
                insert.bind(RowParameter(columns[c], r), values[c]);
        }
    }
}

// Stock, bill line and counters of every slip line, in slip order: worked out line by line on the
// rows read with the slip, then written for all lines at once.
LinesPosted PostLines(PostingContext &ctx,
                      const SlipOptions &options,
                      const QList<SlipRow> &rows,
                      bool isReturn)
{
    Db &db = ctx.db;
    LinesPosted out;
    const double sign = isReturn ? -1.0 : 1.0;
    StockBook book(isReturn ? StockDirection::Return : StockDirection::Sale);
    for (const SlipRow &row : rows)
        if (row.itemFound)
            book.know(row.store, row.goodsid, row.stock);

    // A slip names few guides, most often one on every line: each is looked up once.
    std::map<QString, qint64> guides;
    const auto guideOf = [&](const QString &name) -> qint64 {
        if (name.isEmpty())
            return 0;
        auto it = guides.find(name);
        if (it == guides.end())
            it = guides.emplace(name, GuideId(db, name)).first;
        return it->second;
    };
    const qint64 defaultGuide = guideOf(options.defaultGuide.trimmed());
    const QVariant member =
        ctx.member ? QVariant(ctx.member->id) : QVariant(QMetaType(QMetaType::LongLong));

    QList<QVariantList> details;
    for (const SlipRow &row : rows) {
        const qint64 guide = row.cxyname.isEmpty() ? defaultGuide : guideOf(row.cxyname);
        out.lastGuideId = guide;

        if (row.itemFound) {
            const qint64 saleNo = book.nextPackNo(row.goodsid, PackKind::Sale);
            const qint64 returnNo = isReturn ? book.nextPackNo(row.goodsid, PackKind::Return) : 0;
            const StockMove move = book.apply(row.store, row.goodsid, row.total, row.amount);
            const double cost = Round6(sign * row.total * move.unitCost);
            const double amount = sign * row.amount;
            const double margin = Round6(amount - cost);

            double linePoints = 0;
            if (row.takesPoints) {
                if (ctx.points.perItem) {
                    linePoints = RoundPoints(sign * static_cast<double>(ctx.points.perItemMultiple)
                                             * row.total * static_cast<double>(row.pointsPerUnit));
                    out.itemPoints = RoundPoints(out.itemPoints + linePoints);
                }
            } else {
                out.noPointsBase = Round6(out.noPointsBase + row.amount);
            }

            // In DetailColumns' order.
            details.append({ctx.bseqid,
                            isReturn ? kReturn : kSale,
                            row.goodsid,
                            ctx.companyId,
                            member,
                            row.price,
                            sign * row.total,
                            amount,
                            ctx.session.userId,
                            guide,
                            cost,
                            margin,
                            MarginRate(amount, margin),
                            row.store,
                            Round6(sign * row.total * row.commission),
                            ctx.fsrq,
                            ctx.czrq,
                            ctx.tjyf,
                            row.bz,
                            linePoints,
                            row.takesPoints});
            ++out.lines;

            if (isReturn)
                book.storePackNo(row.goodsid, PackKind::Return, returnNo, move.averageCostAfter);
            book.storePackNo(row.goodsid, PackKind::Sale, saleNo, move.averageCostAfter);
        }
        out.amount = Round6(out.amount + row.amount);
    }
    book.write(ctx.batch);
    InsertDetails(ctx.batch, details);
    return out;
}

struct HeaderFigures
{
    // Whole-bill discount and its amount; a settlement by points or use counts has neither
    // (stored as NULL).
    std::optional<double> zdzk = 100;
    std::optional<double> zkje = 0;
    double amount = 0;
    double yjs = 0;
    double mlje = 0;
    double czje = 0;
    double xjje = 0;
    double ylje = 0;
    double ssje = 0;
    double zlje = 0;
    double jfamount = 0;
    qint64 kdsl = 1;
    QString bz;
    qint64 jfjs = 0;
    qint64 xfcsjs = 0;
};

void InsertHeader(
    PostingContext &ctx, bool isReturn, const QString &card, qint64 jbrid, const HeaderFigures &h)
{
    ctx.batch
        .add(u"insert into t_bill_header(bseqid, ywlx, companyid, card, zdzk, zkje, amount, "
             "yjs, wjs, yhje, mlje, czje, xjje, ylje, ssje, zlje, userid, jbrid, store, fsrq, "
             "czrq, jfamount, kdsl, bz, jfjs, xfcsjs, qxjb, till) values(:bseqid, :ywlx, "
             ":companyid, :card, :zdzk, :zkje, :amount, :yjs, 0, 0, :mlje, :czje, :xjje, "
             ":ylje, :ssje, :zlje, :userid, :jbrid, '', :fsrq, :czrq, :jfamount, :kdsl, :bz, "
             ":jfjs, :xfcsjs, 0, :till)"_s)
        .bind(u"bseqid"_s, ctx.bseqid)
        .bind(u"ywlx"_s, isReturn ? kReturn : kSale)
        .bind(u"companyid"_s, ctx.companyId)
        .bind(u"card"_s, card)
        .bind(u"zdzk"_s, h.zdzk ? QVariant(*h.zdzk) : QVariant())
        .bind(u"zkje"_s, h.zkje ? QVariant(*h.zkje) : QVariant())
        .bind(u"amount"_s, h.amount)
        .bind(u"yjs"_s, h.yjs)
        .bind(u"mlje"_s, h.mlje)
        .bind(u"czje"_s, h.czje)
        .bind(u"xjje"_s, h.xjje)
        .bind(u"ylje"_s, h.ylje)
        .bind(u"ssje"_s, h.ssje)
        .bind(u"zlje"_s, h.zlje)
        .bind(u"userid"_s, ctx.session.userId)
        .bind(u"jbrid"_s, jbrid)
        .bind(u"fsrq"_s, ctx.fsrq)
        .bind(u"czrq"_s, ctx.czrq)
        .bind(u"jfamount"_s, h.jfamount)
        .bind(u"kdsl"_s, h.kdsl)
        .bind(u"bz"_s, h.bz)
        .bind(u"jfjs"_s, h.jfjs)
        .bind(u"xfcsjs"_s, h.xfcsjs)
        .bind(u"till"_s, ctx.db.till());
}

struct MemberChange
{
    double points = 0;
    double wallet = 0;
    qint64 uses = 0;
};

struct JournalRow
{
    QString cznr;
    double amount = 0;
    QString bz;
};

// Moves the member's balances, counts the visit and appends the journal row that explains it.
MemberBalances PostMember(PostingContext &ctx,
                          const QString &card,
                          const MemberChange &change,
                          const JournalRow &journal)
{
    const MemberRow &m = *ctx.member;
    MemberBalances after;
    after.memberId = m.id;
    after.points = Round6(m.points + change.points);
    after.wallet = Round6(m.wallet + change.wallet);
    after.uses = m.uses + change.uses;
    after.visits = m.visits + 1;
    CheckComputed(after.points, NumberKind::Points, u"会员积分"_s);
    CheckComputed(after.wallet, NumberKind::Amount, u"会员余额"_s);
    ctx.batch
        .add(u"update t_member set xfcs=:xfcs, jf=:jf, dzqb=:dzqb, kycs=:kycs "
             "where memberid=:id"_s)
        .bind(u"xfcs"_s, after.visits)
        .bind(u"jf"_s, after.points)
        .bind(u"dzqb"_s, after.wallet)
        .bind(u"kycs"_s, after.uses)
        .bind(u"id"_s, m.id);
    ctx.batch
        .add(u"insert into t_member_gz(card, cznr, amount, xfjf, xfqb, xfcs, fsrq, userid, "
             "bseqid, bz) values(:card, :cznr, :amount, :xfjf, :xfqb, :xfcs, :fsrq, "
             ":userid, :bseqid, :bz)"_s)
        .bind(u"card"_s, card)
        .bind(u"cznr"_s, journal.cznr)
        .bind(u"amount"_s, journal.amount)
        .bind(u"xfjf"_s, change.points)
        .bind(u"xfqb"_s, change.wallet)
        .bind(u"xfcs"_s, static_cast<double>(change.uses))
        .bind(u"fsrq"_s, ctx.czrq)
        .bind(u"userid"_s, ctx.session.userId)
        .bind(u"bseqid"_s, ctx.bseqid)
        .bind(u"bz"_s, journal.bz);
    return after;
}

// The points a settlement by points takes for `total`.
qint64 PointsNeeded(const PointsSettings &settings, double total)
{
    return static_cast<qint64>(HalfUp(WholeBillPoints(settings, total)));
}

// The dates of a posting: the business date (date only) and the moment to the second.
void SetDates(PostingContext &ctx, const Clock &clock, const QDate &businessDate)
{
    QDateTime now = clock.now();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    ctx.fsrq = DateText(businessDate.isValid() ? businessDate : now.date());
    ctx.czrq = DateTimeText(now);
    ctx.tjyf = now.toString(u"yyyy-MM"_s);
}

// The posting's entries in the money journal, from the figures the bill was written with: the
// bill itself, the whole-bill discount and the round-off it gave, and the drawer it opened.
void JournalBill(PostingContext &ctx,
                 const Clock &clock,
                 const QString &kind,
                 const QString &card,
                 const HeaderFigures &h,
                 qint64 lines,
                 const std::optional<MemberBalances> &member,
                 const SlipOptions &options)
{
    JournalEntry e;
    e.kind = kind;
    e.object = QString::number(ctx.bseqid);
    e.bseqid = ctx.bseqid;
    e.card = card;
    e.lines = lines;
    e.total = h.amount;
    // A settlement stores no discount (NULL): it gave none.
    const double discount = h.zdzk.value_or(100);
    const double allowance = h.zkje.value_or(0);
    e.receivable = Round6(h.amount - allowance - h.mlje);
    e.cash = h.xjje;
    e.bank = h.ylje;
    e.wallet = h.czje;
    e.change = h.zlje;
    e.points = h.jfamount;
    e.uses = h.xfcsjs;
    if (member) {
        e.hasBalances = true;
        e.pointsAfter = member->points;
        e.walletAfter = member->wallet;
        e.usesAfter = member->uses;
    }
    e.detail = h.bz;
    e.reason = options.reason.trimmed();
    QList<JournalEntry> entries{e};

    auto given = [&](const QString &what, double amount, const QString &detail) {
        JournalEntry g;
        g.kind = what;
        g.object = e.object;
        g.card = card;
        g.total = amount;
        g.detail = detail;
        entries.append(g);
    };
    if (discount < 100)
        given(JournalKind::BillDiscount, allowance, u"整单折扣 "_s + PlainNumber(discount) + u'%');
    if (h.mlje != 0)
        given(JournalKind::RoundOff, h.mlje, {});
    if (options.drawer)
        given(JournalKind::DrawerWithPosting, 0, {});
    ctx.journal = AppendJournalAfter(ctx.batch, ctx.session, clock, ctx.journal, entries);
}

// Empties the working slip, writes everything the posting gathered and opens the drawer: the
// last steps before the commit.
void FinishSlip(PostingContext &ctx, bool isReturn, const SlipOptions &options)
{
    ctx.batch
        .add(isReturn ? u"delete from t_sale_ls_th where till = :till"_s
                      : u"delete from t_sale where till = :till"_s)
        .bind(u"till"_s, ctx.db.till());
    ctx.batch.run();
    if (options.drawer)
        options.drawer->kick();
}

// Runs a posting; a refusal passes as it is, anything else becomes the fixed failure message.
// The transaction inside `post` has been rolled back by the time this reports (a server that
// lost the connection rolls it back itself), so the slip is still there to post again.
PostingResult Guarded(const QString &failure, const std::function<PostingResult()> &post)
{
    try {
        return post();
    } catch (const UserError &) {
        throw;
    } catch (const Error &e) {
        const auto *dbError = dynamic_cast<const DbError *>(&e);
        if (dbError && dbError->connectionLost())
            throw PostingFailed(failure
                                    + u"：与数据库服务器的连接中断，单据没有过账，"
                                      "仍保留在单上，请稍后重新结算"_s,
                                e.message());
        throw PostingFailed(failure, e.message());
    } catch (const std::exception &e) {
        throw PostingFailed(failure, QString::fromLocal8Bit(e.what()));
    }
}

// The part shared by the two settlements: the member and the password, checked before the
// transaction so that the slow hash check does not hold the write lock.
void CheckSettlementPassword(Db &db, const SettlementInput &input, const QString &noCardMessage)
{
    const QString card = input.slip.card.trimmed();
    if (card.isEmpty())
        throw UserError(noCardMessage);
    const std::optional<MemberRow> member = FindMember(db, card);
    if (!member || !MemberPasswordMatches(member->passwordHash, input.password))
        throw UserError(u"消费密码输入错误，请重新输入"_s);
}

PostingResult PostSettlement(
    Db &db, const Session &session, const Clock &clock, const SettlementInput &input, Kind kind)
{
    const bool byPoints = kind == Kind::Points;
    return Guarded(u"零售失败"_s, [&] {
        CheckSettlementPassword(db,
                                input,
                                byPoints ? u"您选择的是积分结算,请选择一个有效会员！"_s
                                         : u"您选择的是销售次数结算,请选择一个有效会员！"_s);
        Transaction tx(db);
        const QList<SlipRow> rows = ReadSlip(db, false);
        if (rows.isEmpty())
            throw EmptySlip();
        const QString card = input.slip.card.trimmed();
        PostingContext ctx(db, session);
        StartPosting(ctx, card);
        if (!ctx.member)
            throw UserError(kInvalidMember);

        // The balance is checked again against the row as it is now: another till may have
        // spent it since the sale window looked.
        const double slipTotal = SlipTotal(rows);
        const qint64 pointsNeeded = byPoints ? PointsNeeded(ctx.points, slipTotal) : 0;
        if (byPoints && ctx.member->points < static_cast<double>(pointsNeeded))
            throw UserError(u"您选择的会员积分结算不足,请重新选择一个有效会员！"_s);
        if (!byPoints && ctx.member->uses < 1)
            throw UserError(u"您选择的会员可以销售次数不足,请重新选择一个有效会员！"_s);

        SetDates(ctx, clock, input.slip.businessDate);
        const LinesPosted lines = PostLines(ctx, input.slip, rows, false);

        HeaderFigures h;
        h.zdzk.reset();
        h.zkje.reset();
        h.amount = lines.amount;
        h.bz = input.slip.memo;
        MemberChange change;
        JournalRow journal{kSale, lines.amount, {}};
        if (byPoints) {
            h.jfjs = pointsNeeded;
            h.jfamount = -static_cast<double>(pointsNeeded);
            change.points = h.jfamount;
            journal.bz = u"积分结算"_s;
        } else {
            h.xfcsjs = 1;
            h.jfamount = WholeBillPoints(ctx.points, lines.amount - lines.noPointsBase);
            if (ctx.points.perItem)
                h.jfamount = lines.itemPoints;
            change.points = h.jfamount;
            change.uses = -1;
            journal.bz = u"消费次数结算"_s;
        }
        InsertHeader(ctx, false, card, lines.lastGuideId, h);
        PostingResult result;
        result.member = PostMember(ctx, card, change, journal);
        SettleSlipBookings(ctx.batch, ctx.bseqid);
        JournalBill(ctx,
                    clock,
                    byPoints ? JournalKind::PointsSettlement : JournalKind::UseSettlement,
                    card,
                    h,
                    lines.lines,
                    result.member,
                    input.slip);
        FinishSlip(ctx, false, input.slip);
        tx.commit();

        result.bseqid = ctx.bseqid;
        result.total = lines.amount;
        result.receivable = lines.amount;
        result.points = h.jfamount;
        result.pointsSpent = static_cast<double>(h.jfjs);
        result.usesSpent = h.xfcsjs;
        return result;
    });
}

} // namespace

qint64 PointsForSettlement(Db &db, double total)
{
    return PointsNeeded(ReadPointsSettings(db), total);
}

PostingResult
PostCheckout(Db &db, const Session &session, const Clock &clock, const CheckoutInput &input)
{
    return Guarded(u"零售失败"_s, [&] {
        Transaction tx(db);
        const QList<SlipRow> rows = ReadSlip(db, false);
        if (rows.isEmpty())
            throw EmptySlip();

        // The dialog's calculation, on the slip as it is inside the transaction.
        const CheckoutDraft draft = ComputeCheckout(
            SlipTotal(rows),
            {input.discount, input.wallet, input.bankCard, input.tendered, input.roundOff});
        CheckCheckoutFigures(draft);
        if (draft.isShort())
            throw UserError(draft.shortMessage());

        const QString card = input.slip.card.trimmed();
        PostingContext ctx(db, session);
        StartPosting(ctx, card);
        if (input.wallet != 0) {
            if (card.isEmpty())
                throw UserError(u"您选择的的是会员充值卡付款,请回到销售窗口选择一个会员"_s);
            if (!ctx.member)
                throw UserError(u"您选择的的是会员充值卡无效,请回到销售窗口重新选择消费会员"_s);
            // Checked against the balance as it is now, under the write lock.
            if (input.wallet > ctx.member->wallet)
                throw UserError(u"您输入的会员充值卡金额超出卡本身余额，请重新输入"_s);
        }

        SetDates(ctx, clock, input.slip.businessDate);
        const LinesPosted lines = PostLines(ctx, input.slip, rows, false);

        HeaderFigures h;
        h.zdzk = draft.discount;
        // 合计 as the dialog shows it (to the cent) less 应收: no allowance without a discount.
        h.zkje = Round6(RoundCents(draft.total) - draft.receivable);
        h.amount = lines.amount;
        h.yjs = lines.amount;
        h.mlje = input.roundOff;
        h.czje = input.wallet;
        h.xjje = Round6(input.tendered - draft.change);
        h.ylje = input.bankCard;
        h.ssje = input.tendered;
        h.zlje = draft.change;
        h.bz = input.slip.memo;
        h.jfamount = WholeBillPoints(ctx.points, lines.amount - lines.noPointsBase);
        if (ctx.points.perItem)
            h.jfamount = lines.itemPoints;
        CheckComputed(h.jfamount, NumberKind::Points, u"积分"_s);
        InsertHeader(ctx, false, card, lines.lastGuideId, h);

        PostingResult result;
        if (ctx.member) {
            MemberChange m;
            m.points = h.jfamount;
            m.wallet = -input.wallet;
            result.member = PostMember(ctx, card, m, {kSale, lines.amount, u"综合结算"_s});
        }
        SettleSlipBookings(ctx.batch, ctx.bseqid);
        JournalBill(ctx, clock, JournalKind::Sale, card, h, lines.lines, result.member, input.slip);
        FinishSlip(ctx, false, input.slip);
        tx.commit();

        result.bseqid = ctx.bseqid;
        result.total = draft.total;
        result.receivable = draft.receivable;
        result.discount = draft.discount;
        result.tendered = input.tendered;
        result.change = draft.change;
        result.points = h.jfamount;
        return result;
    });
}

PostingResult PostPointsSettlement(Db &db,
                                   const Session &session,
                                   const Clock &clock,
                                   const SettlementInput &input)
{
    return PostSettlement(db, session, clock, input, Kind::Points);
}

PostingResult PostUseCountSettlement(Db &db,
                                     const Session &session,
                                     const Clock &clock,
                                     const SettlementInput &input)
{
    return PostSettlement(db, session, clock, input, Kind::UseCount);
}

PostingResult
PostRetailReturn(Db &db, const Session &session, const Clock &clock, const SlipOptions &input)
{
    return Guarded(u"零售退回失败"_s, [&] {
        Transaction tx(db);
        const QList<SlipRow> rows = ReadSlip(db, true);
        if (rows.isEmpty())
            throw EmptySlip();
        SlipTotal(rows); // refuses lines beyond their bounds before anything is written
        const QString card = input.card.trimmed();
        PostingContext ctx(db, session);
        StartPosting(ctx, card);
        SetDates(ctx, clock, input.businessDate);
        const LinesPosted lines = PostLines(ctx, input, rows, true);

        HeaderFigures h;
        h.zdzk = 100;
        h.amount = -lines.amount;
        h.yjs = -lines.amount;
        h.xjje = -lines.amount;
        h.ssje = -lines.amount;
        h.kdsl = 0;
        h.jfamount = 0.0 - WholeBillPoints(ctx.points, lines.amount - lines.noPointsBase);
        if (ctx.points.perItem)
            h.jfamount = lines.itemPoints;
        InsertHeader(ctx, true, card, lines.lastGuideId, h);

        PostingResult result;
        if (ctx.member) {
            MemberChange m;
            m.points = h.jfamount;
            result.member = PostMember(ctx, card, m, {kReturn, -lines.amount, {}});
        }
        JournalBill(ctx, clock, JournalKind::Return, card, h, lines.lines, result.member, input);
        FinishSlip(ctx, true, input);
        tx.commit();

        result.bseqid = ctx.bseqid;
        result.total = lines.amount;
        result.receivable = lines.amount;
        result.points = h.jfamount;
        return result;
    });
}

} // namespace mv
