#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include "core/admin/password.h"
#include "core/data/db.h"
#include "core/data/schema.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Names come back sorted, so two lists are equal only when they hold the same objects of that
// type.
QStringList Objects(Db &db, const QString &type)
{
    QStringList names;
    Query q(db, u"select name from sqlite_master where type=:a order by name"_s);
    q.bind(u"a"_s, type).exec();
    while (q.next())
        names << q.text(u"name"_s);
    return names;
}

// Joins the create statements of every schema object in a fixed type and name order, so two calls
// are equal only when the schema text is unchanged.
QString SchemaText(Db &db)
{
    QString text;
    // SQLite's own statistics tables come and go with the planner's statistics.
    Query q(db,
            u"select type, name, sql from sqlite_master where name not like 'sqlite~_%' escape '~' "
            "order by type, name"_s);
    q.exec();
    while (q.next())
        text += q.text(u"sql"_s) + u'\n';
    return text;
}

QString Stamp(Db &db)
{
    // BBH in the settings row is the stamp that NeedsUpgrade compares with 232; a null value reads
    // as an empty string.
    return db.scalar(u"select BBH from t_jbsz"_s).toString();
}

TEST(ShippedFile, HoldsEveryTableViewAndTheStartingContent)
{
    test::TestHome home;
    Db db;
    home.openData(db);

    // Each listed table must exist; the file may hold more.
    const QStringList tables = Objects(db, u"table"_s);
    for (const char16_t *t :
         {u"t_user_info",   u"t_user_fz",     u"t_user_qx",      u"t_bmfl",        u"t_log",
          u"t_rc",          u"t_jbsz",        u"t_sale",         u"t_sale_gdqd",   u"t_sale_ls_th",
          u"t_bill_header", u"t_bill_detail", u"t_packno",       u"t_packthno",    u"t_stock",
          u"t_store",       u"t_jxc",         u"t_qxjb",         u"t_member",      u"t_member_dj",
          u"t_member_gz",   u"t_zp_detail",   u"t_goods_info",   u"t_goods_class", u"t_goods_price",
          u"t_price_cl",    u"t_store_info",  u"t_company_info", u"t_company_fz",  u"t_kh_class",
          u"t_yh_detail",   u"t_sz_detail",   u"t_js_detail",    u"t_ysjs_detail", u"t_yfjs_detail",
          u"t_buy_rk",      u"t_buy_th",      u"t_buy_dd",       u"t_buy_tj",      u"t_check_rk",
          u"t_check_ck",    u"t_yd_rk",       u"t_yd_ck",        u"t_store_yd",    u"t_sale_ck",
          u"t_sale_th",     u"t_sale_dd"})
        EXPECT_TRUE(tables.contains(QString::fromUtf16(t))) << QString::fromUtf16(t).toStdString();

    // Each view must exist and also run, which catches a view whose tables or columns no longer
    // match its text.
    const QStringList views = Objects(db, u"view"_s);
    for (const char16_t *v : {u"t_user_info_detail",
                              u"t_user_id",
                              u"t_log_detail",
                              u"t_rc_cx",
                              u"t_bseqid",
                              u"t_header",
                              u"t_detail",
                              u"t_detail_detail",
                              u"t_cxy_detail",
                              u"t_stock_detail",
                              u"t_member_id",
                              u"t_goods_id",
                              u"t_company_id",
                              u"t_member_gz_detail",
                              u"t_member_detail",
                              u"t_member_hz",
                              u"t_goods_price_detail",
                              u"t_company_info_detail",
                              u"t_sz_detail_detail",
                              u"t_jbr",
                              u"t_js_bseqid",
                              u"t_js_detail_detail",
                              u"t_js_detail_hz"}) {
        const QString name = QString::fromUtf16(v);
        ASSERT_TRUE(views.contains(name)) << name.toStdString();
        EXPECT_NO_THROW(db.exec(u"select * from "_s + name + u" limit 1"_s)) << name.toStdString();
    }

    // The administrator logs in with user number 1 and the default password, stored hashed.
    Query admin(db, u"select * from t_user_info where userbh='1'"_s);
    ASSERT_TRUE(admin.first());
    EXPECT_EQ(admin.text(u"name"_s), u"系统管理员"_s);
    const QString stored = admin.text(u"pass"_s);
    // The stored value differs from the plain password yet verifies against it, while a wrong
    // password fails.
    EXPECT_NE(stored, kDefaultUserPassword);
    EXPECT_TRUE(VerifyPassword(stored, kDefaultUserPassword));
    EXPECT_FALSE(VerifyPassword(stored, u"000"_s));

    // The administrator starts with at least 31 rights, and each of the four tables below starts
    // with exactly one row.
    EXPECT_GE(db.scalar(u"select count(*) from t_user_qx where userid=1"_s).toInt(), 31);
    for (const char16_t *tree : {u"t_bmfl", u"t_goods_class", u"t_kh_class", u"t_store_info"}) {
        const QString t = QString::fromUtf16(tree);
        EXPECT_EQ(db.scalar(u"select count(*) from "_s + t).toInt(), 1) << t.toStdString();
    }
    EXPECT_EQ(
        db.scalar(u"select count(*) from t_price_cl where jgcl in ('零售价','会员价')"_s).toInt(),
        2);
    EXPECT_EQ(db.scalar(u"select count(*) from t_jbsz"_s).toInt(), 1);
    // A new file already carries stamp 232 and needs no upgrade.
    EXPECT_EQ(Stamp(db), u"232"_s);
    EXPECT_FALSE(NeedsUpgrade(db));

    // Only the owner may read the shop's data.
    const auto perms = QFile::permissions(home.dataFile());
    EXPECT_TRUE(perms & QFile::ReadOwner);
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther));
}

