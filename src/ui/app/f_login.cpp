/*
 * Runs the login dialog: the constructor wires the fields and starts a one-second clock, and
 * showEvent fills the data path from the config at the first show. Each change of the user number
 * reopens the data file read-only to show that operator's name. The data source box stores each
 * accepted source in the config at once and refuses unusable ones. login() hands path, number,
 * password, till and current operator to LogIn, shows a wait box while the data is upgraded, and
 * on admission replaces the session and accepts; reject() returns to the session's file.
 */
#include "ui/app/f_login.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include "core/admin/login.h"
#include "core/admin/password.h"
#include "core/admin/versioncheck.h"
#include "core/data/apppaths.h"
#include "core/data/datetime.h"
#include "core/data/dialect.h"
#include "core/data/schema.h"
#include "ui/admin/f_user_info.h"
#include "ui/context/appcontext.h"
#include "ui/context/appinfo.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/context/httpfetch.h"
#include "ui/widgets/formwait.h"
#include "ui/widgets/pickers.h"
#include "ui_f_login.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString kConnectFailed = u"连接失败"_s;
// Registry name of the users window; when the registry lacks it the pick button is disabled and
// the number must be typed.
const QString kUsersWindow = u"Tt_user_info"_s;
// The users window opened as a picker for the login.
constexpr Tt_user_info::Mode kUserPickerMode = Tt_user_info::PickOnly;

// The update file is a handful of digits; anything much larger is not it.
constexpr qint64 kMaxVersionBody = 1024;
constexpr int kVersionTimeoutMs = 5000;

// The desktop date-and-time settings tools "校对时间" tries, first found wins.
struct ClockTool
{
    QString program;
    QStringList arguments;
};
// Built once on first call; setClock walks it in this order and stops at the first tool that
// starts.
const QList<ClockTool> &ClockTools()
{
    static const QList<ClockTool> tools = {
        {u"gnome-control-center"_s, {u"datetime"_s}},
        {u"budgie-control-center"_s, {u"datetime"_s}},
        {u"cinnamon-settings"_s, {u"calendar"_s}},
        {u"kcmshell6"_s, {u"kcm_clock"_s}},
        {u"kcmshell5"_s, {u"clock"_s}},
        {u"time-admin"_s, {}},
    };
    return tools;
}

} // namespace

Tt_login::Tt_login(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_ctx(ctx)
    , m_ui(std::make_unique<Ui::Tt_login>())
{
    m_ui->setupUi(this);
    setFixedSize(size());

    m_ui->titleLabel->setText(kProductName);
    m_ui->supportLabel->setText(kSupportText);
    m_ui->versionLabel->setText(u" 版本号:"_s + kVersionText.trimmed());
    m_ui->linkVersion->hide();
    m_ui->passwordHint->setText(u"用户初始密码:"_s + kDefaultUserPassword);
    // The password echoes '#', as the cashiers are used to, rather than the style's dots.
    m_ui->password->setStyleSheet(u"QLineEdit { lineedit-password-character: 35; }"_s);

    if (!m_ctx.windows().has(kUsersWindow)) {
        m_ui->btnPickUser->setEnabled(false);
        m_ui->btnPickUser->setToolTip(u"用户管理窗口尚未安装，请直接输入用户编号"_s);
    }

    // The filter lets Enter move from field to field (see eventFilter) instead of reaching the
    // dialog.
    m_ui->userNumber->installEventFilter(this);
    m_ui->password->installEventFilter(this);
    m_ui->dataPath->installEventFilter(this);

    connect(m_ui->userNumber, &QLineEdit::textChanged, this, &Tt_login::userNumberChanged);
    connect(m_ui->btnLogin, &QPushButton::clicked, this, &Tt_login::login);
    // done() with QuitProgram rather than reject(), so the caller can tell "退出" apart from other
    // ways of leaving, and reject()'s return to the session file is skipped.
    connect(m_ui->btnQuit, &QPushButton::clicked, this, [this] {
        done(QuitProgram);
    });
    connect(m_ui->btnDatabase, &QPushButton::clicked, this, &Tt_login::chooseDataFile);
    connect(m_ui->dataPath, &QLineEdit::editingFinished, this, &Tt_login::dataSourceEdited);
    connect(m_ui->btnClock, &QPushButton::clicked, this, &Tt_login::setClock);
    connect(m_ui->btnHome, &QPushButton::clicked, this, &Tt_login::openHome);
    connect(m_ui->btnPickUser, &QPushButton::clicked, this, &Tt_login::pickUser);
    connect(m_ui->linkVersion, &QPushButton::clicked, this, &Tt_login::checkVersion);

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &Tt_login::tick);
    m_timer->start();
    // Shows the time at once instead of an empty label for the first second.
    tick();
}

