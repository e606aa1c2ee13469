#pragma once

#include <QString>

namespace mv {

// Backup and restore of a shop kept on a database server, through the server's own dump tools in
// their custom format (pg_dump -Fc, pg_restore). The address is the one config.ini names; the
// password comes from libpq's password or service file, as for the tills.

// Writes a dump of the database at `address` to `destination` (written under a temporary name and
// renamed into place when complete). Throws UserError with the tool's message on failure.
void BackupServerData(const QString &address, const QString &destination);

// Replaces the content of the database at `address` with the dump in `source`, in one
// transaction: a dump that cannot be restored leaves the database as it was. Throws UserError.
void RestoreServerData(const QString &address, const QString &source);

// The libpq connection string of an address, each value quoted.
QString ServerConnectionString(const QString &address);

} // namespace mv
