/*
 * Links the money journal to restores and logins. JournalRestore opens its own connection to the
 * restored file and, in one transaction, reads the restored data's newest head and appends a
 * restore entry naming it and the replaced head that HeadBeforeRestore read earlier.
 * LastVerifiedHead and RememberVerifiedHead keep the newest clean head in config.ini.
 * QuickVerifyJournal starts from that head and falls back to a full verification when the head no
 * longer matches.
 */
#include "core/audit/journalwatch.h"

#include <algorithm>

#include "core/admin/session.h"
#include "core/data/config.h"
#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

QString HeadText(const JournalHead &head)
{
    // A sequence of 0 marks the empty head, so a journal with no entries shows the no-record text
    // instead of a number.
    return head.seq == 0 ? u"无记录"_s
                         : u"第 "_s + QString::number(head.seq) + u" 条 "_s + head.hash;
}

} // namespace

JournalHead JournalRestore(const QString &source,
                           const QString &till,
                           const Session &session,
                           const Clock &clock,
                           const QString &backupFile,
                           const JournalHead &replaced)
{
    Db db;
    db.setTill(till);
    db.open(source);
    // Reading the restored head and appending run in one transaction, so the new entry chains onto
    // the head just read.
    Transaction tx(db);
    const JournalHead restored = CurrentJournalHead(db);
    JournalEntry e;
    e.kind = JournalKind::Restore;
    e.object = backupFile;
    e.detail = u"恢复的数据日志末条："_s + HeadText(restored) + u"；被替换的数据日志末条："_s
               + HeadText(replaced);
    const JournalHead head = AppendJournal(db, session, clock, e);
    tx.commit();
    return head;
}

JournalHead HeadBeforeRestore(Db &db)
{
    try {
        return CurrentJournalHead(db);
    } catch (const DbError &) {
        // The restore's entry then names no replaced head.
        return {};
    }
}

JournalHead LastVerifiedHead(Config &config)
{
    JournalHead head;
    head.seq = config.ini().readString(u"CONFIG"_s, u"RIZHIXUHAO"_s).toLongLong();
    head.hash = config.ini().readString(u"CONFIG"_s, u"RIZHIHASH"_s);
    head.time = config.ini().readString(u"CONFIG"_s, u"RIZHISHIJIAN"_s);
    // A stored head counts only with a positive sequence and a 64-character hash. Missing keys
    // read as 0 and empty and give the empty head, so QuickVerifyJournal then verifies the whole
    // journal.
    if (head.seq <= 0 || head.hash.size() != 64)
        return {};
    return head;
}

void RememberVerifiedHead(Config &config, const JournalHead &head)
{
    config.ini().writeString(u"CONFIG"_s, u"RIZHIXUHAO"_s, QString::number(head.seq));
    config.ini().writeString(u"CONFIG"_s, u"RIZHIHASH"_s, head.hash);
    config.ini().writeString(u"CONFIG"_s, u"RIZHISHIJIAN"_s, head.time);
}

JournalReport QuickVerifyJournal(Db &db, const JournalHead &lastVerified)
{
    if (lastVerified.seq <= 0)
        return VerifyJournal(db);
    // Recomputation starts right after the known head, with that head passed as one that must
    // still match. For example, a last verified sequence of 120 rechecks from entry 121.
    JournalReport quick = VerifyJournal(db, {lastVerified}, lastVerified.seq + 1);
    const bool headGone =
        std::any_of(quick.findings.begin(), quick.findings.end(), [](const JournalFinding &f) {
            return f.kind == JournalFinding::Kind::HeadMissing;
        });
    // Every report without a HeadMissing finding is returned as it stands, other findings
    // included, and no full pass runs.
    if (!headGone) {
        // Nothing new since: the head is the one verified.
        if (quick.entries == 0)
            quick.head = lastVerified;
        return quick;
    }
    // The full pass gets the same known head, so its report can tie the missing head to a restore
    // entry or flag it.
    return VerifyJournal(db, {lastVerified});
}

} // namespace mv
