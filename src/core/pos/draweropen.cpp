/*
 * Records a drawer opening without a sale in the money journal and kicks the drawer, inside one
 * transaction.
 */
#include "core/pos/draweropen.h"

#include "core/audit/journal.h"
#include "core/data/db.h"
#include "core/devices/devices.h"

namespace mv {

void OpenDrawerWithoutSale(
    Db &db, const Session &session, const Clock &clock, CashDrawer &drawer, const QString &reason)
{
    Transaction tx(db);
    JournalEntry e;
    e.kind = JournalKind::Drawer;
    e.reason = reason.trimmed();
    AppendJournal(db, session, clock, e);
    // The kick comes before the commit, so a kick that throws leaves the journal entry
    // uncommitted.
    drawer.kick();
    tx.commit();
}

} // namespace mv
