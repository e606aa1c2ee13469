/*
 * Collects every head recorded outside the journal: those on handover slips and, when the backup
 * folder is not blank, those kept beside automatic backups. It then verifies the whole journal
 * against them all.
 */
#include "core/audit/verification.h"

#include "core/admin/autobackup.h"
#include "core/data/db.h"

namespace mv {

JournalReport VerifyShopJournal(Db &db, const QString &backupFolder)
{
    QList<JournalHead> heads = HandoverJournalHeads(db);
    if (!backupFolder.trimmed().isEmpty())
        heads += BackupJournalHeads(backupFolder);
    return VerifyJournal(db, heads);
}

} // namespace mv
