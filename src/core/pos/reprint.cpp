#include "core/pos/reprint.h"

#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

std::optional<ReceiptInput>
StoredReceipt(Db &db, qint64 bseqid, const QString &operatorName, const QString &unitName)
{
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
    PrintReceipt(db, out, *in, homeDir);
    return true;
}

} // namespace mv