TEST(ShippedFile, IsNeverCreatedOverAnExistingFile)
{
    test::TestHome home;
    // A file already at the data path, even one that is no database, must make CreateDataFile
    // throw DbError and stay byte for byte as it was.
    const QString path = home.file(u"data.db"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    EXPECT_THROW(CreateDataFile(path, test::ShippedAdminHash()), DbError);
    EXPECT_EQ(test::ReadAll(path), QByteArray("keep me"));
}

// Turns the shipped file back into one of the previous version.
void MakeOld(Db &db)
{
    // Views that read the later columns did not exist in the old file either.
    QList<std::pair<QString, QString>> views;
    {
        // Each view's text is kept so the view can be made again once the tables under it have
        // changed.
        Query q(db, u"select name, sql from sqlite_master where type='view'"_s);
        q.exec();
        while (q.next())
            views.append({q.text(u"name"_s), q.text(u"sql"_s)});
    }
    // Every view goes before any table or column, so the removals below do not have to work around
    // views that read them.
    for (const auto &view : views)
        db.exec(u"drop view "_s + view.first);
    db.exec(u"drop table t_rc"_s);
    db.exec(u"drop table t_buy_tj"_s);
    // Each pair is a column removed from its table; removing BBH takes away the stamp itself,
    // which NeedsUpgrade then has to add back.
    const std::pair<const char16_t *, const char16_t *> columns[] = {
        {u"t_goods_info", u"jpgbs"},
        {u"t_member", u"jpg"},
        {u"t_member", u"jpgbs"},
        {u"t_jxc", u"totaltj"},
        {u"t_jxc", u"amounttj"},
        {u"t_sale", u"bqj"},
        {u"t_sale", u"cxyname"},
        {u"t_sale_ls_th", u"cxyname"},
        {u"t_sale_gdqd", u"bqj"},
        {u"t_sale_gdqd", u"ywlx"},
        {u"t_sale_gdqd", u"cxyname"},
        {u"t_jbsz", u"BBH"},
    };
    for (const auto &[table, column] : columns)
        db.exec(u"alter table "_s + QString::fromUtf16(table) + u" drop column "_s
                + QString::fromUtf16(column));
    // t_rc_cx reads the dropped t_rc and is left out, and any other view whose text no longer fits
    // the shrunken tables throws and is skipped, so the old file lacks it.
    for (const auto &view : views) {
        if (view.first == u"t_rc_cx"_s)
            continue;
        try {
            db.exec(view.second);
        } catch (const DbError &) {
        }
    }
}

TEST(SchemaUpgrade, BringsAnOldFileUpToDateOnceAndOnlyOnce)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    // The shipped schema is kept to compare its table count with the upgraded one.
    const QString current = SchemaText(db);
    MakeOld(db);
    ASSERT_FALSE(db.hasField(u"t_jbsz"_s, u"BBH"_s));

    ASSERT_TRUE(NeedsUpgrade(db)); // adds BBH, which is then empty
    EXPECT_TRUE(db.hasField(u"t_jbsz"_s, u"BBH"_s));
    QString error;
    // RunUpgrade reports failure through its return value and fills the error text, which the
    // assertion prints.
    ASSERT_TRUE(RunUpgrade(db, &error)) << error.toStdString();
    EXPECT_EQ(Stamp(db), u"232"_s);
    EXPECT_FALSE(NeedsUpgrade(db));
    for (const char16_t *t : {u"t_rc", u"t_buy_tj"})
        EXPECT_TRUE(db.tableNames().contains(QString::fromUtf16(t)));
    EXPECT_TRUE(db.hasField(u"t_member"_s, u"jpg"_s));
    EXPECT_TRUE(db.hasField(u"t_sale_gdqd"_s, u"cxyname"_s));
    // A row written to the restored t_rc reads back through t_rc_cx, so the view was made again
    // over the new table.
    db.exec(u"insert into t_rc(txtime, bz) values('2024-05-01 08:00:00', '开会')"_s);
    EXPECT_EQ(db.scalar(u"select bz from t_rc_cx where txtime='2024-05-01 08:00:00'"_s),
              QVariant(u"开会"_s));
    db.exec(u"delete from t_rc"_s);

    // A second run finds nothing to do.
    const QString upgraded = SchemaText(db);
    ASSERT_TRUE(RunUpgrade(db));
    EXPECT_EQ(SchemaText(db), upgraded);
    // Counting create table statements, not comparing their text, lets an upgraded table be
    // written differently from the shipped one while the number of tables must still match.
    EXPECT_EQ(upgraded.count(u"create table"_s, Qt::CaseInsensitive),
              current.count(u"create table"_s, Qt::CaseInsensitive));
}

