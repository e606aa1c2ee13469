/*
 * Maps a data source to one of two DataStore implementations and forwards each operation to the
 * data-file or server functions. The file store checks destinations, compacts and quick-checks;
 * the server store does none of these. The safety round runs in three steps, in this order.
 * SafetyAtLogin or SafetyAtExit fills a SafetyRound from config.ini. run() then works without
 * config.ini, so it can run on a worker thread. Last, RecordSafetyRound writes the outcome back
 * into config.ini.
 */
#include "core/admin/datastore.h"

#include <optional>

#include "core/admin/serverbackup.h"
#include "core/data/background.h"
#include "core/data/config.h"
#include "core/data/dialect.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

class FileStore final : public DataStore
{
public:
    explicit FileStore(QString source)
        : DataStore(std::move(source))
    {}

    BackupFormat backupFormat() const override
    {
        return BackupFormat::DataFile;
    }
    void checkDestination(const QString &destination) const override
    {
        // The store's own path is passed as the data path, so a destination that is this file, one
        // of its logs or a folder is refused here.
        CheckBackupDestination(source(), destination);
    }
    void backup(Db &db, const QString &destination) const override
    {
        BackupDataFile(db, destination);
    }
    QString restore(Db &db,
                    const QString &from,
                    const QString &folder,
                    const QDateTime &now,
                    const StageCallback &stage) const override
    {
        return RestoreWithSafetyCopy(db, from, source(), folder, now, stage);
    }
    bool canCompact() const override
    {
        return true;
    }
    QString compact(Db &db,
                    const QString &folder,
                    const QDateTime &now,
                    const StageCallback &stage) const override
    {
        return CompactWithSafetyCopy(db, folder, now, stage);
    }
    bool canCheck() const override
    {
        return true;
    }
    QString check() const override
    {
        return QuickCheckDataFile(source());
    }
    AutoBackupResult automaticBackup(const QString &folder,
                                     const QDateTime &now,
                                     int keep,
                                     AutoBackupPace pace) const override
    {
        return RunAutomaticBackup(source(), folder, now, keep, pace);
    }
};

// Every operation goes through the server functions with the address kept in source(); the `db`
// connection is not used for a backup, which is taken from the address alone.
class ServerStore final : public DataStore
{
public:
    explicit ServerStore(QString source)
        : DataStore(std::move(source))
    {}

    BackupFormat backupFormat() const override
    {
        return BackupFormat::ServerDump;
    }
    void checkDestination(const QString &) const override
    {
        // A dump is written beside nothing of the server's.
    }
    void backup(Db &, const QString &destination) const override
    {
        BackupServerData(source(), destination);
    }
    QString restore(Db &db,
                    const QString &from,
                    const QString &folder,
                    const QDateTime &now,
                    const StageCallback &stage) const override
    {
        return RestoreServerWithSafetyCopy(db, from, folder, now, stage);
    }
    bool canCompact() const override
    {
        return false;
    }
    QString compact(Db &, const QString &, const QDateTime &, const StageCallback &) const override
    {
        // canCompact() returns false, so a window that asks first never gets here; one that does
        // not ask gets this operator message.
        throw UserError(u"数据库服务器自己整理存储空间，“优化”只用于数据文件。"_s);
    }
    bool canCheck() const override
    {
        return false;
    }
    QString check() const override
    {
        // The empty text is what SafetyRound::run() reads as sound, so a server's backup is never
        // skipped for a fault.
        return {};
    }
    AutoBackupResult automaticBackup(const QString &folder,
                                     const QDateTime &now,
                                     int keep,
                                     AutoBackupPace) const override
    {
        // The dump reads one snapshot and keeps no till waiting: there is no pace to choose.
        return RunAutomaticServerBackup(source(), folder, now, keep);
    }
};

} // namespace

std::unique_ptr<DataStore> DataStore::For(const QString &source)
{
    // The source is trimmed before it is classified and stored, so surrounding spaces never reach
    // the store's path or address.
    const QString s = source.trimmed();
    if (IsServerAddress(s))
        return std::make_unique<ServerStore>(s);
    // Anything IsServerAddress() rejects becomes a file store, an empty source included.
    return std::make_unique<FileStore>(s);
}

SafetyRound::Outcome SafetyRound::run() const
{
    const std::unique_ptr<DataStore> store = DataStore::For(source);
    // Made while the cashier works: the round runs behind the till.
    std::optional<BackgroundPriority> background;
    // The optional lives until run() returns, so both the check and the backup run under the
    // background priority; a Straight round never creates it.
    if (pace == AutoBackupPace::YieldToTill)
        background.emplace();
    Outcome o;
    // With `check` off, `fault` stays empty and the backup below is not held back.
    if (check)
        o.fault = store->check();
    // Damaged data is not copied over the good backups.
    if (backup && o.fault.isEmpty()) {
        // When the check finds a fault, this is skipped and `backupRan` stays false, so
        // RecordSafetyRound records nothing for the round.
        o.backup = store->automaticBackup(folder, now, keep, pace);
        o.backupRan = true;
    }
    return o;
}

SafetyRound SafetyAtLogin(Config &config, const QString &source, const QDateTime &now)
{
    SafetyRound round;
    round.source = source;
    // An empty source gives an idle round: check and backup both false, no folder.
    if (source.trimmed().isEmpty())
        return round;
    const AutoBackupSettings settings = ReadAutoBackupSettings(config);
    // Only a data file is checked (a server store answers false), so at login a server round does
    // something only when the backup is due.
    round.check = DataStore::For(source)->canCheck();
    // The backup runs only when all three hold: it is enabled, it is set for login, and it is due
    // for today's date.
    round.backup = settings.enabled && settings.moment == AutoBackupMoment::AtLogin
                   && AutomaticBackupDue(config, now.date());
    round.folder = config.backupFolder();
    round.now = now;
    round.keep = settings.keep;
    // The login round yields to the till: run() takes background priority and the backup is paced.
    round.pace = AutoBackupPace::YieldToTill;
    return round;
}

SafetyRound SafetyAtExit(Config &config, const QString &source, const QDateTime &now)
{
    SafetyRound round;
    round.source = source;
    if (source.trimmed().isEmpty())
        return round;
    const AutoBackupSettings settings = ReadAutoBackupSettings(config);
    // The exit round never sets `check`, so only the backup can run.
    round.backup = settings.enabled && settings.moment == AutoBackupMoment::AtExit
                   && AutomaticBackupDue(config, now.date());
    round.folder = config.backupFolder();
    round.now = now;
    round.keep = settings.keep;
    // Straight means no background priority and no pauses.
    round.pace = AutoBackupPace::Straight;
    return round;
}

void RecordSafetyRound(Config &config, const QDate &day, const SafetyRound::Outcome &outcome)
{
    // A round whose backup was skipped, whether for a fault or because it was not due, leaves
    // config.ini untouched.
    if (outcome.backupRan)
        RecordAutomaticBackup(config, day, outcome.backup);
}

} // namespace mv
