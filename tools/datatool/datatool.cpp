// Runs one data-file operation of the program from the command line, so that scripts and tests
// can interrupt it at any moment (tools/killloop.sh) and look at what is left afterwards.

#include <cstdio>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStringList>

#include "core/admin/autobackup.h"
#include "core/admin/backup.h"
#include "core/admin/password.h"
#include "core/admin/serverbackup.h"
#include "core/audit/verification.h"
#include "core/data/db.h"
#include "core/data/migrate.h"
#include "core/data/readonlydb.h"
#include "core/data/schema.h"
#include "core/error.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

int Usage()
{
    std::fputs("usage: morvique_datatool backup DATA DEST | restore DATA SOURCE FOLDER |\n"
               "       compact DATA FOLDER | autobackup DATA FOLDER | sweep DATA FOLDER |\n"
               "       check FILE | count FILE | writer DATA LOG ROWS | fill DATA MEGABYTES |\n"
               "       verify DATA LOG | verify-journal DATA [BACKUPFOLDER] |\n"
               "       to-server FILE ADDRESS | to-file ADDRESS FILE |\n"
               "       server-backup ADDRESS DEST\n"
               "  (ADDRESS: postgresql://host:port/database?user=...; the password comes from\n"
               "   ~/.pgpass; the server database must be empty, the file must not exist)\n",
               stderr);
    return 2;
}

void Print(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

// Appends rows to t_probe one transaction at a time and, after each commit, the row's id to the
// log: every id in the log was committed. Like a second till that posts a sale and closes, it
// opens the file for each row.
int Writer(const QString &data, const QString &log, int rows)
{
    Db db;
    QFile out(log);
    if (!out.open(QIODevice::Append))
        return 1;
    for (int i = 0; i < rows;) {
        try {
            db.open(data);
            db.exec(u"create table if not exists t_probe (id integer primary key, note text)"_s);
            qint64 id = 0;
            {
                Transaction tx(db);
                Query q(db, u"insert into t_probe (note) values ('writer')"_s);
                q.exec();
                id = q.lastInsertId();
                tx.commit();
            }
            out.write(QByteArray::number(id) + '\n');
            out.flush();
            db.close();
            ++i;
        } catch (const Error &) {
            // The file is held by an operation: try again in a moment, as a till would.
            db.close();
            ::usleep(20000);
        }
    }
    return 0;
}

// Creates the data file when missing and adds about `megabytes` of rows to t_probe.
int Fill(const QString &data, int megabytes)
{
    if (!QFile::exists(data))
        CreateDataFile(data, HashPassword(kDefaultUserPassword));
    Db db;
    db.open(data);
    db.exec(u"create table if not exists t_probe (id integer primary key, note text)"_s);
    const QString note(1000, u'x');
    for (int mb = 0; mb < megabytes; ++mb) {
        Transaction tx(db);
        Query q(db, u"insert into t_probe (note) values (:note)"_s);
        for (int i = 0; i < 1000; ++i)
            q.bind(u"note"_s, note).exec();
        tx.commit();
    }
    return 0;
}

// Every id in the writer's log must be in the file; prints how many are missing.
int Verify(const QString &data, const QString &log)
{
    Db db;
    db.open(data);
    QFile in(log);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    int missing = 0;
    int seen = 0;
    Query q(db, u"select count(*) as n from t_probe where id = :id and note = 'writer'"_s);
    for (const QByteArray &line : in.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        ++seen;
        q.bind(u"id"_s, line.toLongLong());
        if (!q.first() || q.integer(u"n"_s) != 1)
            ++missing;
    }
    Print(u"committed %1, missing %2"_s.arg(seen).arg(missing));
    return missing == 0 ? 0 : 1;
}

// "把数据迁移到服务器" and back: the progress on stderr, what was copied and checked on stdout.
int Migrate(bool toServer, const QString &from, const QString &to)
{
    const CopyProgress progress = [](qint64 done, qint64 all) {
        std::fprintf(
            stderr, "\r%lld / %lld", static_cast<long long>(done), static_cast<long long>(all));
        if (done == all)
            std::fputs("\n", stderr);
        return true;
    };
    const QList<CopiedTable> tables = toServer ? MigrateFileToServer(from, to, progress)
                                               : MigrateServerToFile(from, to, progress);
    for (const CopiedTable &t : tables) {
        QString line = t.table + u' ' + QString::number(t.rows);
        for (const auto &[column, total] : t.totals)
            line += u' ' + column + u'=' + QString::number(total, 'f', 2);
        Print(line);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return Usage();
    const QString command = args[0];
    const QDateTime now = QDateTime::currentDateTime();
    try {
        if (command == u"backup"_s && args.size() == 3) {
            Db db;
            db.open(args[1]);
            BackupDataFile(db, args[2]);
        } else if (command == u"restore"_s && args.size() == 4) {
            Db db;
            db.open(args[1]);
            RestoreWithSafetyCopy(db, args[2], args[1], args[3], now);
        } else if (command == u"compact"_s && args.size() == 3) {
            Db db;
            db.open(args[1]);
            CompactWithSafetyCopy(db, args[2], now);
        } else if (command == u"autobackup"_s && args.size() == 3) {
            const AutoBackupResult r = RunAutomaticBackup(args[1], args[2], now, 3);
            if (!r.ok) {
                Print(r.message);
                return 1;
            }
        } else if (command == u"sweep"_s && args.size() == 3) {
            RemoveStaleBackupTemporaries(args[1], args[2]);
        } else if (command == u"check"_s && args.size() == 2) {
            // Opened as the login opens it: an interrupted write's journal is rolled back first.
            Db db;
            db.open(args[1]);
            const QString result = db.scalar(u"pragma integrity_check"_s).toString();
            Print(result);
            return result == u"ok"_s ? 0 : 1;
        } else if (command == u"count"_s && args.size() == 2) {
            ReadOnlyDb db(args[1]);
            Print(db.scalar(u"select count(*) from t_probe"_s).toString());
        } else if (command == u"fill"_s && args.size() == 3) {
            return Fill(args[1], args[2].toInt());
        } else if (command == u"verify"_s && args.size() == 3) {
            return Verify(args[1], args[2]);
        } else if (command == u"verify-journal"_s && (args.size() == 2 || args.size() == 3)) {
            Db db;
            db.open(args[1]);
            const JournalReport report = VerifyShopJournal(db, args.value(2));
            Print(report.summary());
            return report.clean() ? 0 : 1;
        } else if (command == u"writer"_s && args.size() == 4) {
            return Writer(args[1], args[2], args[3].toInt());
        } else if (command == u"to-server"_s && args.size() == 3) {
            return Migrate(true, args[1], args[2]);
        } else if (command == u"to-file"_s && args.size() == 3) {
            return Migrate(false, args[1], args[2]);
        } else if (command == u"server-backup"_s && args.size() == 3) {
            BackupServerData(args[1], args[2]);
        } else {
            return Usage();
        }
    } catch (const Error &e) {
        Print(e.message());
        return 1;
    }
    return 0;
}
