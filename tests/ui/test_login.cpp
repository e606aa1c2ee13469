#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "core/admin/password.h"
#include "core/admin/versioncheck.h"
#include "core/data/dialect.h"
#include "core/data/ini.h"
#include "core/data/schema.h"
#include "engines.h"
#include "scripted.h"
#include "testhome.h"
#include "ui/app/f_login.h"
#include "ui/context/appcontext.h"
#include "ui/context/appinfo.h"
#include "ui/widgets/formwait.h"
#include "ui/widgets/pickers.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

using Kind = test::ScriptedPrompt::Kind;

struct LoginFixture : test::WindowFixture
{
    LoginFixture()
        : WindowFixture(QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7)), Data::Closed)
    {}
    std::unique_ptr<Tt_login> window;

    void TearDown() override
    {
        window.reset();
    }

    Tt_login &open()
    {
        window = std::make_unique<Tt_login>(ctx);
        window->show();
        return *window;
    }
    template <typename T> T *child(const char16_t *name)
    {
        T *w = window->findChild<T *>(QString::fromUtf16(name));
        if (!w)
            ADD_FAILURE() << "no control " << QString::fromUtf16(name).toStdString();
        return w;
    }
    QLineEdit *edit(const char16_t *name)
    {
        return child<QLineEdit>(name);
    }
    QPushButton *button(const char16_t *name)
    {
        return child<QPushButton>(name);
    }
    QString userName()
    {
        return child<QLabel>(u"userName")->text();
    }
    QString storedDataFile() const
    {
        return Ini(home.file(u"config.ini"_s)).readString(u"DATA"_s, u"DATAONE"_s);
    }
    void logIn(const QString &number, const QString &password)
    {
        QTest::keyClicks(edit(u"userNumber"), number);
        QTest::keyClicks(edit(u"password"), password);
        QTest::mouseClick(button(u"btnLogin"), Qt::LeftButton);
    }
};

TEST_F(LoginFixture, ShowsItsControls)
{
    home.dataFile();
    window = std::make_unique<Tt_login>(ctx);
    EXPECT_TRUE(button(u"linkVersion")->isHidden()); // until the window shows
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    const std::pair<const char16_t *, const char16_t *> captions[] = {
        {u"btnLogin", u"登陆"},
        {u"btnQuit", u"退出"},
        {u"btnDatabase", u"数据库"},
        {u"btnClock", u"校对时间"},
        {u"btnHome", u"安装路径"},
        {u"btnPickUser", u"选择用户"},
        {u"linkVersion", u"(新版本检测）"},
    };
    for (const auto &[name, caption] : captions) {
        auto *b = button(name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf16(caption));
    }

    window->show();
    EXPECT_TRUE(button(u"linkVersion")->isVisible());
    // First start without config.ini: the home folder's data file.
    EXPECT_EQ(edit(u"dataPath")->text(), home.file(u"data.db"_s));
    EXPECT_EQ(edit(u"homePath")->text(), QDir(home.path()).absolutePath());
    EXPECT_EQ(edit(u"clock")->text(), u"2026-03-09 14:05:07"_s);
    EXPECT_EQ(window->focusWidget(), edit(u"userNumber"));
    EXPECT_EQ(child<QLabel>(u"versionLabel")->text(), u" 版本号:Ver 1.5.0"_s);

    // The password echoes '#'.
    QTest::keyClicks(edit(u"password"), u"a8c"_s);
    EXPECT_EQ(edit(u"password")->text(), u"a8c"_s);
    EXPECT_EQ(edit(u"password")->displayText(), u"###"_s);
}

TEST_F(LoginFixture, NameFollowsTheTypedNumber)
{
    home.dataFile();
    open();
    QTest::keyClicks(edit(u"userNumber"), u"1"_s);
    EXPECT_EQ(userName(), u"系统管理员"_s);
    QTest::keyClicks(edit(u"userNumber"), u"2"_s); // "12": nobody
    EXPECT_EQ(userName(), QString());
    QTest::keyClick(edit(u"userNumber"), Qt::Key_Backspace);
    EXPECT_EQ(userName(), u"系统管理员"_s);
    EXPECT_TRUE(prompt->shown().isEmpty());
}

