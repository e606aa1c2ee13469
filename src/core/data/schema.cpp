#include "core/data/schema.h"

#include <QFile>
#include <QFileInfo>

#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

QString ReadResource(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(u"缺少内置资源 "_s + name);
    return QString::fromUtf8(f.readAll());
}

void AddColumnIfMissing(Db &db, const QString &table, const QString &column, const QString &type)
{
    if (!db.hasField(table, column))
        db.exec(u"alter table "_s + table + u" add "_s + column + u' ' + type);
}

void UpgradeSteps(Db &db)
{
    const QStringList tables = db.tableNames();
    if (!tables.contains(u"t_buy_tj"_s)) {
        db.exec(u"create table t_buy_tj(ID INTEGER PRIMARY KEY AUTOINCREMENT,goodsid integer,"
                "goods varchar(100),spec varchar(30),unit varchar(20),company varchar(50),"
                "color varchar(20),price double,total double,amount double,dh  varchar(14),"
                "store varchar(50),bz text)"_s);
    }
    if (!tables.contains(u"t_rc"_s)) {
        db.exec(
            u"create table t_rc(ID INTEGER PRIMARY KEY AUTOINCREMENT,txtime datetime,bz text)"_s);
        db.exec(u"create index idx_rc_txtime on t_rc(txtime)"_s);
    }
    // The reminder check reads schedule entries through this view.
    db.exec(u"create view if not exists t_rc_cx as select ID, txtime, bz from t_rc"_s);

    Query stamp(db, u"update t_jbsz set BBH=:a"_s);
    stamp.bind(u"a"_s, QString::number(kSchemaVersion)).exec();

    AddColumnIfMissing(db, u"t_goods_info"_s, u"jpgbs"_s, u"varchar(2)"_s);
    AddColumnIfMissing(db, u"t_member"_s, u"jpg"_s, u"blob"_s);
    AddColumnIfMissing(db, u"t_member"_s, u"jpgbs"_s, u"varchar(2)"_s);
    AddColumnIfMissing(db, u"t_jxc"_s, u"totaltj"_s, u"double"_s);
    AddColumnIfMissing(db, u"t_jxc"_s, u"amounttj"_s, u"double"_s);
    AddColumnIfMissing(db, u"t_sale"_s, u"bqj"_s, u"double"_s);
    AddColumnIfMissing(db, u"t_sale"_s, u"cxyname"_s, u"varchar(30)"_s);
    AddColumnIfMissing(db, u"t_sale_ls_th"_s, u"cxyname"_s, u"varchar(30)"_s);
    AddColumnIfMissing(db, u"t_sale_gdqd"_s, u"bqj"_s, u"double"_s);
    AddColumnIfMissing(db, u"t_sale_gdqd"_s, u"ywlx"_s, u"varchar(20)"_s);
    AddColumnIfMissing(db, u"t_sale_gdqd"_s, u"cxyname"_s, u"varchar(30)"_s);
}

// Whether the settings row carries a stamp of the current version or later. Throws DbError when
// the stamp is not a number.
bool StampIsCurrent(Db &db)
{
    Query q(db, u"select * from t_jbsz"_s);
    if (!q.first())
        return false;
    const QString stamp = q.text(u"BBH"_s).trimmed();
    if (stamp.isEmpty())
        return false;
    bool ok = false;
    const int version = stamp.toInt(&ok);
    if (!ok)
        throw DbError(u"数据库版本号无效: "_s + stamp);
    return version >= kSchemaVersion;
}

// The birthday reminder looks members up by month and day of the stored birth date.
void AddBirthdayIndex(Db &db)
{
    db.exec(u"create index if not exists ix_member_birthday on t_member (substr(csrq, 6, 5))"_s);
}

struct Revision
{
    int number;
    void (*apply)(Db &);
};

// Append new steps at the end with the next number; never renumber or remove one. Each step is
// safe to run on a file that already has what it adds (a new file is built from schema.sql and
// then runs every step).
const Revision kRevisions[] = {
    {1, AddBirthdayIndex},
};

void RevisionSteps(Db &db)
{
    const int current = FileRevision(db);
    for (const Revision &r : kRevisions)
        if (r.number > current)
            r.apply(db);
    db.exec(u"pragma user_version = "_s + QString::number(SchemaRevision()));
}

} // namespace

int SchemaRevision()
{
    return std::end(kRevisions)[-1].number;
}

int FileRevision(Db &db)
{
    return db.scalar(u"pragma user_version"_s).toInt();
}

void CreateDataFile(const QString &path, const QString &adminPasswordHash)
{
    if (QFileInfo::exists(path))
        throw DbError(u"数据文件已存在: "_s + path);
    const QString temp = path + u".new"_s;
    QFile::remove(temp);
    QFile::remove(temp + u"-wal"_s);
    QFile::remove(temp + u"-shm"_s);
    {
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw DbError(u"无法创建数据文件: "_s + path);
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // SQLite treats an empty file as an empty database; give it its header at once so the
        // usual open checks apply.
    }
    try {
        Db db;
        db.openNew(temp);
        {
            Transaction tx(db);
            db.execScript(ReadResource(u":/schema.sql"_s));
            db.execScript(ReadResource(u":/seed.sql"_s));
            Query admin(db, u"update t_user_info set pass=:a where userid=1"_s);
            admin.bind(u"a"_s, adminPasswordHash).exec();
            UpgradeSteps(db);
            RevisionSteps(db);
            tx.commit();
        }
        db.exec(u"pragma wal_checkpoint(TRUNCATE)"_s);
        db.close();
    } catch (...) {
        QFile::remove(temp);
        QFile::remove(temp + u"-wal"_s);
        QFile::remove(temp + u"-shm"_s);
        throw;
    }
    QFile::remove(temp + u"-wal"_s);
    QFile::remove(temp + u"-shm"_s);
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        throw DbError(u"无法创建数据文件: "_s + path);
    }
}

bool NeedsUpgrade(Db &db)
{
    if (!db.hasField(u"t_jbsz"_s, u"BBH"_s))
        db.exec(u"alter table t_jbsz add BBH varchar(10) null"_s);
    if (!StampIsCurrent(db))
        return true;
    return FileRevision(db) < SchemaRevision();
}

void RequireReadableStamp(Db &db)
{
    if (!db.hasField(u"t_jbsz"_s, u"BBH"_s))
        return;
    Query q(db, u"select BBH from t_jbsz"_s);
    if (!q.first())
        return;
    const QString stamp = q.text(u"BBH"_s).trimmed();
    bool ok = true;
    if (!stamp.isEmpty())
        stamp.toInt(&ok);
    if (!ok)
        throw DbError(u"数据库版本号无效: "_s + stamp);
}

bool RunUpgrade(Db &db, QString *error)
{
    try {
        db.open(db.path());
        Transaction tx(db);
        UpgradeSteps(db);
        RevisionSteps(db);
        tx.commit();
        return true;
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

} // namespace mv
