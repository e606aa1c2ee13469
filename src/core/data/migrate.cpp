#include "core/data/migrate.h"

#include <cmath>

#include <QFile>
#include <QFileInfo>
#include <QSqlField>
#include <QSqlRecord>

#include "core/data/db.h"
#include "core/data/safefile.h"
#include "core/data/schema.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

QSqlRecord Columns(Db &db, const QString &table)
{
    RequireIdentifier(table);
    Query q(db, u"select * from "_s + table + u" where 1 = 0"_s);
    q.exec();
    return q.raw().record();
}

bool IsNumber(const QSqlField &field)
{
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// The tables both sides have, in the source's order; the engines' own bookkeeping left out.
QStringList SharedTables(Db &from, Db &to)
{
    const QStringList target = to.tableNames();
    QStringList out;
    for (const QString &t : from.tableNames()) {
        if (t.startsWith(u"mv_"_s) || !target.contains(t, Qt::CaseInsensitive))
            continue;
        out << t;
    }
    return out;
}

double Total(Db &db, const QString &table, const QString &column)
{
    return db.scalar(u"select sum("_s + column + u") from "_s + table).toDouble();
}

// The file keeps whatever text was typed into a number column (an empty age, say); the server
// takes numbers only. An empty text becomes NULL, a number text the number; anything else stops
// the copy with the place it was found.
QVariant
NumberOrText(const QVariant &value, bool numberColumn, const QString &table, const QString &column)
{
    if (!numberColumn || value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return QVariant(QMetaType(QMetaType::Double));
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok)
        throw DbError(u"数据迁移: "_s + table + u'.' + column + u" 中有非数字的内容: "_s + text);
    return number;
}

// On the server, identity columns continue after the highest number copied in.
void ContinueNumbering(Db &to, const QString &table)
{
    if (!to.isServer())
        return;
    Query q(to,
            u"select column_name from information_schema.columns where table_schema = "
            "current_schema() and table_name = :t and is_identity = 'YES'"_s);
    q.bind(u"t"_s, table.toLower()).exec();
    QStringList identities;
    while (q.next())
        identities << q.text(u"column_name"_s);
    for (const QString &column : std::as_const(identities)) {
        RequireIdentifier(column);
        Query(to,
              u"select setval(pg_get_serial_sequence(:t, :c), (select coalesce(max("_s + column
                  + u"), 0) + 1 from "_s + table + u"), false)"_s)
            .bind(u"t"_s, table.toLower())
            .bind(u"c"_s, column)
            .exec();
    }
}

} // namespace

QList<CopiedTable> CopyAllData(Db &from, Db &to, const CopyProgress &progress)
{
    const QStringList tables = SharedTables(from, to);
    qint64 all = 0;
    for (const QString &t : tables)
        all += from.scalar(u"select count(*) from "_s + t).toLongLong();
    qint64 done = 0;
    if (progress && !progress(0, all))
        throw UserError(u"数据迁移已取消"_s);

    QList<CopiedTable> out;
    for (const QString &table : tables) {
        const QSqlRecord source = Columns(from, table);
        const QSqlRecord target = Columns(to, table);
        QStringList columns;
        QStringList numbers;
        QList<bool> numeric;
        for (int i = 0; i < source.count(); ++i) {
            const QString name = source.fieldName(i);
            const int at = target.indexOf(name);
            if (at < 0)
                continue;
            RequireIdentifier(name);
            columns << name;
            numeric << IsNumber(target.field(at));
            if (numeric.last())
                numbers << name;
        }
        to.exec(u"delete from "_s + table);
        if (!columns.isEmpty()) {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << u":c"_s + QString::number(i);
            const QString list = columns.join(u", "_s);
            Query read(from, u"select "_s + list + u" from "_s + table);
            read.raw().setForwardOnly(true);
            read.exec();
            Query write(to,
                        u"insert into "_s + table + u" ("_s + list + u") values ("_s
                            + marks.join(u", "_s) + u')');
            while (read.next()) {
                for (int i = 0; i < columns.size(); ++i)
                    write.raw().bindValue(
                        i, NumberOrText(read.raw().value(i), numeric[i], table, columns[i]));
                write.exec();
                ++done;
                if (progress && done % 500 == 0 && !progress(done, all))
                    throw UserError(u"数据迁移已取消"_s);
            }
        }
        ContinueNumbering(to, table);

        // The check: the same rows and the same totals on both sides.
        CopiedTable copied;
        copied.table = table;
        copied.rows = to.scalar(u"select count(*) from "_s + table).toLongLong();
        const qint64 expected = from.scalar(u"select count(*) from "_s + table).toLongLong();
        if (copied.rows != expected)
            throw DbError(u"数据迁移后行数不符: "_s + table + u' ' + QString::number(expected)
                          + u" → "_s + QString::number(copied.rows));
        for (const QString &column : std::as_const(numbers)) {
            const double a = Total(from, table, column);
            const double b = Total(to, table, column);
            if (std::abs(a - b) > 1e-6 * std::max(1.0, std::abs(a)))
                throw DbError(u"数据迁移后合计不符: "_s + table + u'.' + column);
            copied.totals.append({column, b});
        }
        out.append(copied);
    }
    if (progress)
        progress(all, all);
    return out;
}

QList<CopiedTable>
MigrateFileToServer(const QString &filePath, const QString &address, const CopyProgress &progress)
{
    Db from;
    from.openReadOnly(filePath);
    Db to;
    to.open(address);
    if (!to.isServer())
        throw DbError(u"不是数据库服务器的地址"_s);
    // Schema and rows in one transaction: a copy that is stopped or fails leaves the database as
    // empty as it was, so it can simply be run again.
    Transaction tx(to);
    // The password hash of the shipped administrator is replaced by the file's own users.
    CreateServerData(to, QString());
    QList<CopiedTable> out = CopyAllData(from, to, progress);
    tx.commit();
    return out;
}

QList<CopiedTable>
MigrateServerToFile(const QString &address, const QString &filePath, const CopyProgress &progress)
{
    if (QFileInfo::exists(filePath))
        throw DbError(u"数据文件已存在: "_s + filePath);
    Db from;
    from.openReadOnly(address);
    if (!from.isServer())
        throw DbError(u"不是数据库服务器的地址"_s);
    // The file is built under a temporary name and takes its name only once it holds everything
    // and passed the checks: a copy that is stopped, fails or is killed leaves no file that looks
    // like a data file (the start-up sweep removes what a killed one left).
    const QString folder = QFileInfo(filePath).absolutePath();
    RemoveStaleTemporaries(folder);
    QList<CopiedTable> out;
    try {
        TempFile slot(folder, u"migrate"_s);
        {
            Db to;
            to.openNew(slot.path());
            // A repeatable view of the server's data for the whole copy.
            Transaction snapshot(from, Transaction::Mode::Deferred);
            from.exec(u"set transaction isolation level repeatable read"_s);
            Transaction tx(to);
            BuildDataFile(to, QString());
            out = CopyAllData(from, to, progress);
            tx.commit();
            // Everything into the file itself: the log beside the temporary name stays behind.
            to.exec(u"pragma journal_mode = delete"_s);
            to.close();
        }
        slot.renameAsNew(QFileInfo(filePath).absoluteFilePath(),
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } catch (const FileError &e) {
        throw DbError(e.message());
    }
    return out;
}

} // namespace mv