TEST_F(LoginFixture, MissingDataFileFailsAtEveryKeystrokeAndAtLogin)
{
    ctx.config().setDataFile(home.file(u"nowhere.db"_s));
    open();
    prompt->expect(Kind::Warning, u"提示"_s, u"连接失败"_s)
        .expect(Kind::Warning, u"提示"_s, u"连接失败"_s)
        .expect(Kind::Warning, u"提示"_s, u"连接失败"_s);
    logIn(u"12"_s, u"888"_s);
    EXPECT_TRUE(prompt->done());
    EXPECT_EQ(userName(), QString());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(ctx.session().loginReachedDatabase);
    EXPECT_FALSE(ctx.session().loggedIn());
}

TEST_F(LoginFixture, DataFromANewerProgramIsRefusedWithAPlainMessage)
{
    {
        Db newer;
        newer.open(home.dataFile());
        newer.setSchemaRevision(SchemaRevision() + 1);
    }
    ctx.config().setDataFile(home.dataFile());
    open();
    prompt->expect(Kind::Error, u"提示"_s, kNewerDataMessage);
    logIn(u"1"_s, u"888"_s);
    EXPECT_TRUE(prompt->done());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(ctx.session().loggedIn());
}

TEST_F(LoginFixture, LookingUpAndAFailedLoginChangeNothingInTheFile)
{
    // Another program's file, not in WAL mode: typing a number and a wrong password must leave
    // it byte for byte as it was, with no log files beside it.
    const QString foreign = home.file(u"other.db"_s);
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        Db other;
        other.openNew(foreign);
        other.exec(u"pragma journal_mode = delete"_s);
        other.exec(
            u"create table t_user_info (userid integer, userbh text, name text, pass text)"_s);
        other.exec(u"insert into t_user_info values (1, '1', '别人', 'x')"_s);
    }
    const QByteArray before = test::ReadAll(foreign);
    ctx.config().setDataFile(foreign);
    open();
    prompt->expect(Kind::Warning, u"提示"_s, u"连接失败"_s); // not a file of ours
    logIn(u"1"_s, u"888"_s);
    EXPECT_EQ(userName(), u"别人"_s);
    EXPECT_TRUE(prompt->done());
    window.reset();
    ctx.db().close();
    EXPECT_EQ(test::ReadAll(foreign), before);
    EXPECT_FALSE(QFileInfo::exists(foreign + u"-wal"_s));
    EXPECT_FALSE(QFileInfo::exists(foreign + u"-shm"_s));
}

TEST_F(LoginFixture, WrongPassword)
{
    home.dataFile();
    open();
    prompt->expect(Kind::Error, u"提示"_s, u"用户名或密码不正确，请重新输入"_s);
    logIn(u"1"_s, u"999"_s);
    EXPECT_TRUE(prompt->done());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->focusWidget(), edit(u"userNumber"));
    EXPECT_TRUE(ctx.session().loginReachedDatabase);
    EXPECT_FALSE(ctx.session().loggedIn());
}

