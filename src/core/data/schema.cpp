#include "core/data/schema.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>

#include "core/data/db.h"
#include "core/data/dialect.h"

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
        db.execSchema(u"alter table "_s + table + u" add "_s + column + u' ' + type);
}

// ---- codes and names compared without letter case ---------------------------------------------

// A table of the shipped schema with columns declared COLLATE NOCASE.
struct CaseInsensitiveTable
{
    QString name;
    QString createSql;
    QSet<QString> columns;
};

// The column names declared COLLATE NOCASE in a CREATE TABLE text (one column per line, as in
// schema.sql and in the text SQLite keeps of it).
QSet<QString> NoCaseColumns(const QString &createSql)
{
    static const QRegularExpression column(
        u"^[\\s(]*\"?(\\w+)\"?\\s+[^,\\n]*\\bCOLLATE\\s+NOCASE\\b"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QSet<QString> names;
    auto it = column.globalMatch(createSql);
    while (it.hasNext())
        names.insert(it.next().captured(1).toLower());
    return names;
}

const QList<CaseInsensitiveTable> &ShippedCaseInsensitiveTables()
{
    static const QList<CaseInsensitiveTable> tables = [] {
        static const QRegularExpression create(u"\\bCREATE\\s+TABLE\\s+(\\w+)\\s*\\("_s,
                                               QRegularExpression::CaseInsensitiveOption);
        QList<CaseInsensitiveTable> found;
        for (const QString &statement : SplitSqlScript(ReadResource(u":/schema.sql"_s))) {
            const QRegularExpressionMatch m = create.match(statement);
            if (!m.hasMatch())
                continue;
            const QSet<QString> columns = NoCaseColumns(statement);
            if (!columns.isEmpty())
                found.append({m.captured(1), statement.mid(m.capturedStart()), columns});
        }
        return found;
    }();
    return tables;
}

QString TableSql(Db &db, const QString &table)
{
    Query q(db, u"select sql from sqlite_master where type='table' and name=:a"_s);
    q.bind(u"a"_s, table);
    return q.first() ? q.text(u"sql"_s) : QString();
}

// The shipped tables whose code columns in this file still compare letter case.
QList<const CaseInsensitiveTable *> TablesToRebuild(Db &db)
{
    QList<const CaseInsensitiveTable *> out;
    for (const CaseInsensitiveTable &t : ShippedCaseInsensitiveTables()) {
        const QString sql = TableSql(db, t.name);
        if (sql.isEmpty())
            continue;
        const QSet<QString> have = NoCaseColumns(sql);
        if (!have.contains(t.columns))
            out.append(&t);
    }
    return out;
}

QStringList FieldNames(Db &db, const QString &table)
{
    RequireIdentifier(table);
    Query q(db, u"select * from "_s + table + u" limit 0"_s);
    q.exec();
    const QSqlRecord record = q.raw().record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

// SQLite cannot change a column's collation in place: the table is built anew from its shipped
// definition, the rows copied over, and its indexes made again. Columns the file has beyond the
// shipped ones are kept, and so is the AUTOINCREMENT counter, so no id is ever given twice.
void RebuildTable(Db &db, const CaseInsensitiveTable &t)
{
    const QString table = t.name;
    const QString fresh = table + u"__rebuilt"_s;
    RequireIdentifier(table);

    QStringList indexes;
    {
        Query q(db,
                u"select sql from sqlite_master where type='index' and tbl_name=:a "
                "and sql is not null order by rowid"_s);
        q.bind(u"a"_s, table).exec();
        while (q.next())
            indexes << q.text(u"sql"_s);
    }
    QVariant sequence;
    {
        Query q(db, u"select seq from sqlite_sequence where name=:a"_s);
        q.bind(u"a"_s, table);
        if (q.first())
            sequence = q.value(u"seq"_s);
    }

    static const QRegularExpression name(u"^CREATE\\s+TABLE\\s+\\w+"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    QString createSql = t.createSql;
    createSql.replace(name, u"CREATE TABLE "_s + fresh);
    db.execSchema(createSql);

    const QStringList oldFields = FieldNames(db, table);
    const QStringList newFields = FieldNames(db, fresh);
    QStringList copied;
    for (const QString &field : oldFields) {
        RequireIdentifier(field);
        if (!newFields.contains(field, Qt::CaseInsensitive)) {
            Query type(db, u"select type from pragma_table_info(:a) where name=:b"_s);
            type.bind(u"a"_s, table).bind(u"b"_s, field);
            const QString declared = type.first() ? type.text(u"type"_s) : QString();
            static const QRegularExpression plainType(u"^[A-Za-z]+( ?\\(\\d+(,\\d+)?\\))?$"_s);
            db.execSchema(u"alter table "_s + fresh + u" add "_s + field
                          + (plainType.match(declared).hasMatch() ? u' ' + declared : QString()));
        }
        copied << field;
    }
    const QString list = copied.join(u", "_s);
    db.exec(u"insert into "_s + fresh + u" ("_s + list + u") select "_s + list + u" from "_s
            + table);
    db.execSchema(u"drop table "_s + table);
    db.execSchema(u"alter table "_s + fresh + u" rename to "_s + table);
    for (const QString &index : std::as_const(indexes))
        db.execSchema(index);
    Query(db, u"delete from sqlite_sequence where name=:a"_s).bind(u"a"_s, table).exec();
    if (sequence.isValid())
        Query(db, u"insert into sqlite_sequence(name, seq) values(:a, :b)"_s)
            .bind(u"a"_s, table)
            .bind(u"b"_s, sequence)
            .exec();
}

void MakeCodesCaseInsensitive(Db &db)
{
    // A server database is built with case-blind text types from the start.
    if (db.isServer())
        return;
    const QList<const CaseInsensitiveTable *> tables = TablesToRebuild(db);
    if (tables.isEmpty())
        return;
    // Views name the tables being replaced; they are made again, unchanged, afterwards.
    QList<std::pair<QString, QString>> views;
    {
        Query q(db, u"select name, sql from sqlite_master where type='view' order by rowid"_s);
        q.exec();
        while (q.next())
            views.append({q.text(u"name"_s), q.text(u"sql"_s)});
    }
    for (const auto &view : std::as_const(views)) {
        RequireIdentifier(view.first);
        db.execSchema(u"drop view "_s + view.first);
    }
    for (const CaseInsensitiveTable *t : tables)
        RebuildTable(db, *t);
    for (const auto &view : std::as_const(views))
        db.execSchema(view.second);
}

// ---------------------------------------------------------------------------------------------

void UpgradeSteps(Db &db)
{
    const QStringList tables = db.tableNames();
    if (!tables.contains(u"t_buy_tj"_s)) {
        db.execSchema(u"create table t_buy_tj(ID INTEGER PRIMARY KEY AUTOINCREMENT,goodsid integer,"
                      "goods varchar(100),spec varchar(30),unit varchar(20),company varchar(50),"
                      "color varchar(20),price double,total double,amount double,dh  varchar(14),"
                      "store varchar(50),bz text)"_s);
    }
    if (!tables.contains(u"t_rc"_s)) {
        db.execSchema(
            u"create table t_rc(ID INTEGER PRIMARY KEY AUTOINCREMENT,txtime datetime,bz text)"_s);
        db.execSchema(u"create index idx_rc_txtime on t_rc(txtime)"_s);
    }
    // The reminder check reads schedule entries through this view.
    db.execSchema(u"create view if not exists t_rc_cx as select ID, txtime, bz from t_rc"_s);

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
    db.execSchema(
        u"create index if not exists ix_member_birthday on t_member (substr(csrq, 6, 5))"_s);
}

// The bill tables' indexes on the handler and the customer are read by no statement; each only
// made every posting slower.
void DropUnreadBillIndexes(Db &db)
{
    db.execSchema(u"drop index if exists ix_bill_header_jbrid"_s);
    db.execSchema(u"drop index if exists ix_bill_header_companyid"_s);
    db.execSchema(u"drop index if exists ix_bill_detail_companyid"_s);
}

// The bill lines of one item, cashier, guide or member are always asked for within a period, and
// the period's lines by business type: each single-column index becomes the head of one that
// also carries the date, so the period narrows the search instead of filtering every line.
void PeriodBillIndexes(Db &db)
{
    db.execSchema(
        u"create index if not exists ix_bill_detail_fsrq_ywlx on t_bill_detail (fsrq, ywlx)"_s);
    for (const char16_t *key : {u"goodsid", u"userid", u"cxyid", u"memberid"}) {
        const QString column = QString::fromUtf16(key);
        db.execSchema(u"create index if not exists ix_bill_detail_"_s + column
                      + u"_fsrq on t_bill_detail ("_s + column + u", fsrq)"_s);
        db.execSchema(u"drop index if exists ix_bill_detail_"_s + column);
    }
    db.execSchema(u"drop index if exists ix_bill_detail_fsrq"_s);
}

// Several tills on one database: every line of a working slip belongs to the till that rang it
// up. Lines from before belong to no till ('') until a till logs in and takes them over.
void TillColumns(Db &db)
{
    for (const char16_t *table : {u"t_sale", u"t_sale_ls_th", u"t_sale_gdqd"})
        AddColumnIfMissing(db, QString::fromUtf16(table), u"till"_s, u"text not null default ''"_s);
    db.execSchema(
        u"create index if not exists ix_sale_gdqd_till_fsrq on t_sale_gdqd (till, fsrq)"_s);
    db.execSchema(u"drop index if exists ix_sale_gdqd_fsrq"_s);
}

// The appointment book: bookings and their lines, stylists' hours and blocked periods, the
// reasons list, the services' booking times, and its two rights for the administrator.
void AppointmentBook(Db &db)
{
    const QStringList tables = db.tableNames();
    const auto create = [&](const QString &table, const QString &sql) {
        if (!tables.contains(table))
            db.execSchema(sql);
    };
    create(u"t_yy"_s,
           u"CREATE TABLE t_yy (id INTEGER PRIMARY KEY AUTOINCREMENT, memberid INTEGER, "
           "member TEXT, sj TEXT, ksrq TEXT, ksfz INTEGER DEFAULT 0, zt TEXT, bz TEXT, "
           "userid INTEGER, czrq TEXT, yy TEXT, bseqid INTEGER, till TEXT NOT NULL DEFAULT '')"_s);
    create(u"t_yy_detail"_s,
           u"CREATE TABLE t_yy_detail (id INTEGER PRIMARY KEY AUTOINCREMENT, yyid INTEGER, "
           "goodsid INTEGER, cxyid INTEGER, ksrq TEXT, mjs TEXT, jsrq TEXT, py INTEGER DEFAULT 0, "
           "sc INTEGER DEFAULT 0, clsj INTEGER DEFAULT 0)"_s);
    create(u"t_yy_gzsj"_s,
           u"CREATE TABLE t_yy_gzsj (id INTEGER PRIMARY KEY AUTOINCREMENT, userid INTEGER, "
           "xq INTEGER, ksfz INTEGER, jsfz INTEGER)"_s);
    create(u"t_yy_zt"_s,
           u"CREATE TABLE t_yy_zt (id INTEGER PRIMARY KEY AUTOINCREMENT, userid INTEGER, "
           "ksrq TEXT, jsrq TEXT, bz TEXT)"_s);
    if (!tables.contains(u"t_yy_yy"_s)) {
        db.execSchema(u"CREATE TABLE t_yy_yy (id INTEGER PRIMARY KEY AUTOINCREMENT, yy TEXT)"_s);
        Query reason(db, u"insert into t_yy_yy (yy) values (:a)"_s);
        for (const QString &r :
             {u"顾客临时有事"_s, u"顾客联系不上"_s, u"员工请假"_s, u"重复预约"_s})
            reason.bind(u"a"_s, r).exec();
    }
    for (const QString &index : {u"ix_yy_ksrq ON t_yy (ksrq)"_s,
                                 u"ix_yy_memberid ON t_yy (memberid)"_s,
                                 u"ix_yy_till ON t_yy (till)"_s,
                                 u"ix_yy_detail_cxyid_ksrq ON t_yy_detail (cxyid, ksrq)"_s,
                                 u"ix_yy_detail_yyid ON t_yy_detail (yyid)"_s,
                                 u"ix_yy_detail_ksrq ON t_yy_detail (ksrq)"_s,
                                 u"ix_yy_gzsj_userid_xq ON t_yy_gzsj (userid, xq)"_s,
                                 u"ix_yy_zt_userid_ksrq ON t_yy_zt (userid, ksrq)"_s})
        db.execSchema(u"CREATE INDEX IF NOT EXISTS "_s + index);
    AddColumnIfMissing(db, u"t_goods_info"_s, u"yysc"_s, u"INTEGER DEFAULT 0"_s);
    AddColumnIfMissing(db, u"t_goods_info"_s, u"yycl"_s, u"INTEGER DEFAULT 0"_s);
    // The administrator gets the new rights as he got every other one.
    Query has(db, u"select count(*) as n from t_user_qx where userid=1 and qxmc=:a"_s);
    Query grant(db, u"insert into t_user_qx (userid, qxmc) values (1, :a)"_s);
    for (const QString &right : {u"预约管理"_s, u"预约簿"_s, u"预约设置"_s}) {
        has.bind(u"a"_s, right);
        if (has.first() && has.integer(u"n"_s) == 0) {
            has.finish();
            grant.bind(u"a"_s, right).exec();
        }
        has.finish();
    }
}

// Tills sharing a server hand over their own drawers: each bill carries the till that posted it,
// each handover the till it settled. Older rows belong to no till ('').
void BillTills(Db &db)
{
    AddColumnIfMissing(db, u"t_bill_header"_s, u"till"_s, u"text not null default ''"_s);
    AddColumnIfMissing(db, u"t_qxjb"_s, u"till"_s, u"text not null default ''"_s);
}

// The money journal, and the journal head each handover printed.
void JournalTable(Db &db)
{
    db.execSchema(u"create table if not exists t_journal (seq integer primary key, "
                  "czrq text not null, till text not null default '', userid integer default 0, "
                  "username text default '', kind text not null, object text default '', "
                  "bseqid integer default 0, jsbseqid integer default 0, card text default '', "
                  "lines integer default 0, amount real default 0, receivable real default 0, "
                  "cash real default 0, bank real default 0, wallet real default 0, "
                  "changegiven real default 0, points real default 0, uses integer default 0, "
                  "balances integer default 0, jfafter real default 0, dzqbafter real default 0, "
                  "kycsafter integer default 0, reason text default '', detail text default '', "
                  "prevhash text not null, hash text not null)"_s);
    db.execSchema(u"create index if not exists ix_journal_czrq on t_journal (czrq)"_s);
    AddColumnIfMissing(db, u"t_qxjb"_s, u"rzxh"_s, u"integer default 0"_s);
    AddColumnIfMissing(db, u"t_qxjb"_s, u"rzhash"_s, u"text default ''"_s);
    // The owner's audit of the journal: the administrator has the right from the start.
    db.exec(u"insert into t_user_qx (userid, qxmc) select 1, '营业审计' where not exists "
            "(select 1 from t_user_qx where userid = 1 and qxmc = '营业审计')"_s);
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
    {2, MakeCodesCaseInsensitive},
    {3, DropUnreadBillIndexes},
    {4, PeriodBillIndexes},
    {5, TillColumns},
    {6, AppointmentBook},
    {7, BillTills},
    {8, JournalTable},
};

void RevisionSteps(Db &db)
{
    const int current = FileRevision(db);
    for (const Revision &r : kRevisions)
        if (r.number > current)
            r.apply(db);
    db.setSchemaRevision(SchemaRevision());
}

// The tables, views, indexes and shipped content of a new shop, on an open, empty database.
void BuildShop(Db &db, const QString &adminPasswordHash)
{
    db.execScript(ReadResource(u":/schema.sql"_s));
    db.execScript(ReadResource(u":/seed.sql"_s));
    Query admin(db, u"update t_user_info set pass=:a where userid=1"_s);
    admin.bind(u"a"_s, adminPasswordHash).exec();
    UpgradeSteps(db);
    RevisionSteps(db);
}

} // namespace

int SchemaRevision()
{
    return std::end(kRevisions)[-1].number;
}

int FileRevision(Db &db)
{
    return db.schemaRevision();
}

void BuildDataFile(Db &db, const QString &adminPasswordHash)
{
    if (db.isServer())
        throw DbError(u"不是数据文件: "_s + db.path());
    BuildShop(db, adminPasswordHash);
}

bool IsNewerThanProgram(Db &db)
{
    return FileRevision(db) > SchemaRevision();
}

void CreateServerData(Db &db, const QString &adminPasswordHash)
{
    if (!db.isServer())
        throw DbError(u"不是数据库服务器: "_s + db.path());
    if (!db.tableNames().isEmpty())
        throw DbError(u"服务器上的数据库不是空的: "_s + db.path());
    Transaction tx(db);
    for (const QString &statement : ServerPreamble())
        db.exec(statement);
    BuildShop(db, adminPasswordHash);
    // The settings row is found by the file's row number; the server gets a column of that name.
    db.exec(u"alter table t_jbsz add column rowid integer generated always as identity"_s);
    tx.commit();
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
            BuildShop(db, adminPasswordHash);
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
        db.execSchema(u"alter table t_jbsz add BBH varchar(10) null"_s);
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
