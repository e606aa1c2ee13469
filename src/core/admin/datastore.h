#pragma once

#include <memory>

#include <QDateTime>
#include <QString>

#include "core/admin/autobackup.h"
#include "core/admin/backup.h"

namespace mv {

class Config;
class Db;

// The shop's data as a whole, wherever it lies: a data file or a database on a server. Backup,
// restore with its safety copy, compaction where there is such a thing, the automatic backup and
// the check are the same calls on both; a window asks the store, never which engine it is on.
class DataStore
{
public:
    virtual ~DataStore() = default;
    // The store of a data source (a data file's path or a server address, as config.ini names
    // it).
    static std::unique_ptr<DataStore> For(const QString &source);

    const QString &source() const
    {
        return m_source;
    }
    // What a backup of this store is: a copy of the data file or a dump of the server.
    virtual BackupFormat backupFormat() const = 0;

    // Refuses (UserError) a backup destination that would destroy the data itself.
    virtual void checkDestination(const QString &destination) const = 0;
    // Writes a backup to `destination` while `db` (open on this store) stays in use. Throws
    // UserError (ServerToolError with the tool's words), DbError or FileError.
    virtual void backup(Db &db, const QString &destination) const = 0;
    // Checks the backup `from`, saves the current data into `folder` first
    // (BackupReason::BeforeRestore), then restores. On success `db` stays closed: the program
    // ends after a restore. Returns the safety copy's path.
    virtual QString restore(Db &db,
                            const QString &from,
                            const QString &folder,
                            const QDateTime &now,
                            const StageCallback &stage = {}) const = 0;

    // Whether the store can be compacted (a server keeps its own storage in order).
    virtual bool canCompact() const = 0;
    // A safety copy into `folder`, then the compaction; `db` is open on the store again
    // afterwards. Returns the safety copy's path. Throws UserError where there is no compaction.
    virtual QString compact(Db &db,
                            const QString &folder,
                            const QDateTime &now,
                            const StageCallback &stage = {}) const = 0;

    // Whether the data itself can be checked for damage (a server keeps its pages sound).
    virtual bool canCheck() const = 0;
    // The quick check of the data through a connection of its own, reading only (may run on a
    // worker thread). "" when sound or when there is nothing to check, else what is wrong.
    virtual QString check() const = 0;

    // The automatic backup into `folder`, checked and kept as RunAutomaticBackup and
    // RunAutomaticServerBackup describe. Safe to run on a worker thread.
    virtual AutoBackupResult automaticBackup(const QString &folder,
                                             const QDateTime &now,
                                             int keep,
                                             AutoBackupPace pace) const = 0;

protected:
    explicit DataStore(QString source)
        : m_source(std::move(source))
    {}

private:
    QString m_source;
};

// What the program does for the data's safety at a moment (after a login, at exit): check the
// data, make the day's automatic backup, both or nothing. Decided by SafetyAtLogin and
// SafetyAtExit from config.ini; run() needs neither config.ini nor a connection of the caller's,
// so it may run on a worker thread.
struct SafetyRound
{
    QString source;
    bool check = false;
    bool backup = false;
    QString folder;
    QDateTime now;
    int keep = 30;
    AutoBackupPace pace = AutoBackupPace::YieldToTill;

    bool idle() const
    {
        return !check && !backup;
    }

    struct Outcome
    {
        QString fault; // from the check: what is wrong with the data
        bool backupRan = false;
        AutoBackupResult backup;
    };
    // Checks, then backs up; damaged data is not copied over the good backups.
    Outcome run() const;
};

// After a login: the check of a data file (each login), and the day's automatic backup when it
// is made at login and still due. Nothing on a server unless the backup is due.
SafetyRound SafetyAtLogin(Config &config, const QString &source, const QDateTime &now);
// At exit: the day's automatic backup when it is made at exit and still due, at full speed (the
// operator waits for it).
SafetyRound SafetyAtExit(Config &config, const QString &source, const QDateTime &now);
// Remembers the round's backup in config.ini (RecordAutomaticBackup); nothing when none ran.
void RecordSafetyRound(Config &config, const QDate &day, const SafetyRound::Outcome &outcome);

} // namespace mv
