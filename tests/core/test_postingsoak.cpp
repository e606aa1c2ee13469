#include <functional>
#include <gtest/gtest.h>
#include <random>

#include <QProcess>
#include <QThread>
#include <QUrl>

#include "builders.h"
#include "core/data/schema.h"
#include "core/pos/slip.h"
#include "engines.h"
#include "memberrows.h"
#include "testhome.h"

using namespace Qt::StringLiterals;

namespace {

// Runs the poster to its end; returns its exit code and fills its output.
int RunPoster(const QStringList &args, QString *output = nullptr, int timeoutMs = 120000)
{
    QProcess p;
    p.start(QStringLiteral(MORVIQUE_POSTER), args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A till killed at random moments, again and again: after every kill the file is sound, every
// posted bill is whole, stock and balances agree with the bills and the journal, and the slip
// on the table is either whole and unposted or gone.
TEST(PostingSoak, KilledAtRandomMomentsLeavesEveryInvariantIntact)
{
    mv::test::TestHome home;
    const QString file = home.file(u"soak.db"_s);
    ASSERT_EQ(RunPoster({u"init"_s, file}), 0);

    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (int round = 0; round < 30; ++round) {
        QProcess till;
        till.start(QStringLiteral(MORVIQUE_POSTER),
                   {u"post"_s, file, u"r"_s + QString::number(round)});
        ASSERT_TRUE(till.waitForStarted());
        QThread::msleep(150 + rng() % 600);
        till.kill(); // SIGKILL
        till.waitForFinished();
        QString report;
        EXPECT_EQ(RunPoster({u"check"_s, file}, &report), 0)
            << "round " << round << ": " << report.toStdString();
    }
    QString report;
    ASSERT_EQ(RunPoster({u"check"_s, file}, &report), 0);
    // The till got somewhere between the kills.
    EXPECT_FALSE(report.contains(u"bills=0 "_s)) << report.toStdString();
}

// Two tills on one file: no error, no bill number shared, every slip line posted exactly once,
// and each till posts only its own slips: it never finds the slip it rang up taken by the other.
TEST(PostingSoak, TwoTillsPostingAtOnce)
{
    mv::test::TestHome home;
    const QString file = home.file(u"two.db"_s);
    ASSERT_EQ(RunPoster({u"init"_s, file}), 0);

    QProcess a;
    QProcess b;
    a.start(QStringLiteral(MORVIQUE_POSTER), {u"post"_s, file, u"a"_s, u"60"_s, u"till-a"_s});
    b.start(QStringLiteral(MORVIQUE_POSTER), {u"post"_s, file, u"b"_s, u"60"_s, u"till-b"_s});
    ASSERT_TRUE(a.waitForFinished(240000));
    ASSERT_TRUE(b.waitForFinished(240000));
    const QString outA = QString::fromUtf8(a.readAllStandardOutput() + a.readAllStandardError());
    const QString outB = QString::fromUtf8(b.readAllStandardOutput() + b.readAllStandardError());
    ASSERT_EQ(a.exitCode(), 0) << outA.toStdString();
    ASSERT_EQ(b.exitCode(), 0) << outB.toStdString();
    EXPECT_TRUE(outA.contains(u"taken=0"_s)) << outA.toStdString();
    EXPECT_TRUE(outB.contains(u"taken=0"_s)) << outB.toStdString();

    const auto lines = [](const QString &out) {
        return out.section(u"lines="_s, 1).section(u' ', 0, 0).toLongLong();
    };
    QString report;
    ASSERT_EQ(RunPoster({u"check"_s, file}, &report), 0) << report.toStdString();
    // Both slips are empty at the end, so every line rung up is on exactly one bill.
    const qint64 posted = report.section(u"lines="_s, 1).section(u' ', 0, 0).toLongLong();
    EXPECT_EQ(posted, lines(outA) + lines(outB)) << report.toStdString();
}

// Several tills posting sales, returns, settlements and wallet payments on one data source at
// once: none fails, no bill number is shared, every slip line is posted exactly once and by the
// till that rang it up, and every stock figure and member balance is its opening value plus its
// movements (checked by the poster).
void TillsAtOnce(const QString &source, int tills, int slipsEach)
{
    QList<QProcess *> running;
    for (int i = 0; i < tills; ++i) {
        auto *p = new QProcess;
        p->start(QStringLiteral(MORVIQUE_POSTER),
                 {u"post"_s,
                  source,
                  u"t"_s + QString::number(i),
                  QString::number(slipsEach),
                  u"till-"_s + QString::number(i)});
        running << p;
    }
    qint64 rungUp = 0;
    for (QProcess *p : std::as_const(running)) {
        EXPECT_TRUE(p->waitForFinished(280000));
        const QString out =
            QString::fromUtf8(p->readAllStandardOutput() + p->readAllStandardError());
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(u"taken=0"_s)) << out.toStdString();
        rungUp += out.section(u"lines="_s, 1).section(u' ', 0, 0).toLongLong();
        delete p;
    }
    QString report;
    ASSERT_EQ(RunPoster({u"check"_s, source}, &report), 0) << report.toStdString();
    const qint64 posted = report.section(u"lines="_s, 1).section(u' ', 0, 0).toLongLong();
    EXPECT_EQ(posted, rungUp) << report.toStdString();
}

class ServerTills : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        if (mv::test::TestServerAddress().isEmpty())
            GTEST_SKIP() << mv::test::kNoServer;
        source = home.dataSource(mv::Engine::Server);
        ASSERT_EQ(RunPoster({u"init"_s, source}), 0);
    }
    mv::test::TestHome home;
    QString source;
};

