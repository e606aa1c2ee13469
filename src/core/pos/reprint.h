#pragma once

#include <optional>

#include <QString>

#include "core/devices/devices.h"
#include "core/pos/receipt.h"

namespace mv {

class Clock;
class Db;
struct Session;

// The receipt of a stored retail bill as it is printed again: every figure from the bill (its
// date, amount, discount, discount amount, received and change), the member's name and points as
// they are now when the bill's card finds the member, `operatorName` (the operator logged in
// now). None when the bill is missing, has no line or is of another type. Reads only.
// Throws DbError.
std::optional<ReceiptInput>
StoredReceipt(Db &db, qint64 bseqid, const QString &operatorName, const QString &unitName);

// Prints StoredReceipt() through the receipt routes of the settings row (PrintReceipt), changing
// nothing in the data file. Returns false when there was nothing to print (see StoredReceipt);
// with no route switched on it prints nothing and returns true. Errors as PrintReceipt.
bool ReprintReceipt(Db &db,
                    ReceiptOutput &out,
                    qint64 bseqid,
                    const QString &operatorName,
                    const QString &unitName,
                    const QString &homeDir);

// Records in the money journal that the bill's receipt was printed again, by whom and when, in
// its own transaction. Throws DbError.
void JournalReprint(Db &db, const Session &session, const Clock &clock, qint64 bseqid);

} // namespace mv