// The shipped data and the upgrade's rules on each engine.
class BothEngines : public test::EngineTest
{};
INSTANTIATE_TEST_SUITE_P(Engines, BothEngines, test::AllEngines(), test::EngineName);

TEST_P(BothEngines, ShippedDataHoldsTheTablesTheContentAndTheCurrentRevision)
{
    // The fixture opens the engine it was instantiated with.
    EXPECT_EQ(db.engine(), GetParam());
    const QStringList tables = db.tableNames();
    for (const char16_t *t : {u"t_user_info",
                              u"t_jbsz",
                              u"t_sale",
                              u"t_bill_header",
                              u"t_member",
                              u"t_member_gz",
                              u"t_goods_info",
                              u"t_js_detail",
                              u"t_rc",
                              u"t_buy_tj"})
        EXPECT_TRUE(tables.contains(QString::fromUtf16(t))) << QString::fromUtf16(t).toStdString();
    for (const char16_t *v : {u"t_detail",
                              u"t_header",
                              u"t_member_detail",
                              u"t_sz_detail_detail",
                              u"t_js_detail_hz",
                              u"t_rc_cx",
                              u"t_bseqid"})
        EXPECT_NO_THROW(db.scalar(u"select count(*) from "_s + QString::fromUtf16(v)))
            << QString::fromUtf16(v).toStdString();

    Query admin(db, u"select name, pass from t_user_info where userbh='1'"_s);
    ASSERT_TRUE(admin.first());
    EXPECT_EQ(admin.text(u"name"_s), u"系统管理员"_s);
    EXPECT_TRUE(VerifyPassword(admin.text(u"pass"_s), kDefaultUserPassword));
    EXPECT_GE(db.scalar(u"select count(*) from t_user_qx where userid=1"_s).toInt(), 31);
    EXPECT_EQ(db.scalar(u"select count(*) from t_price_cl"_s).toInt(), 2);
    EXPECT_EQ(Stamp(db), u"232"_s);
    // FileRevision reads the revision the database holds and SchemaRevision the one the code
    // expects; equal values mean no revision step is pending.
    EXPECT_EQ(FileRevision(db), SchemaRevision());
    EXPECT_FALSE(NeedsUpgrade(db));

    // Codes compare without letter case, in lookups and in LIKE searches alike; yes/no columns
    // compare with TRUE and FALSE.
    db.exec(u"insert into t_member(memberid, card, member, ty) values(1, 'Ab01', '张三', 1)"_s);
    EXPECT_EQ(db.scalar(u"select memberid from t_member where card='AB01'"_s).toInt(), 1);
    EXPECT_EQ(db.scalar(u"select count(*) from t_member where card like 'ab%'"_s).toInt(), 1);
    // The stored 1 equals TRUE and not FALSE on either engine.
    EXPECT_EQ(db.scalar(u"select count(*) from t_member where ty = TRUE"_s).toInt(), 1);
    EXPECT_EQ(db.scalar(u"select count(*) from t_member where ty = FALSE"_s).toInt(), 0);
    // Amounts keep their decimals (the server's REAL would be single precision).
    db.exec(u"update t_member set dzqb = 1234567.89 where memberid = 1"_s);
    EXPECT_DOUBLE_EQ(db.scalar(u"select dzqb from t_member"_s).toDouble(), 1234567.89);
    // Auto-numbered keys report the row they made.
    Query add(db, u"insert into t_log(czrq, userid, czzy) values('2026-05-01 08:00:00', 1, 'x')"_s);
    add.exec();
    // lastInsertId must be the highest id, which is the row just added.
    EXPECT_EQ(add.lastInsertId(), db.scalar(u"select max(id) from t_log"_s).toLongLong());
}