TEST_P(ServerTills, PostingAtOnceOnOneServer)
{
    TillsAtOnce(source, GetParam(), 120 / GetParam());
}
std::string TillCount(const ::testing::TestParamInfo<int> &tills)
{
    return std::to_string(tills.param) + "Tills";
}
INSTANTIATE_TEST_SUITE_P(Tills, ServerTills, ::testing::Values(2, 4), TillCount);

// A till killed at random moments while posting on the server: the server rolls the open
// transaction back, so no bill is half written and the slip is whole or posted.
TEST(ServerTill, KilledAtRandomMomentsLeavesEveryInvariantIntact)
{
    if (mv::test::TestServerAddress().isEmpty())
        GTEST_SKIP() << mv::test::kNoServer;
    mv::test::TestHome home;
    const QString source = home.dataSource(mv::Engine::Server);
    ASSERT_EQ(RunPoster({u"init"_s, source}), 0);
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (int round = 0; round < 12; ++round) {
        QProcess till;
        till.start(QStringLiteral(MORVIQUE_POSTER),
                   {u"post"_s, source, u"k"_s + QString::number(round)});
        ASSERT_TRUE(till.waitForStarted());
        QThread::msleep(300 + rng() % 700);
        till.kill(); // SIGKILL
        till.waitForFinished();
        QString report;
        EXPECT_EQ(RunPoster({u"check"_s, source}, &report), 0)
            << "round " << round << ": " << report.toStdString();
    }
    QString report;
    ASSERT_EQ(RunPoster({u"check"_s, source}, &report), 0);
    EXPECT_FALSE(report.contains(u"bills=0 "_s)) << report.toStdString();
}

// A server of this test's own, started and stopped by scripts/pg-test-server.
class PrivateServer
{
public:
    PrivateServer()
    {
        QProcess p;
        p.start(QStringLiteral(MORVIQUE_SCRIPTS "/pg-test-server"), {u"start"_s});
        p.waitForFinished(120000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString &line : out.split(u'\n')) {
            const QString value = line.section(u'\'', 1, 1);
            if (line.startsWith(u"export MORVIQUE_TEST_PG_DIR="_s))
                m_dir = value;
            else if (line.startsWith(u"export MORVIQUE_TEST_PG="_s))
                m_address = value;
        }
    }
    ~PrivateServer()
    {
        if (!m_dir.isEmpty())
            script(u"stop"_s);
    }
    bool ok() const
    {
        return !m_dir.isEmpty() && !m_address.isEmpty();
    }
    // The server's own database, empty of the shop's tables.
    const QString &address() const
    {
        return m_address;
    }
    // A new database of the shipped content on this server.
    QString newDatabase()
    {
        mv::Db admin;
        admin.open(m_address);
        admin.exec(u"create database shop"_s);
        QUrl url(m_address);
        url.setPath(u"/shop"_s);
        mv::Db db;
        db.open(url.toString());
        mv::CreateServerData(db, mv::test::ShippedAdminHash());
        return url.toString();
    }
    int script(const QString &command)
    {
        QProcess p;
        p.start(QStringLiteral(MORVIQUE_SCRIPTS "/pg-test-server"), {command, m_dir});
        p.waitForFinished(120000);
        return p.exitCode();
    }

private:
    QString m_dir;
    QString m_address;
};

// The server stops dead (an immediate shutdown) while a till posts: the till reports the failure,
// and once the server is back nothing is half written, stock and balances agree with the bills
// and the journal, and the till goes on posting, its kept slip first.
TEST(ServerTill, ServerStoppedMidPostingLeavesEveryInvariantIntact)
{
    if (mv::test::TestServerAddress().isEmpty())
        GTEST_SKIP() << mv::test::kNoServer;
    PrivateServer server;
    ASSERT_TRUE(server.ok());
    const QString source = server.newDatabase();
    ASSERT_EQ(RunPoster({u"init"_s, source}), 0);
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (int round = 0; round < 4; ++round) {
        QProcess till;
        till.start(QStringLiteral(MORVIQUE_POSTER),
                   {u"post"_s, source, u"s"_s + QString::number(round)});
        ASSERT_TRUE(till.waitForStarted());
        QThread::msleep(400 + rng() % 800);
        ASSERT_EQ(server.script(u"halt"_s), 0);
        ASSERT_TRUE(till.waitForFinished(60000));
        // The till stops with the failure; it never claims a posting it could not finish.
        EXPECT_EQ(till.exitCode(), 3)
            << QString::fromUtf8(till.readAllStandardError()).toStdString();
        ASSERT_EQ(server.script(u"resume"_s), 0);
        QString report;
        EXPECT_EQ(RunPoster({u"check"_s, source}, &report), 0)
            << "round " << round << ": " << report.toStdString();
    }
    QString output;
    EXPECT_EQ(RunPoster({u"post"_s, source, u"after"_s, u"5"_s}, &output), 0)
        << output.toStdString();
    QString report;
    ASSERT_EQ(RunPoster({u"check"_s, source}, &report), 0) << report.toStdString();
    EXPECT_FALSE(report.contains(u"bills=0 "_s)) << report.toStdString();
}

