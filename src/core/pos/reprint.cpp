#include "core/pos/reprint.h"

#include "core/audit/journal.h"
#include "core/data/db.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv {

bool HasTillReceipt(const QString &ywlx)
{
    return ywlx == u"零售出库"_s || ywlx == u"零售退回"_s;
}

std::optional<ReceiptInput>
StoredReceipt(Db &db, qint64 bseqid, const QString &operatorName, const QString &unitName)
{
    Query bill(db,
               u"select ywlx, card, amount, zdzk, zkje, ssje, zlje, fsrq from t_bill_header "
               "where bseqid = :a"_s);
    bill.bind(u"a"_s, bseqid);
    if (!bill.first() || !HasTillReceipt(bill.text(u"ywlx"_s)))
        return std::nullopt;
    Query lines(db, u"select 1 from t_bill_detail where bseqid = :a limit 1"_s);
    lines.bind(u"a"_s, bseqid);
    if (!lines.first())
        return std::nullopt;

    ReceiptInput in;
    in.reprint = true;
    in.isReturn = bill.text(u"ywlx"_s) == u"零售退回"_s;
    in.billNo = QString::number(bseqid);
    in.total = Fixed(bill.real(u"amount"_s), 1);
    in.discount = Fixed(bill.real(u"zdzk"_s), 1);
    in.allowance = Fixed(bill.real(u"zkje"_s), 1);
    in.tendered = Fixed(bill.real(u"ssje"_s), 1);
    in.change = Fixed(bill.real(u"zlje"_s), 1);
    in.when = bill.dateTime(u"fsrq"_s);
    in.operatorName = operatorName;
    in.unitName = unitName;

    const QString card = bill.text(u"card"_s).trimmed();
    if (!card.isEmpty()) {
        Query member(db, u"select member from t_member where card = :a"_s);
        member.bind(u"a"_s, card);
        if (member.first()) {
            in.memberName = member.text(u"member"_s);
            in.memberCard = card;
        }
    }
    return in;
}

bool ReprintReceipt(Db &db,
                    ReceiptOutput &out,
                    qint64 bseqid,
                    const QString &operatorName,
                    const QString &unitName,
                    const QString &homeDir)
{
    const std::optional<ReceiptInput> in = StoredReceipt(db, bseqid, operatorName, unitName);
    if (!in)
        return false;
    PrintReceipt(db, out, *in, homeDir);
    return true;
}

void JournalReprint(Db &db, const Session &session, const Clock &clock, qint64 bseqid)
{
    Transaction tx(db);
    JournalEntry e;
    e.kind = JournalKind::Reprint;
    e.object = QString::number(bseqid);
    e.bseqid = bseqid;
    AppendJournal(db, session, clock, e);
    tx.commit();
}

} // namespace mv