TEST_P(BothEngines, UpgradeRestoresWhatAnOlderDatabaseLacks)
{
    // The older shape, made the same way on both engines.
    db.exec(u"drop view t_rc_cx"_s);
    db.exec(u"drop table t_rc"_s);
    db.exec(u"drop table t_buy_tj"_s);
    // The jpg column is removed only on the server; on SQLite the older shape is the dropped view
    // and tables and the cleared stamp.
    if (db.isServer())
        db.exec(u"alter table t_member drop column jpg"_s);
    // A null stamp alone is enough to make an upgrade pending.
    db.exec(u"update t_jbsz set BBH=null"_s);
    ASSERT_TRUE(NeedsUpgrade(db));
    QString error;
    ASSERT_TRUE(RunUpgrade(db, &error)) << error.toStdString();
    EXPECT_EQ(Stamp(db), u"232"_s);
    EXPECT_FALSE(NeedsUpgrade(db));
    EXPECT_TRUE(db.tableNames().contains(u"t_rc"_s));
    EXPECT_TRUE(db.tableNames().contains(u"t_buy_tj"_s));
    EXPECT_TRUE(db.hasField(u"t_member"_s, u"jpg"_s));
    db.exec(u"insert into t_rc(txtime, bz) values('2024-05-01 08:00:00', '开会')"_s);
    EXPECT_EQ(db.scalar(u"select bz from t_rc_cx where txtime='2024-05-01 08:00:00'"_s),
              QVariant(u"开会"_s));
    // The revision steps run again on a database whose revision is behind.
    db.setSchemaRevision(0);
    // Rewinding the revision to 0 makes an upgrade pending again even though the stamp is current.
    ASSERT_TRUE(NeedsUpgrade(db));
    ASSERT_TRUE(RunUpgrade(db, &error)) << error.toStdString();
    EXPECT_EQ(FileRevision(db), SchemaRevision());
}

// A database from before the money journal gains the journal and the handover's journal head,
// and an entry can be appended there at once.
TEST_P(BothEngines, UpgradeAddsTheMoneyJournal)
{
    db.exec(u"drop table t_journal"_s);
    db.exec(u"alter table t_qxjb drop column rzxh"_s);
    db.exec(u"alter table t_qxjb drop column rzhash"_s);
    // With the revision set to 5, the steps past it are pending once more.
    db.setSchemaRevision(5);
    ASSERT_TRUE(NeedsUpgrade(db));
    QString error;
    ASSERT_TRUE(RunUpgrade(db, &error)) << error.toStdString();
    EXPECT_EQ(FileRevision(db), SchemaRevision());
    EXPECT_TRUE(db.tableNames().contains(u"t_journal"_s));
    EXPECT_TRUE(db.hasField(u"t_qxjb"_s, u"rzhash"_s));
    // The new table takes an entry at once and keeps the amount's two decimals.
    db.exec(u"insert into t_journal(seq, czrq, kind, amount, prevhash, hash) "
            "values(1, '2026-12-14 09:00:00', '零售', 1234567.89, 'p', 'h')"_s);
    EXPECT_DOUBLE_EQ(db.scalar(u"select amount from t_journal where seq = 1"_s).toDouble(),
                     1234567.89);
}