// The server goes away and comes back while a till stands idle: the till's next member lookup,
// slip line and scan each run on a new connection at the first try, without the data being
// opened again. A statement inside a transaction is not run again: the server rolled back what
// the transaction did, and the failure says the connection was lost.
TEST(ServerTill, RestartedServerRingsUpOnAnEmptySlipWithoutReopening)
{
    if (mv::test::TestServerAddress().isEmpty())
        GTEST_SKIP() << mv::test::kNoServer;
    PrivateServer server;
    ASSERT_TRUE(server.ok());
    mv::Db db;
    db.open(server.newDatabase());
    db.setTill(u"till-a"_s);
    mv::test::ItemRow item;
    item.goodsid = 1;
    item.goods = u"洗剪吹"_s;
    item.tm = u"6901"_s;
    item.price = 30;
    mv::test::AddItem(db, item);
    mv::test::InsertMember(
        db, {.memberid = 1, .card = u"A1"_s, .member = u"会员"_s, .jf = 0, .dzqb = 50});
    // The till has looked things up before: its kept statements belong to the old connection.
    ASSERT_TRUE(mv::MemberByCard(db, u"A1"_s).has_value());
    ASSERT_EQ(mv::SlipSums(db, mv::SlipKind::Sale).lines, 0);
    const auto restart = [&] {
        ASSERT_EQ(server.script(u"halt"_s), 0);
        ASSERT_EQ(server.script(u"resume"_s), 0);
    };

    restart();
    const std::optional<mv::SlipMember> member = mv::MemberByCard(db, u"a1"_s);
    ASSERT_TRUE(member.has_value());
    EXPECT_EQ(member->name, u"会员"_s);

    restart();
    mv::NewSaleLine line;
    line.goodsid = 1;
    line.quantity = 1.5;
    line.price = 30;
    const mv::SlipLine added = mv::AddSaleLine(db, line);
    EXPECT_GT(added.id, 0);
    EXPECT_DOUBLE_EQ(added.amount, 45);

    restart();
    EXPECT_TRUE(mv::ScanIntoSale(db, u"6901"_s, u"A1"_s).has_value());
    EXPECT_EQ(mv::SlipSums(db, mv::SlipKind::Sale).lines, 2);

    {
        mv::Transaction tx(db);
        restart();
        try {
            db.exec(QStringLiteral("delete from t_sale"));
            ADD_FAILURE() << "ran again inside the transaction";
        } catch (const mv::DbError &e) {
            EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
        }
    }
    // Outside the transaction again: the next statement reconnects, and the slip is whole.
    EXPECT_EQ(mv::SlipSums(db, mv::SlipKind::Sale).lines, 2);
}

// The connection goes under a till in two ways: the server ends the session (the state code
// 57P01, whatever language its message is in) or stops dead (libpq gives the connection up).
// Inside a transaction the failure says the connection was lost and nothing runs again; the next
// statement outside opens a new connection and goes on.
TEST(ServerTill, LostConnectionIsToldByTheServersStateNotItsWords)
{
    if (mv::test::TestServerAddress().isEmpty())
        GTEST_SKIP() << mv::test::kNoServer;
    PrivateServer server;
    ASSERT_TRUE(server.ok());
    mv::Db db;
    db.open(server.address());
    db.exec(u"create table t_probe (id integer primary key, note text)"_s);
    db.exec(u"insert into t_probe values (1, 'kept')"_s);

    const struct
    {
        const char *how;
        std::function<void()> cut;
    } ways[] = {
        {"the session is ended",
         [&] {
             mv::Db other;
             other.open(server.address());
             const qint64 pid = db.scalar(u"select pg_backend_pid()"_s).toLongLong();
             // Waits (up to ten seconds) until the session has ended.
             other.scalar(u"select pg_terminate_backend("_s + QString::number(pid) + u", 10000)"_s);
         }},
        {"the server stops dead",
         [&] {
             ASSERT_EQ(server.script(u"halt"_s), 0);
             ASSERT_EQ(server.script(u"resume"_s), 0);
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        {
            mv::Transaction tx(db);
            way.cut();
            try {
                db.exec(u"update t_probe set note = 'lost' where id = 1"_s);
                ADD_FAILURE() << "ran on a lost connection";
            } catch (const mv::DbError &e) {
                EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
            }
            EXPECT_TRUE(db.connectionLost());
        }
        // Outside the transaction the next statement reconnects; nothing of the update stayed.
        EXPECT_EQ(db.scalar(u"select note from t_probe where id = 1"_s).toString(), u"kept"_s);
        EXPECT_FALSE(db.connectionLost());
    }
}

} // namespace