TEST_F(LoginFixture, FirstStartLogsInWithTheKeyboard)
{
    const QString data = home.dataFile();
    ASSERT_FALSE(QFile::exists(home.file(u"config.ini"_s)));
    auto &w = open();
    QTest::keyClicks(edit(u"userNumber"), u" 1"_s);
    QTest::keyClick(edit(u"userNumber"), Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), edit(u"password"));
    QTest::keyClicks(edit(u"password"), u"888 "_s);
    QTest::keyClick(edit(u"password"), Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), button(u"btnLogin"));
    EXPECT_FALSE(ctx.session().loggedIn()); // Enter only moved the focus
    QTest::keyClick(button(u"btnLogin"), Qt::Key_Return);

    EXPECT_EQ(w.result(), QDialog::Accepted);
    const Session &s = ctx.session();
    EXPECT_EQ(s.userId, 1);
    EXPECT_EQ(s.userName, u"系统管理员"_s);
    EXPECT_EQ(s.dataPath, data);
    EXPECT_TRUE(s.loginReachedDatabase);
    EXPECT_TRUE(ctx.db().isOpen());
    EXPECT_EQ(ctx.db().path(), data);
    EXPECT_EQ(storedDataFile(), data);
    EXPECT_EQ(ctx.db().scalar(u"select ZUIHOUDENGLU from t_jbsz"_s).toString(),
              u"2026-03-09 14:05:07"_s);
}

TEST_F(LoginFixture, ChosenDataFileIsRememberedEvenWhenTheLoginIsAbandoned)
{
    home.dataFile();
    const QString other = home.file(u"other/shop.db"_s);
    ASSERT_TRUE(QDir().mkpath(home.file(u"other"_s)));
    ASSERT_TRUE(QFile::copy(home.dataFile(), other));
    open();

    // No: nothing changes, no dialog.
    prompt->expect(Kind::Question,
                   u"小提示"_s,
                   u"您确定要更改数据库的链接吗？(首次登陆请不要随意调整)"_s,
                   Prompt::Answer::No);
    button(u"btnDatabase")->click();
    EXPECT_TRUE(files->captions.isEmpty());
    EXPECT_EQ(edit(u"dataPath")->text(), home.file(u"data.db"_s));

    prompt->expect(Kind::Question,
                   u"小提示"_s,
                   u"您确定要更改数据库的链接吗？(首次登陆请不要随意调整)"_s,
                   Prompt::Answer::Yes);
    files->answer(other);
    button(u"btnDatabase")->click();
    EXPECT_EQ(files->filters, QStringList{u"数据文件 (*.db);;所有文件 (*)"_s});
    EXPECT_EQ(edit(u"dataPath")->text(), other);
    EXPECT_EQ(storedDataFile(), other);

    // "退出" ends the program (the main window acts on this result).
    button(u"btnQuit")->click();
    EXPECT_EQ(window->result(), Tt_login::QuitProgram);
    EXPECT_FALSE(ctx.session().loggedIn());
    EXPECT_EQ(storedDataFile(), other);
}

TEST_F(LoginFixture, AbandonedChangeOfOperatorKeepsTheSessionFile)
{
    const QString data = home.dataFile();
    const QString other = home.file(u"other.db"_s);
    ASSERT_TRUE(QFile::copy(data, other));
    ctx.db().open(data);
    ctx.session() = Session{1, u"系统管理员"_s, data, true};
    ctx.config().setDataFile(other);
    open();
    QTest::keyClicks(edit(u"userNumber"), u"1"_s); // reopens "other"
    EXPECT_EQ(ctx.db().path(), other);
    window->close();
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(ctx.session().userId, 1);
    EXPECT_EQ(ctx.db().path(), data);
    EXPECT_TRUE(ctx.db().isOpen());
}

// Turns the shipped file into one from before the schedule table existed.
void MakeOld(const QString &path)
{
    Db db;
    db.open(path);
    db.exec(u"drop view t_rc_cx"_s);
    db.exec(u"drop table t_rc"_s);
    db.exec(u"update t_jbsz set BBH=null"_s);
}

TEST_F(LoginFixture, OldFileIsUpgradedAtLogin)
{
    MakeOld(home.dataFile());
    TFrmWait::showText(nullptr, u"-"_s);
    TFrmWait::showText(nullptr, QString());
    open();
    logIn(u"1"_s, u"888"_s);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_TRUE(ctx.db().tableNames().contains(u"t_rc"_s));
    EXPECT_EQ(ctx.db().scalar(u"select BBH from t_jbsz"_s).toString(), u"232"_s);
    ASSERT_NE(TFrmWait::instance(), nullptr);
    EXPECT_EQ(TFrmWait::instance()->text(), u"正在升级数据库，请稍候..."_s);
    EXPECT_FALSE(TFrmWait::instance()->isVisible());
}

