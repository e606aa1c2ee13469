/*
 * Builds a stored retail bill's receipt again, prints it and records the reprint. StoredReceipt
 * takes BillReceipt's reprint form and adds the current operator and unit names. ReprintReceipt
 * hands that receipt to PrintReceipt. JournalReprint writes its journal entry in its own
 * transaction, apart from the printing.
 */
#include "core/pos/reprint.h"

#include "core/audit/journal.h"
#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

std::optional<ReceiptInput>
StoredReceipt(Db &db, qint64 bseqid, const QString &operatorName, const QString &unitName)
{
    // Passing true asks BillReceipt for the reprint form, which yields none for a bill with no
    // line.
    std::optional<ReceiptInput> in = BillReceipt(db, bseqid, true);
    if (in) {
        in->operatorName = operatorName;
        in->unitName = unitName;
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
    // PrintReceipt may throw after some routes have printed; no journal entry is written here
    // either way.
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