TEST_P(BothEngines, WithoutSettingsRowTheUpgradeRunsAgainAtEveryLogin)
{
    // With no settings row there is nowhere to write the stamp, so a successful run still leaves
    // an upgrade pending.
    db.exec(u"delete from t_jbsz"_s);
    EXPECT_TRUE(NeedsUpgrade(db));
    EXPECT_TRUE(RunUpgrade(db));
    EXPECT_TRUE(NeedsUpgrade(db));
}

TEST_P(BothEngines, StampRules)
{
    // Stamps compare as numbers: empty and 231 are behind, 232 is current, and 300 is past it and
    // needs nothing.
    const std::pair<const char16_t *, bool> stamps[] = {
        {u"", true}, {u"231", true}, {u"232", false}, {u"300", false}};
    for (const auto &[stamp, needed] : stamps) {
        Query(db, u"update t_jbsz set BBH=:a"_s).bind(u"a"_s, QString::fromUtf16(stamp)).exec();
        EXPECT_EQ(NeedsUpgrade(db), needed) << QString::fromUtf16(stamp).toStdString();
    }
    // A stamp that is not a number makes the login fail to connect.
    db.exec(u"update t_jbsz set BBH='abc'"_s);
    EXPECT_THROW(NeedsUpgrade(db), DbError);
}

TEST(SchemaUpgrade, AFailureChangesNothingAndIsRetried)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    MakeOld(db);
    ASSERT_TRUE(NeedsUpgrade(db));
    // A file damaged so that one of the later steps fails.
    db.exec(u"drop table t_sale_gdqd"_s);
    QString error;
    // The failed run returns false with a message and leaves the database open.
    EXPECT_FALSE(RunUpgrade(db, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(db.isOpen());
    // What earlier steps would have added is absent, so nothing of a failed run stays, and the
    // empty stamp keeps the upgrade pending for the next login.
    EXPECT_FALSE(db.tableNames().contains(u"t_rc"_s));
    EXPECT_FALSE(db.hasField(u"t_member"_s, u"jpg"_s));
    EXPECT_TRUE(Stamp(db).isEmpty());
    EXPECT_TRUE(NeedsUpgrade(db));
}

TEST(SchemaUpgrade, OwnRevisionsReachOlderFilesAndLeaveTheStamp)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    // A new file is already at the current revision and has the birthday index.
    EXPECT_EQ(FileRevision(db), SchemaRevision());
    EXPECT_TRUE(Objects(db, u"index"_s).contains(u"ix_member_birthday"_s));
    EXPECT_FALSE(NeedsUpgrade(db));

    // A file of stamp 232 made before the revisions.
    db.exec(u"drop index ix_member_birthday"_s);
    // On SQLite the revision is the file's user_version; setting it to 0 while the stamp stays 232
    // makes the revision steps pending.
    db.exec(u"pragma user_version = 0"_s);
    ASSERT_TRUE(NeedsUpgrade(db));
    ASSERT_TRUE(RunUpgrade(db));
    EXPECT_EQ(FileRevision(db), SchemaRevision());
    EXPECT_TRUE(Objects(db, u"index"_s).contains(u"ix_member_birthday"_s));
    // The revision steps rebuild the index and leave the stamp as it was.
    EXPECT_EQ(Stamp(db), u"232"_s);
    EXPECT_FALSE(NeedsUpgrade(db));

    // The birthday list is served by the index, not a scan of every member.
    Query plan(db,
               u"explain query plan select memberid from t_member "
               "where substr(csrq, 6, 5) in ('05-01', '05-02')"_s);
    plan.exec();
    QString detail;
    while (plan.next())
        detail += plan.text(u"detail"_s) + u'\n';
    // The plan must name the birthday index for the substr match on csrq.
    EXPECT_TRUE(detail.contains(u"ix_member_birthday"_s)) << detail.toStdString();
}

} // namespace

