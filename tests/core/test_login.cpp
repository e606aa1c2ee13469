/*
 * Tests the login layer on every engine, plus the version check, which needs no database. The
 * login tests cover the name shown for a typed number, password checks against stored hashes, and
 * the last-login stamp on the settings row. They also cover the one-call LogIn with its outcomes,
 * upgrade stages and journal rows, and returning to or switching data files. AddUser writes user
 * rows directly, so each test picks ids, numbers and the stored password text. Fresh data already
 * admits number 1 with password 888 under the administrator name, and several cases rely on that
 * user. The version tests cover parsing of a fetched body, the outcome of a fetch, and the
 * messages built from a body.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/admin/login.h"
#include "core/admin/password.h"
#include "core/admin/versioncheck.h"
#include "core/audit/journal.h"
#include "core/data/config.h"
#include "core/data/db.h"
#include "core/data/schema.h"
#include "core/usererror.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Inserts a user row straight into t_user_info. The pass column takes the text as given, so
// callers pass HashPassword output, or clear text to model an old file.
void AddUser(Db &db, qint64 id, const QString &number, const QString &name, const QString &pass)
{
    Query(
        db,
        u"insert into t_user_info (userid, userbh, name, pass, bm) values (:a, :b, :c, :d, '全部')"_s)
        .bind(u"a"_s, id)
        .bind(u"b"_s, number)
        .bind(u"c"_s, name)
        .bind(u"d"_s, pass)
        .exec();
}

// The fixture adds nothing; it only supplies the engine-parameterised database and test home.
struct LoginData : test::EngineTest
{};
INSTANTIATE_TEST_SUITE_P(Engines, LoginData, test::AllEngines(), test::EngineName);

TEST_P(LoginData, NameOfTheTypedNumber)
{
    // Two users on one number: the lookup shows the first.
    AddUser(db, 5, u"7"_s, u"李四"_s, {});
    // This user is inserted second but has the lower id (3 before 5). The expected name is the one
    // for id 3, so insertion order does not decide which user is shown.
    AddUser(db, 3, u"7"_s, u"王五"_s, {});
    EXPECT_EQ(UserNameForNumber(db, u"1"_s), u"系统管理员"_s);
    // The typed number is trimmed before the lookup. An unknown or empty number gives an empty
    // name, not an error.
    EXPECT_EQ(UserNameForNumber(db, u"  1 "_s), u"系统管理员"_s);
    EXPECT_EQ(UserNameForNumber(db, u"7"_s), u"王五"_s);
    EXPECT_EQ(UserNameForNumber(db, u"12"_s), QString());
    EXPECT_EQ(UserNameForNumber(db, QString()), QString());
}

TEST_P(LoginData, Authentication)
{
    AddUser(db, 2, u"5"_s, u"甲"_s, HashPassword(u"aaa"_s));
    // Users 2 and 4 share both number and password; user 3 shares only the number. This shows that
    // the password picks among users on one number.
    AddUser(db, 3, u"5"_s, u"乙"_s, HashPassword(u"bbb"_s));
    AddUser(db, 4, u"5"_s, u"丙"_s, HashPassword(u"aaa"_s));
    // Stored in clear (a file from before hashing) or with blanks kept: never matches.
    AddUser(db, 6, u"6"_s, u"丁"_s, u"888"_s);
    // A hash made with the blanks kept is never reached, because the typed password is trimmed
    // before it is compared: both the padded and the bare 888 are refused for number 8.
    AddUser(db, 8, u"8"_s, u"戊"_s, HashPassword(u" 888 "_s));

    const struct
    {
        const char16_t *number;
        const char16_t *password;
        // The id Authenticate should return for the case.
        qint64 admitted; // 0: refused
    } cases[] = {
        {u"1", u"888", 1},
        {u" 1 ", u"  888 ", 1}, // both trimmed
        {u"1", u"889", 0},
        {u"1", u"", 0},
        {u"2", u"888", 0}, // unknown number
        {u"5", u"bbb", 3}, // the one whose hash matches
        {u"5", u"aaa", 2}, // the first of two that match
        {u"6", u"888", 0},
        {u"8", u" 888 ", 0},
        {u"8", u"888", 0},
    };
    // Each case is labelled with the number and password tried, so a failing row can be told
    // apart.
    for (const auto &c : cases) {
        const auto user =
            Authenticate(db, QString::fromUtf16(c.number), QString::fromUtf16(c.password));
        const std::string label = QString::fromUtf16(c.number).toStdString() + " / "
                                  + QString::fromUtf16(c.password).toStdString();
        // A refused login yields no user and is compared as id 0.
        EXPECT_EQ(user ? user->userId : 0, c.admitted) << label;
    }
    const auto admin = Authenticate(db, u"1"_s, u"888"_s);
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->name, u"系统管理员"_s);
    EXPECT_EQ(admin->userNumber, u"1"_s);
}

TEST_P(LoginData, LastLoginOnTheSettingsRow)
{
    // The clock carries 700 ms, but the stamp read back stops at whole seconds.
    const test::FakeClock clock(QDateTime(QDate(2026, 5, 1), QTime(8, 30, 5, 700)));
    // With the settings row present, the stamp is written into it; the count stays at one row.
    RecordLastLogin(db, clock);
    EXPECT_EQ(db.scalar(u"select count(*) from t_jbsz"_s).toInt(), 1);
    EXPECT_EQ(db.scalar(u"select ZUIHOUDENGLU from t_jbsz"_s).toString(), u"2026-05-01 08:30:05"_s);
    // The rest of the row is kept.
    EXPECT_EQ(db.scalar(u"select TAITOUONE from t_jbsz"_s).toString(), u"欢迎光临"_s);

    // A file without the settings row gets one.
    db.exec(u"delete from t_jbsz"_s);
    // With the settings row deleted, RecordLastLogin inserts one, so the count is again exactly
    // one.
    RecordLastLogin(db, clock);
    EXPECT_EQ(db.scalar(u"select count(*) from t_jbsz"_s).toInt(), 1);
    EXPECT_EQ(db.scalar(u"select ZUIHOUDENGLU from t_jbsz"_s).toString(), u"2026-05-01 08:30:05"_s);
}

TEST(VersionCheck, BodyParsing)
{
    // An accepted body is taken as its digits, with surrounding whitespace trimmed and leading
    // zeros kept. In these cases that means three to nine ASCII digits and nothing else: two
    // digits, ten digits, signs, dots, inner blanks, markup or other characters all give nullopt.
    const std::pair<QByteArray, std::optional<QString>> cases[] = {
        {"151", u"151"_s},
        {" 160\r\n", u"160"_s},
        {"\xEF\xBB\xBF"
         "151",
         std::nullopt}, // a byte-order mark is not a digit
        {"0150", u"0150"_s},
        {"123456789", u"123456789"_s},
        {"1234567890", std::nullopt},
        {"15", std::nullopt},
        {"", std::nullopt},
        {"1.5.1", std::nullopt},
        {"+151", std::nullopt},
        {"-151", std::nullopt},
        {"151 152", std::nullopt},
        {"abc", std::nullopt},
        {"<html>151</html>", std::nullopt},
        {"\xEF\xBC\x91\xEF\xBC\x95\xEF\xBC\x92", std::nullopt}, // full-width digits
    };
    for (const auto &[body, expected] : cases)
        EXPECT_EQ(ParseVersionBody(body), expected) << body.toStdString();
}

// The login as one call: each outcome, the stages of an upgrade, and the session it builds.
TEST_P(LoginData, LogInOpensChecksAndStampsInOneCall)
{
    const test::FakeClock clock(QDateTime(QDate(2026, 5, 1), QTime(8, 30, 5)));
    const QString path = home.dataSource(GetParam());
    AddUser(db, 2, u"5"_s, u"甲"_s, HashPassword(u"aaa"_s));
    // Blanking BBH makes the file look older, so the first LogIn must upgrade it before admitting.
    db.exec(u"update t_jbsz set BBH = ''"_s); // an older file: the login upgrades it first
    // The database is closed so that LogIn has to open the file itself from the path it is given.
    db.close();

    QList<LoginStage> stages;
    const auto record = [&stages](LoginStage s) {
        stages << s;
    };
    // The path is padded with blanks, yet the session's dataPath equals the bare path, so LogIn
    // trims it. Stages reach the record callback.
    LoginOutcome out = LogIn(db, clock, {u" "_s + path + u" "_s, u"5"_s, u"aaa"_s}, record);
    ASSERT_EQ(out.kind, LoginOutcome::Kind::Admitted);
    EXPECT_EQ(out.session.userId, 2);
    EXPECT_EQ(out.session.userName, u"甲"_s);
    EXPECT_EQ(out.session.dataPath, path);
    EXPECT_TRUE(out.session.loginReachedDatabase);
    // One upgrade is reported as exactly two stages, in this order.
    EXPECT_EQ(stages, (QList<LoginStage>{LoginStage::Upgrading, LoginStage::Upgraded}));
    EXPECT_EQ(db.scalar(u"select ZUIHOUDENGLU from t_jbsz"_s).toString(), u"2026-05-01 08:30:05"_s);

    stages.clear();
    // A wrong password is refused with no session. No stages are reported, because the file is
    // already current.
    out = LogIn(db, clock, {path, u"5"_s, u"bbb"_s}, record);
    EXPECT_EQ(out.kind, LoginOutcome::Kind::Refused);
    EXPECT_FALSE(out.session.loggedIn());
    EXPECT_TRUE(stages.isEmpty()); // upgraded once only

    // The journal holds the login, the refusal (the number typed, not the password) and a
    // change of operator, in that order, in one chain.
    out = LogIn(db, clock, {path, u"5"_s, u"aaa"_s, {}, u"乙"_s});
    ASSERT_EQ(out.kind, LoginOutcome::Kind::Admitted);
    // Journal rows are read in seq order and joined as kind|object|userid|detail.
    Query q(db, u"select kind, object, userid, detail from t_journal order by seq"_s);
    q.exec();
    QStringList written;
    while (q.next())
        written << q.text(u"kind"_s) + u'|' + q.text(u"object"_s) + u'|'
                       + QString::number(q.integer(u"userid"_s)) + u'|' + q.text(u"detail"_s);
    EXPECT_EQ(written,
              (QStringList{
                  u"登录|甲|2|"_s, u"登录失败|编号 5|0|"_s, u"更换操作员|甲|2|由 乙 换为 甲"_s}));
    // The three rows must form an intact chain.
    EXPECT_TRUE(VerifyJournal(db).clean());

    // A path in a missing directory gives NotConnected and no session.
    out = LogIn(db, clock, {home.file(u"missing/none.db"_s), u"1"_s, u"888"_s}, record);
    EXPECT_EQ(out.kind, LoginOutcome::Kind::NotConnected);
    EXPECT_FALSE(out.session.loggedIn());
}

// Leaving the login goes back to the session's file; with nobody logged in nothing moves.
TEST_P(LoginData, ReturnToSessionFileOnlyForALoggedInOperator)
{
    const QString path = home.dataSource(GetParam());
    // A second data file, or a second database on the server.
    test::TestHome otherHome;
    const QString other = otherHome.dataSource(GetParam());
    // Server engines get a database name that does not exist; file engines get a file in a missing
    // directory.
    const QString gone = db.isServer() ? test::TestServerDatabase(u"mv_no_such_database"_s)
                                       : home.file(u"gone/x.db"_s);
    db.open(other);
    // An empty Session means nobody is logged in, so the database stays on the other source.
    ReturnToSessionFile(db, Session{});
    EXPECT_EQ(db.path(), other);
    // Session fields in order: user id, user name, data path.
    ReturnToSessionFile(db, Session{1, u"系统管理员"_s, path});
    EXPECT_EQ(db.path(), path);
    // A session whose file cannot be opened makes ReturnToSessionFile throw DbError.
    EXPECT_THROW(ReturnToSessionFile(db, Session{1, u"系统管理员"_s, gone}), DbError);
}

// A file from a newer program is refused as it is: not upgraded, not stamped, not switched to.
TEST_P(LoginData, DataFromANewerProgramIsRefusedUntouched)
{
    const test::FakeClock clock(QDateTime(QDate(2026, 5, 1), QTime(8, 30, 5)));
    const QString path = home.dataSource(GetParam());
    test::TestHome otherHome;
    const QString other = otherHome.dataSource(GetParam());
    db.open(other);
    // Marks the other file as written by one schema revision beyond what this program knows.
    db.setSchemaRevision(SchemaRevision() + 1);
    // Kept so the test can show that LogIn did not stamp the refused file.
    const QVariant lastLogin = db.scalar(u"select ZUIHOUDENGLU from t_jbsz"_s);

    // LogIn opens the other file itself and must stop at NewerData.
    const LoginOutcome out = LogIn(db, clock, {other, u"1"_s, u"888"_s});
    EXPECT_EQ(out.kind, LoginOutcome::Kind::NewerData);
    EXPECT_FALSE(out.session.loggedIn());
    // Reopens the file, since LogIn may have left the database elsewhere, to read its state
    // afterwards.
    db.open(other);
    // The revision is unchanged, so nothing upgraded or rewrote the file.
    EXPECT_EQ(FileRevision(db), SchemaRevision() + 1);
    EXPECT_EQ(db.scalar(u"select ZUIHOUDENGLU from t_jbsz"_s), lastLogin);

    Session session{1, u"系统管理员"_s, path};
    Config config(home.file(u"config.ini"_s));
    db.open(path);
    try {
        // Switching an open session to the newer file must throw UserError with kNewerDataMessage.
        // Both the database and the session must stay on the original path.
        SwitchDataSource(db, session, config, other);
        ADD_FAILURE() << "switched to a newer file";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), kNewerDataMessage);
    }
    EXPECT_EQ(db.path(), path);
    EXPECT_EQ(session.dataPath, path);
}

TEST(VersionCheck, FetchedOrNot)
{
    QStringList asked;
    // Builds a fake fetcher that records each address it is asked for and returns the given body;
    // nullopt stands for a failed fetch.
    const auto serve = [&asked](std::optional<QByteArray> body) {
        return [&asked, body](const QString &address) {
            asked << address;
            return body;
        };
    };
    const QString text = u" Ver 1.5.0"_s;
    // A failed fetch gives Failed with the kVersionCheckFailed message.
    const VersionCheckOutcome failed =
        CheckVersion(serve(std::nullopt), u"http://x/v.txt"_s, u"150"_s, text);
    EXPECT_EQ(failed.kind, VersionCheckOutcome::Kind::Failed);
    EXPECT_EQ(failed.message, kVersionCheckFailed);
    // A fetched 163 against the current 150 is Newer.
    EXPECT_EQ(CheckVersion(serve("163"), u"http://x/v.txt"_s, u"150"_s, text).kind,
              VersionCheckOutcome::Kind::Newer);
    // A body that does not parse also gives Failed, just as a failed fetch does.
    EXPECT_EQ(CheckVersion(serve("<html>"), u"http://x/v.txt"_s, u"150"_s, text).kind,
              VersionCheckOutcome::Kind::Failed);
    // Each of the three checks asks exactly once, for the address it was given.
    EXPECT_EQ(asked, QStringList(3, u"http://x/v.txt"_s));
}

TEST(VersionCheck, Messages)
{
    const QString text = u" Ver 1.5.0"_s;
    // The trailing newline is trimmed. The message shows the current version text as passed,
    // leading blank included, and spells the code 163 as 1.6.3, one digit per part.
    const VersionCheckOutcome newer = EvaluateVersionBody(u"150"_s, text, "163\n");
    EXPECT_EQ(newer.kind, VersionCheckOutcome::Kind::Newer);
    EXPECT_EQ(newer.message,
              u"您使用的当前版本是【 Ver 1.5.0】;\n\n官方最新版本:【Ver 1.6.3】，\n\n"
              "如需升级，请联系Morvique客服：support@morvique.cn"_s);

    const QString upToDate =
        u"Morvique官方网站：https://www.morvique.cn\n当前版本【 Ver 1.5.0】，"
        "您使用的是最新版，无需更新升级\n\n感谢您对【Morvique】软件的关注,请随时关注新版本的动态"_s;
    // Equal, lower and zero-padded codes all count as up to date, because 0150 equals 150 as a
    // number.
    for (const QByteArray &body : {QByteArray("150"), QByteArray("149"), QByteArray("0150")}) {
        const VersionCheckOutcome same = EvaluateVersionBody(u"150"_s, text, body);
        EXPECT_EQ(same.kind, VersionCheckOutcome::Kind::UpToDate) << body.toStdString();
        EXPECT_EQ(same.message, upToDate);
    }

    // The comparison is numeric: a four-digit code is newer, its first three digits are shown.
    const VersionCheckOutcome longer = EvaluateVersionBody(u"150"_s, text, "1000");
    EXPECT_EQ(longer.kind, VersionCheckOutcome::Kind::Newer);
    EXPECT_TRUE(longer.message.contains(u"【Ver 1.0.0】"_s));

    // A dotted body does not parse, so it gives Failed with the not-connected text.
    const VersionCheckOutcome bad = EvaluateVersionBody(u"150"_s, text, "1.6");
    EXPECT_EQ(bad.kind, VersionCheckOutcome::Kind::Failed);
    EXPECT_EQ(bad.message, u"未连接到Internet或者无法连接到服务器"_s);
}

} // namespace