TEST_F(LoginFixture, FailedUpgradeIsReportedAndTheLoginGoesOn)
{
    const QString data = home.dataFile();
    MakeOld(data);
    {
        Db db;
        db.open(data);
        db.exec(u"drop table t_sale_gdqd"_s); // a damaged file: a later step fails
    }
    open();
    prompt->expect(Kind::Warning, u"温馨提示"_s, u"数据库连接失败"_s);
    logIn(u"1"_s, u"888"_s);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(ctx.session().userId, 1);
    EXPECT_FALSE(ctx.db().tableNames().contains(u"t_rc"_s));
}

TEST_F(LoginFixture, UnreadableStampIsAConnectionFailure)
{
    {
        Db db;
        db.open(home.dataFile());
        db.exec(u"update t_jbsz set BBH='x1'"_s);
    }
    open();
    prompt->expect(Kind::Warning, u"提示"_s, u"连接失败"_s);
    logIn(QString(), u"888"_s);
    EXPECT_FALSE(ctx.session().loggedIn());
    EXPECT_FALSE(ctx.session().loginReachedDatabase);
    EXPECT_TRUE(window->isVisible());
}

// A users window stand-in that picks a user at once.
class FakeUserPicker : public QDialog, public UserPicker
{
public:
    FakeUserPicker(std::optional<PickedUser> user, QWidget *parent)
        : QDialog(parent)
        , m_user(std::move(user))
    {}
    int exec() override
    {
        return m_user ? Accepted : Rejected;
    }
    std::optional<PickedUser> pickedUser() const override
    {
        return m_user;
    }

private:
    std::optional<PickedUser> m_user;
};

TEST_F(LoginFixture, PickedUserFillsTheNumber)
{
    home.dataFile();
    std::optional<PickedUser> next = PickedUser{1, u"1"_s, u"系统管理员"_s};
    QList<int> modes;
    ctx.windows().add(u"Tt_user_info"_s,
                      [&](AppContext &, const WindowOpening &opening, QWidget *parent) {
                          const int mode = opening.mode;
                          modes << mode;
                          return std::unique_ptr<QDialog>(new FakeUserPicker(next, parent));
                      });
    auto &w = open();
    EXPECT_TRUE(button(u"btnPickUser")->isEnabled());

    next.reset(); // cancelled: nothing changes
    button(u"btnPickUser")->click();
    EXPECT_EQ(edit(u"userNumber")->text(), QString());

    next = PickedUser{1, u"1"_s, u"系统管理员"_s};
    button(u"btnPickUser")->click();
    EXPECT_EQ(modes, (QList<int>{8, 8}));
    EXPECT_EQ(edit(u"userNumber")->text(), u"1"_s);
    EXPECT_EQ(userName(), u"系统管理员"_s);
    EXPECT_EQ(w.focusWidget(), edit(u"password"));
}

TEST_F(LoginFixture, PickerUnavailableWithoutTheUsersWindow)
{
    ctx.windows() = WindowRegistry();
    home.dataFile();
    open();
    EXPECT_FALSE(button(u"btnPickUser")->isEnabled());
    EXPECT_FALSE(button(u"btnPickUser")->toolTip().isEmpty());
}

TEST_F(LoginFixture, EscapeDoesNotCloseTheLogin)
{
    home.dataFile();
    open();
    QTest::keyClick(edit(u"userNumber"), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
}

// Records the folders "安装路径" asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url)
    {
        urls << url;
    }
};