namespace {

// A data file as the program made it before codes ignored letter case: the shipped schema with
// every COLLATE NOCASE left out, and none of the upgrade's later tables.
void CreateCaseSensitiveFile(const QString &path)
{
    QFile empty(path);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile schema(u":/schema.sql"_s);
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    QFile seed(u":/seed.sql"_s);
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    Db db;
    db.openNew(path);
    // Removing every " COLLATE NOCASE" leaves the columns on the default case-sensitive
    // comparison, and the leading space keeps the rest of each definition whole.
    db.execScript(QString::fromUtf8(schema.readAll()).remove(u" COLLATE NOCASE"_s));
    db.execScript(QString::fromUtf8(seed.readAll()));
    db.close();
}

// The code and name columns that lookups and duplicate tests compare.
const std::pair<const char16_t *, const char16_t *> kCodeColumns[] = {
    {u"t_user_info", u"userbh"},
    {u"t_user_info", u"name"},
    {u"t_user_info", u"pym"},
    {u"t_member", u"card"},
    {u"t_member", u"member"},
    {u"t_member", u"pym"},
    {u"t_member", u"sfz"},
    {u"t_member_dj", u"hydj"},
    {u"t_member_gz", u"card"},
    {u"t_member_gz", u"xcard"},
    {u"t_goods_info", u"goods"},
    {u"t_goods_info", u"pym"},
    {u"t_goods_info", u"tm"},
    {u"t_goods_info", u"zbtm"},
    {u"t_company_info", u"pym"},
    {u"t_company_info", u"companyinfo"},
};

// True only when the table exists and its create text mentions COLLATE NOCASE anywhere; a missing
// table gives false.
bool TableSqlHasNoCase(Db &db, const QString &table)
{
    Query q(db, u"select sql from sqlite_master where type='table' and name=:a"_s);
    q.bind(u"a"_s, table);
    return q.first() && q.text(u"sql"_s).contains(u"COLLATE NOCASE"_s);
}

// How many rows an exact lookup of each column finds for a value typed in the other case.
QStringList MissedLookups(Db &db)
{
    QStringList missed;
    for (const auto &[t, c] : kCodeColumns) {
        const QString table = QString::fromUtf16(t);
        const QString column = QString::fromUtf16(c);
        // Emptying the table first leaves the inserted value as its only row, so a correct lookup
        // counts exactly 1; this also clears the seeded rows of these tables.
        db.exec(u"delete from "_s + table);
        Query(db, u"insert into "_s + table + u" ("_s + column + u") values (:a)"_s)
            .bind(u"a"_s, u"Zs-A001x"_s)
            .exec();
        // The third typing matches case exactly, so a case-sensitive column misses only the first
        // two; over the 16 columns that is 32 misses.
        for (const QString &typed : {u"zs-a001X"_s, u"ZS-A001X"_s, u"Zs-A001x"_s}) {
            Query q(db, u"select count(*) as n from "_s + table + u" where "_s + column + u"=:a"_s);
            q.bind(u"a"_s, typed);
            // A failed read counts as a miss just as a wrong count does.
            if (!q.first() || q.integer(u"n"_s) != 1)
                missed << table + u'.' + column + u'=' + typed;
        }
    }
    return missed;
}

TEST(CaseInsensitiveCodes, ExactLookupsIgnoreLetterCaseInNewAndUpgradedFiles)
{
    test::TestHome home;
    {
        Db db;
        // A new file already compares codes without case; it sits in its own block so its Db is
        // gone before the old file is opened.
        home.openData(db);
        EXPECT_EQ(MissedLookups(db), QStringList());
        EXPECT_FALSE(NeedsUpgrade(db));
    }

    const QString path = home.file(u"old.db"_s);
    CreateCaseSensitiveFile(path);
    Db db;
    db.open(path);
    // The old file shows the fault the upgrade mends.
    EXPECT_EQ(MissedLookups(db).size(), 2 * qsizetype(std::size(kCodeColumns)));
    ASSERT_TRUE(NeedsUpgrade(db));
    QString error;
    ASSERT_TRUE(RunUpgrade(db, &error)) << error.toStdString();
    EXPECT_EQ(MissedLookups(db), QStringList());
    EXPECT_FALSE(NeedsUpgrade(db));
}

TEST(CaseInsensitiveCodes, UpgradeKeepsRowsIndexesViewsAndCounters)
{
    test::TestHome home;
    const QString path = home.file(u"old.db"_s);
    CreateCaseSensitiveFile(path);
    Db db;
    db.open(path);
    // Member 7 carries a decimal and a blob so the checks after the rebuild can show each value
    // kept as stored.
    db.exec(u"insert into t_member (memberid, card, member, jf, jpg, jpgbs) "
            "values (7, 'A001', '张三', 12.5, x'FFD8FF00', '0')"_s);
    // The three levels take ids 1 to 3 and the third is deleted, so a counter that survives the
    // upgrade gives the next level 4, not 3.
    db.exec(u"insert into t_member_dj (hydj, djzk) values ('VIP', 90), ('Gold', 85), ('x', 1)"_s);
    db.exec(u"delete from t_member_dj where hydj='x'"_s);
    // A file an earlier upgrade stamped as current still gets the step.
    db.exec(u"update t_jbsz set BBH='232'"_s);
    const QStringList viewsBefore = Objects(db, u"view"_s);
    const QStringList indexesBefore = Objects(db, u"index"_s);
    ASSERT_TRUE(NeedsUpgrade(db));
    ASSERT_TRUE(RunUpgrade(db));

    // Finding a001 through t_member_id returns the row stored as A001, which needs both the
    // rebuilt column and the recreated view.
    Query member(db, u"select * from t_member_id where card=:a"_s);
    member.bind(u"a"_s, u"a001"_s);
    ASSERT_TRUE(member.first());
    EXPECT_EQ(member.integer(u"memberid"_s), 7);
    EXPECT_EQ(member.text(u"member"_s), u"张三"_s);
    EXPECT_EQ(member.real(u"jf"_s), 12.5);
    EXPECT_EQ(db.scalar(u"select hex(jpg) from t_member where memberid=7"_s).toString(),
              u"FFD8FF00"_s);
    // The level counter goes on from where it was: the deleted level's id is not given again.
    db.exec(u"insert into t_member_dj (hydj) values ('Silver')"_s);
    // Silver is found as silver, and its id 4 shows the counter was not reset.
    EXPECT_EQ(db.scalar(u"select id from t_member_dj where hydj='silver'"_s).toInt(), 4);

    // The only view the upgrade adds is t_rc_cx; every other view is back under its old name.
    QStringList views = viewsBefore;
    views << u"t_rc_cx"_s;
    views.sort();
    EXPECT_EQ(Objects(db, u"view"_s), views);
    const QStringList indexes = Objects(db, u"index"_s);
    // Indexes may be added, but none may be lost.
    for (const QString &index : indexesBefore)
        EXPECT_TRUE(indexes.contains(index)) << index.toStdString();
    EXPECT_TRUE(TableSqlHasNoCase(db, u"t_member"_s));
}

// A file of revision 1 still has the handler and customer indexes of the bill tables: the
// upgrade drops them, keeps every other index, and keeps the stamp.
TEST(SchemaUpgrade, DropsTheUnreadBillIndexesOfAnOlderFile)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    const QStringList lean = Objects(db, u"index"_s);
    EXPECT_FALSE(lean.contains(u"ix_bill_header_jbrid"_s));

