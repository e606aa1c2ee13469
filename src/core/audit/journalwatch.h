#pragma once

#include <QString>

#include "core/audit/journal.h"

namespace mv {

class Clock;
class Config;
class Db;
struct Session;

// Appends the restore's entry to the data now at `source` (just restored from `backupFile`),
// through a connection of its own opened as `till`: the entry goes on from the restored data's
// newest entry and names it, and the newest entry of the data the restore replaced (`replaced`),
// so the verification knows the heads written down before the restore past that point belonged
// to the data replaced. Returns the entry's head. Throws DbError.
JournalHead JournalRestore(const QString &source,
                           const QString &till,
                           const Session &session,
                           const Clock &clock,
                           const QString &backupFile,
                           const JournalHead &replaced);

// The newest entry of the data a restore is about to replace; none when its journal cannot be read
// (a damaged file is restored all the same).
JournalHead HeadBeforeRestore(Db &db);

// The newest head a verification found clean on this computer (config.ini, CONFIG, RIZHIXUHAO,
// RIZHIHASH and RIZHISHIJIAN; none: 0 and empty), and remembering it.
JournalHead LastVerifiedHead(Config &config);
void RememberVerifiedHead(Config &config, const JournalHead &head);

// The login's quick verification: only the entries after `lastVerified` are recomputed, and
// `lastVerified` must still be in the journal with its hash. When it is not (entries cut off or
// replaced, or a restore since), the whole journal is verified instead, so a restore is told
// apart from tampering. Reads only. Throws DbError.
JournalReport QuickVerifyJournal(Db &db, const JournalHead &lastVerified);

} // namespace mv