TEST_F(LoginFixture, HomeButtonOpensTheProgramFolder)
{
    home.dataFile();
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(u"file"_s, &recorder, "open");
    open();
    button(u"btnHome")->click();
    QDesktopServices::unsetUrlHandler(u"file"_s);
    EXPECT_EQ(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(QDir(home.path()).absolutePath())});
}

// Replaces PATH while alive.
struct PathScope
{
    QByteArray old = qgetenv("PATH");
    explicit PathScope(const QString &path)
    {
        qputenv("PATH", path.toLocal8Bit());
    }
    ~PathScope()
    {
        qputenv("PATH", old);
    }
};

TEST_F(LoginFixture, ClockButtonStartsTheDesktopSettings)
{
    home.dataFile();
    open();
    const QString bin = home.file(u"bin"_s);
    ASSERT_TRUE(QDir().mkpath(bin));
    {
        PathScope path(bin);
        prompt->expect(
            Kind::Info, u"提示"_s, u"没有找到系统的日期和时间设置程序，请在系统设置中校对时间"_s);
        button(u"btnClock")->click();
        EXPECT_TRUE(prompt->done());
    }

    // A stand-in for the KDE tool records how it was called.
    const QString marker = home.file(u"called.txt"_s);
    QFile tool(bin + u"/kcmshell5"_s);
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\necho \"$@\" > '" + marker.toLocal8Bit() + "'\n");
    tool.close();
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        PathScope path(bin);
        button(u"btnClock")->click();
    }
    for (int i = 0; i < 100 && test::ReadAll(marker).isEmpty(); ++i)
        QTest::qWait(50);
    EXPECT_EQ(test::ReadAll(marker), QByteArray("clock\n"));
}

// A one-shot HTTP server on 127.0.0.1 that answers every request with the same response.
class HttpStub : public QObject
{
public:
    explicit HttpStub(QByteArray response)
        : m_response(std::move(response))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (m_request.contains("\r\n\r\n")) {
                        socket->write(m_response);
                        socket->disconnectFromHost();
                    }
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const
    {
        return u"http://127.0.0.1:%1/update/version.txt"_s.arg(m_server.serverPort());
    }
    const QByteArray &request() const
    {
        return m_request;
    }

private:
    QTcpServer m_server;
    QByteArray m_response;
    QByteArray m_request;
};