    // With these three indexes and user_version 1, the upgrade must remove each of them.
    db.exec(u"create index ix_bill_header_jbrid on t_bill_header (jbrid)"_s);
    db.exec(u"create index ix_bill_header_companyid on t_bill_header (companyid)"_s);
    db.exec(u"create index ix_bill_detail_companyid on t_bill_detail (companyid)"_s);
    db.exec(u"pragma user_version = 1"_s);
    ASSERT_TRUE(NeedsUpgrade(db));
    ASSERT_TRUE(RunUpgrade(db));
    // The index list then equals the shipped file's exactly.
    EXPECT_EQ(Objects(db, u"index"_s), lean);
    EXPECT_EQ(Stamp(db), u"232"_s);
    EXPECT_FALSE(NeedsUpgrade(db));
}

// A file of revision 3 has the single-column bill-line indexes: the upgrade puts the period into
// each of them, ending with the same indexes as a new file.
TEST(SchemaUpgrade, BillLineIndexesOfAnOlderFileGainThePeriod)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    const QStringList fresh = Objects(db, u"index"_s);
    EXPECT_TRUE(fresh.contains(u"ix_bill_detail_goodsid_fsrq"_s));
    EXPECT_FALSE(fresh.contains(u"ix_bill_detail_goodsid"_s));

    // Each period index is replaced by its single-column form, as a file of revision 3 had them.
    for (const QString &name :
         {u"fsrq_ywlx"_s, u"goodsid_fsrq"_s, u"userid_fsrq"_s, u"cxyid_fsrq"_s, u"memberid_fsrq"_s})
        db.exec(u"drop index ix_bill_detail_"_s + name);
    for (const QString &column : {u"fsrq"_s, u"goodsid"_s, u"userid"_s, u"cxyid"_s, u"memberid"_s})
        db.exec(u"create index ix_bill_detail_"_s + column + u" on t_bill_detail ("_s + column
                + u')');
    db.exec(u"pragma user_version = 3"_s);
    ASSERT_TRUE(NeedsUpgrade(db));
    ASSERT_TRUE(RunUpgrade(db));
    // The upgrade ends with exactly the new file's indexes, so the single-column ones are gone and
    // the period ones are back.
    EXPECT_EQ(Objects(db, u"index"_s), fresh);
    EXPECT_EQ(Stamp(db), u"232"_s);
}

} // namespace

