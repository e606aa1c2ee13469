#pragma once

#include <QString>

#include "core/audit/journal.h"

namespace mv {

class Db;

// The whole verification of the shop's money journal ("校验营业日志", the data tool's
// verify-journal): the chain, the bills, bookings and members it names, and every head printed
// on a handover slip or kept beside an automatic backup in `backupFolder` (empty: none). Reads
// only. Throws DbError.
JournalReport VerifyShopJournal(Db &db, const QString &backupFolder);

} // namespace mv