QByteArray Response(const QByteArray &status, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST_F(LoginFixture, VersionCheckAgainstTheUpdateServer)
{
    home.dataFile();
    open();
    const struct
    {
        QByteArray response;
        Kind kind;
        QString text;
    } cases[] = {
        {Response("200 OK", "151\r\n"),
         Kind::Info,
         EvaluateVersionBody(kVersionCode, kVersionText, "151").message},
        {Response("200 OK", "150"),
         Kind::Info,
         EvaluateVersionBody(kVersionCode, kVersionText, "150").message},
        {Response("200 OK", "<html>offline</html>"), Kind::Warning, kVersionCheckFailed},
        {Response("404 Not Found", "151"), Kind::Warning, kVersionCheckFailed},
    };
    for (const auto &c : cases) {
        HttpStub server(c.response);
        ctx.config().setUpdateAddress(server.url());
        prompt->expect(c.kind, u"提示"_s, c.text);
        button(u"linkVersion")->click();
        EXPECT_TRUE(prompt->done()) << c.response.toStdString();
        EXPECT_TRUE(server.request().startsWith("GET /update/version.txt HTTP/1.1\r\n"));
    }
    EXPECT_TRUE(EvaluateVersionBody(kVersionCode, kVersionText, "151")
                    .message.contains(u"【Ver 1.5.1】"_s));
}

TEST_F(LoginFixture, VersionCheckWithoutAServer)
{
    home.dataFile();
    open();
    quint16 port = 0;
    {
        QTcpServer probe; // a port that was free a moment ago, now closed again
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    for (const QString &address : {u"http://127.0.0.1:%1/version.txt"_s.arg(port),
                                   u"ftp://127.0.0.1/version.txt"_s,
                                   u"not an address"_s}) {
        ctx.config().setUpdateAddress(address);
        prompt->expect(Kind::Warning, u"提示"_s, kVersionCheckFailed);
        button(u"linkVersion")->click();
        EXPECT_TRUE(prompt->done()) << address.toStdString();
    }
}

// The box takes a server address typed or pasted into it; the login then reaches the server,
// brings an older database there up to date and admits the operator.
TEST_F(LoginFixture, TypedServerAddressLogsInAndUpgradesTheServer)
{
    const QString address = home.dataSource(Engine::Server);
    if (address.isEmpty())
        GTEST_SKIP() << test::kNoServer;
    {
        Db db;
        db.open(address);
        db.exec(u"drop view t_rc_cx"_s);
        db.exec(u"drop table t_rc"_s);
        db.exec(u"update t_jbsz set BBH=null"_s);
    }
    home.dataFile();
    open();
    QLineEdit *box = edit(u"dataPath");
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, u" "_s + address);
    QTest::keyClick(box, Qt::Key_Return); // taken as the focus moves on to the user number
    EXPECT_EQ(window->focusWidget(), edit(u"userNumber"));
    EXPECT_EQ(storedDataFile(), address);

    QTest::keyClicks(edit(u"userNumber"), u"1"_s);
    EXPECT_EQ(userName(), u"系统管理员"_s); // looked up on the server
    QTest::keyClicks(edit(u"password"), u"888"_s);
    QTest::mouseClick(button(u"btnLogin"), Qt::LeftButton);
    ASSERT_EQ(window->result(), QDialog::Accepted);
    EXPECT_TRUE(prompt->shown().isEmpty());
    EXPECT_TRUE(ctx.db().isServer());
    EXPECT_FALSE(ctx.db().isReadOnly());
    EXPECT_EQ(ctx.session().dataPath, address);
    EXPECT_TRUE(ctx.db().tableNames().contains(u"t_rc"_s));
    EXPECT_EQ(ctx.db().scalar(u"select BBH from t_jbsz"_s).toString(), u"232"_s);
    EXPECT_EQ(ctx.db().scalar(u"select ZUIHOUDENGLU from t_jbsz"_s).toString(),
              u"2026-03-09 14:05:07"_s);
    ctx.db().close();
}

// A password never goes into the address (nor into config.ini): the box refuses it, says where
// the password belongs, and shows the previous source again.
TEST_F(LoginFixture, AddressWithAPasswordIsRefusedAndNeverStored)
{
    const QString data = home.dataFile();
    ctx.config().setDataFile(data);
    open();
    QTest::keyClicks(edit(u"userNumber"), u"1"_s);
    QTest::keyClicks(edit(u"password"), u"888"_s);
    QLineEdit *box = edit(u"dataPath");
    for (const QString &address : {u"postgresql://till:secret@db.shop/salon"_s,
                                   u"postgresql://db.shop/salon?user=till&password=secret"_s}) {
        SCOPED_TRACE(address.toStdString());
        box->setText(address);
        prompt->expect(Kind::Warning, u"提示"_s, kAddressPasswordRefusal);
        emit box->editingFinished();
        EXPECT_TRUE(prompt->done());
        EXPECT_EQ(box->text(), data);

        // Put in by other means and sent straight to "登陆": refused before anything is written.
        box->setText(address);
        prompt->expect(Kind::Warning, u"提示"_s, kAddressPasswordRefusal);
        QTest::mouseClick(button(u"btnLogin"), Qt::LeftButton);
        EXPECT_TRUE(prompt->done());
        EXPECT_EQ(box->text(), data);
        EXPECT_FALSE(ctx.session().loggedIn());
        EXPECT_FALSE(test::ReadAll(home.file(u"config.ini"_s)).contains("secret"));
    }
    EXPECT_TRUE(kAddressPasswordRefusal.contains(u"~/.pgpass"_s));
}

} // namespace

#include "test_login.moc"