Tt_login::~Tt_login() = default;

void Tt_login::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs only at the first show, so later shows keep what the user typed or chose.
    if (m_shown)
        return;
    m_shown = true;
    // Config::dataFile() gives the home folder's data.db when config.ini or DATAONE is missing.
    m_source = m_ctx.config().dataFile();
    m_ui->dataPath->setText(m_source);
    m_ui->homePath->setText(AppPaths::home());
    m_ui->linkVersion->show();
    if (const QScreen *s = screen()) {
        QRect r = frameGeometry();
        // Centres the frame on the screen's available area, which leaves out panels and docks.
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    m_ui->userNumber->setFocus();
}

void Tt_login::keyPressEvent(QKeyEvent *event)
{
    // No close box and no Cancel button: Esc must not end the program by accident.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Tt_login::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both the main Return key and the keypad Enter are handled.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_ui->userNumber) {
                m_ui->password->setFocus();
                // Returning true consumes the key, so it does not reach the dialog.
                return true;
            }
            if (watched == m_ui->password) {
                m_ui->btnLogin->setFocus();
                return true;
            }
            if (watched == m_ui->dataPath) {
                // Enter takes what was typed; the user number follows.
                dataSourceEdited();
                m_ui->userNumber->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tt_login::reject()
{
    // Typing a number or choosing another file reopened the connection; an operator who stays
    // logged in keeps working on the file the status bar shows.
    try {
        ReturnToSessionFile(m_ctx.db(), m_ctx.session());
    } catch (const DbError &e) {
        // The next window to use the file reports it to the operator.
        LogFailure(e);
    }
    QDialog::reject();
}

void Tt_login::tick()
{
    // Called at construction and by the one-second timer; the time comes from the context's clock.
    m_ui->clock->setText(DateTimeText(m_ctx.clock().now()));
}

bool Tt_login::reopenData()
{
    try {
        // Only looking: a file is changed (WAL mode, upgrade) only once the login accepted it.
        m_ctx.db().openReadOnly(m_ui->dataPath->text());
        return true;
    } catch (const DbError &e) {
        LogFailure(e);
        m_ctx.prompt().warning(this, kTip, kConnectFailed);
        return false;
    }
}

void Tt_login::userNumberChanged()
{
    // Cleared first, so a failed open or lookup leaves the name blank rather than the previous
    // operator's.
    m_ui->userName->clear();
    // Runs on each change of the number, so every keystroke reopens the data file and looks the
    // name up again.
    if (!reopenData())
        return;
    try {
        m_ui->userName->setText(UserNameForNumber(m_ctx.db(), m_ui->userNumber->text()));
    } catch (const DbError &e) {
        LogFailure(e);
        m_ctx.prompt().warning(this, kTip, kConnectFailed);
    }
}

void Tt_login::pickUser()
{
    if (!reopenData())
        return;
    // The users window in pick-only mode, parented to the login; it is destroyed when picker
    // leaves scope.
    const std::unique_ptr<QDialog> picker =
        m_ctx.windows().create(kUsersWindow, m_ctx, kUserPickerMode, this);
    if (!picker || picker->exec() != QDialog::Accepted)
        return;
    // A window registered under that name that is not a UserPicker yields no user, and the fields
    // stay as they were.
    const auto *users = dynamic_cast<const UserPicker *>(picker.get());
    const std::optional<PickedUser> user = users ? users->pickedUser() : std::nullopt;
    if (!user)
        return;
    m_ui->userNumber->setText(user->userNumber);
    m_ui->userName->setText(user->name);
    m_ui->password->setFocus();
}

void Tt_login::chooseDataFile()
{
    if (m_ctx.prompt().question(
            this, kSmallTip, u"您确定要更改数据库的链接吗？(首次登陆请不要随意调整)"_s)
        != Prompt::Answer::Yes)
        return;
    const QString current = m_ui->dataPath->text().trimmed();
    // An empty box or a server address starts the file dialog in the home folder; a box holding
    // "a/b/data.db" starts it in the absolute path of "a/b".
    const QString folder = current.isEmpty() || IsServerAddress(current)
                               ? AppPaths::home()
                               : QFileInfo(current).absolutePath();
    const QString chosen =
        m_ctx.files().openFile(this, u"选择数据文件"_s, folder, u"数据文件 (*.db);;所有文件 (*)"_s);
    // A cancelled dialog returns an empty string and nothing changes.
    if (chosen.isEmpty())
        return;
    m_ui->dataPath->setText(chosen);
    // A file picked here is stored without going through DataSourceProblem.
    m_source = chosen.trimmed();
    // Written at once: the choice holds for the next start even if this login is abandoned.
    m_ctx.config().setDataFile(m_source);
}

bool Tt_login::refuseUnusableSource(const QString &source)
{
    // An empty problem text means the source can be used; any other text is what the warning
    // shows.
    const QString problem = DataSourceProblem(source);
    if (problem.isEmpty())
        return false;
    // Nothing of the refused text stays: it may hold a password.
    m_ui->dataPath->setText(m_source);
    m_ctx.prompt().warning(this, kTip, problem);
    return true;
}

void Tt_login::dataSourceEdited()
{
    const QString typed = m_ui->dataPath->text().trimmed();
    // An unchanged source writes nothing; a refused one has already been put back to m_source by
    // refuseUnusableSource.
    if (typed == m_source || refuseUnusableSource(typed))
        return;
    m_source = typed;
    m_ctx.config().setDataFile(m_source);
}

void Tt_login::setClock()
{
    for (const ClockTool &tool : ClockTools()) {
        // findExecutable searches PATH, so an empty result means the tool is not installed; a tool
        // found but failing to start lets the next one be tried.
        const QString program = QStandardPaths::findExecutable(tool.program);
        if (!program.isEmpty() && QProcess::startDetached(program, tool.arguments))
            return;
    }
    // Reached only when no tool in the list could be started.
    m_ctx.prompt().info(this, kTip, u"没有找到系统的日期和时间设置程序，请在系统设置中校对时间"_s);
}

void Tt_login::openHome()
{
    const QString folder = m_ui->homePath->text().trimmed();
    // An empty home path opens nothing.
    if (!folder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void Tt_login::checkVersion()
{
    VersionCheckOutcome outcome;
    {
        // The scope guard restores the cursor when the block ends, also when CheckVersion throws,
        // so the message below is shown with the normal cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] {
            QApplication::restoreOverrideCursor();
        });
        outcome = CheckVersion(
            [](const QString &address) {
                // The fetch is capped in size and time, so a wrong address cannot load a large
                // file or hold the window longer than the timeout.
                return FetchSmallFile(address, kMaxVersionBody, kVersionTimeoutMs);
            },
            m_ctx.config().updateAddress(),
            kVersionCode,
            kVersionText);
    }
    // A failed check warns; any other outcome is shown as information with its message.
    if (outcome.kind == VersionCheckOutcome::Kind::Failed)
        m_ctx.prompt().warning(this, kTip, outcome.message);
    else
        m_ctx.prompt().info(this, kTip, outcome.message);
}

void Tt_login::login()
{
    // Read from the box rather than from m_source, so a path typed without pressing Enter or
    // leaving the box is used.
    const QString path = m_ui->dataPath->text().trimmed();
    // An address with a password is never written down.
    if (refuseUnusableSource(path))
        return;
    m_source = path;
    // Remembered even when the path turns out to be wrong, so the next start shows it again.
    m_ctx.config().setDataFile(path);

    // The wait box lives in this optional: emplaced when the upgrade starts and reset when it ends
    // or fails; if LogIn throws, it is destroyed on leaving login().
    std::optional<WaitScope> wait;
    // The current operator's name is passed only while someone is logged in; otherwise an empty
    // name goes along.
    const LoginOutcome outcome =
        LogIn(m_ctx.db(),
              m_ctx.clock(),
              {path,
               m_ui->userNumber->text(),
               m_ui->password->text(),
               m_ctx.config().tillId(),
               m_ctx.session().loggedIn() ? m_ctx.session().userName : QString()},
              [&](LoginStage stage) {
                  switch (stage) {
                  case LoginStage::Upgrading:
                      wait.emplace(this, u"正在升级数据库，请稍候..."_s);
                      break;
                  case LoginStage::Upgraded:
                      wait.reset();
                      break;
                  case LoginStage::UpgradeFailed:
                      wait.reset();
                      m_ctx.prompt().warning(this, kHintCaption, u"数据库连接失败"_s);
                      break;
                  }
              });
    switch (outcome.kind) {
    case LoginOutcome::Kind::NotConnected:
        m_ctx.prompt().warning(this, kTip, kConnectFailed);
        return;
    case LoginOutcome::Kind::NewerData:
        m_ctx.prompt().error(this, kTip, kNewerDataMessage);
        return;
    case LoginOutcome::Kind::Refused:
        // Marks that the entered source answered, even though number or password were wrong.
        m_ctx.session().loginReachedDatabase = true;
        m_ctx.prompt().error(this, kTip, u"用户名或密码不正确，请重新输入"_s);
        m_ui->userNumber->setFocus();
        return;
    case LoginOutcome::Kind::Admitted:
        // The whole session is replaced, so nothing of the previous operator stays.
        m_ctx.session() = outcome.session;
        break;
    }
    // Reached only through Admitted; every other outcome returned above and left the dialog open.
    accept();
}

} // namespace mv