namespace {

// A database from before the appointment book gains its tables, the services' times, the reasons
// and the administrator's rights; running the step again changes nothing.
TEST_P(BothEngines, AppointmentBookReachesAnOlderDatabase)
{
    // Removes the five appointment tables, the two service columns and the three rights, then
    // rewinds to revision 5.
    for (const char16_t *t : {u"t_yy", u"t_yy_detail", u"t_yy_gzsj", u"t_yy_zt", u"t_yy_yy"})
        db.exec(u"drop table "_s + QString::fromUtf16(t));
    db.exec(u"alter table t_goods_info drop column yysc"_s);
    db.exec(u"alter table t_goods_info drop column yycl"_s);
    db.exec(u"delete from t_user_qx where qxmc in ('预约管理', '预约簿', '预约设置')"_s);
    db.setSchemaRevision(5);
    ASSERT_TRUE(NeedsUpgrade(db));
    QString error;
    ASSERT_TRUE(RunUpgrade(db, &error)) << error.toStdString();
    EXPECT_EQ(FileRevision(db), SchemaRevision());
    for (const char16_t *t : {u"t_yy", u"t_yy_detail", u"t_yy_gzsj", u"t_yy_zt", u"t_yy_yy"})
        EXPECT_TRUE(db.tableNames().contains(QString::fromUtf16(t)));
    EXPECT_TRUE(db.hasField(u"t_goods_info"_s, u"yysc"_s));
    EXPECT_TRUE(db.hasField(u"t_goods_info"_s, u"yycl"_s));
    // Counts the three appointment rights held by user 1, the administrator.
    const auto granted = [&] {
        return db
            .scalar(u"select count(*) from t_user_qx where userid=1 and qxmc in "
                    "('预约管理', '预约簿', '预约设置')"_s)
            .toInt();
    };
    EXPECT_EQ(granted(), 3);
    const int reasons = db.scalar(u"select count(*) from t_yy_yy"_s).toInt();
    // The upgrade seeds four reasons into t_yy_yy.
    EXPECT_EQ(reasons, 4);

    // Rewinding to revision 5 again reruns the step over tables that already exist; the counts
    // must not grow, so rights and reasons are not added twice.
    db.setSchemaRevision(5);
    ASSERT_TRUE(RunUpgrade(db, &error)) << error.toStdString();
    EXPECT_EQ(granted(), 3);
    EXPECT_EQ(db.scalar(u"select count(*) from t_yy_yy"_s).toInt(), reasons);
}

} // namespace
