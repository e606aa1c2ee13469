#pragma once

#include <QDateTime>
#include <QString>

#include "core/admin/backup.h"
#include "core/usererror.h"

namespace mv {

class Db;

// The server's dump or restore tool failed (or could not reach the server). The message holds the
// tool's own words: for the log; a window shows its plain message.
class ServerToolError : public UserError
{
public:
    using UserError::UserError;
};

// Backup and restore of a shop kept on a database server, through the server's own dump tools in
// their custom format (pg_dump -Fc, pg_restore). The address is the one config.ini names; the
// password comes from libpq's password or service file, as for the tills.

// Writes a dump of the database at `address` to `destination` (written into a temporary file of
// the program's beside it, readable by its owner only, and renamed into place when complete; one
// left by an interrupted backup goes with the program's other temporaries). Throws
// ServerToolError with the tool's message on failure.
void BackupServerData(const QString &address, const QString &destination);

// Replaces the content of the database at `address` with the dump in `source`, in one
// transaction: a dump that cannot be restored leaves the database as it was. Throws
// ServerToolError (UserError for a missing file).
void RestoreServerData(const QString &address, const QString &source);

// "" when `dump` is a complete dump the restore tool can read, else what is wrong with it.
QString CheckServerDump(const QString &dump);

// The restore of the backup window for a shop on a server: checks the dump `source`, saves the
// server's current data into `backupFolder` (BackupReason::BeforeRestore, a ".dump"), closes `db`
// and restores. The safety dump stays whatever happens; on failure `db` is opened on the server
// again. On success `db` stays closed: the program ends after a restore, as it does for a file.
// Returns the safety dump's path. Throws UserError (DbError when the server cannot be reached).
QString RestoreServerWithSafetyCopy(Db &db,
                                    const QString &source,
                                    const QString &backupFolder,
                                    const QDateTime &now,
                                    const StageCallback &stage = {});

// The libpq connection string of an address, each value quoted.
QString ServerConnectionString(const QString &address);

} // namespace mv
