#include <cstdio>
#include <cstring>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QLocale>
#include <QScreen>

#include "app/windows.h"
#include "core/admin/backup.h"
#include "core/admin/password.h"
#include "core/buildversion.h"
#include "core/data/apppaths.h"
#include "core/data/safefile.h"
#include "core/data/schema.h"
#include "ui/app/f_flash.h"
#include "ui/app/fmain.h"
#include "ui/app/qttranslations.h"
#include "ui/app/safetywatch.h"
#include "ui/context/appcontext.h"
#include "ui/context/appinfo.h"
#include "ui/context/captions.h"

using namespace Qt::StringLiterals;

namespace {

// Answers --version and --help on the terminal, without a display. True when it answered.
bool AnswerOnTerminal(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("morvique %s\n", qPrintable(mv::BuildVersion()));
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: morvique [--version] [--help]\n"
                        "Membership and point of sale for small salons.\n"
                        "Data folder: $MORVIQUE_HOME when set, else ~/.local/share/Morvique\n"
                        "(or the program's own folder for a portable copy).\n");
            return true;
        }
    }
    return false;
}

// For measuring start-up (bench/bench_startup.cpp): with MORVIQUE_EXIT_AT_LOGIN set, the program
// ends the moment the login window has painted itself, the point where the cashier can type.
class ExitAtLogin : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window()->inherits("mv::Tt_login")) {
            std::fflush(nullptr);
            _exit(0);
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (AnswerOnTerminal(argc, argv))
        return 0;
    QApplication app(argc, argv);
    ExitAtLogin exitAtLogin;
    if (qEnvironmentVariableIsSet("MORVIQUE_EXIT_AT_LOGIN"))
        app.installEventFilter(&exitAtLogin);
    // No application display name: the platform would append it to every window title, and
    // message boxes must show their captions exactly ("提示", not "提示 — …").
    QApplication::setApplicationName(mv::kProductName);
    // The menu entry and icon the package installs: the desktop matches the windows to them.
    QGuiApplication::setDesktopFileName(u"cn.morvique.Morvique"_s);
    QApplication::setWindowIcon(QIcon::fromTheme(u"morvique"_s));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    mv::InstallQtTranslations(app);
    QFont font(u"Noto Sans CJK SC"_s);
    font.setPixelSize(12);
    QApplication::setFont(font);

    mv::Tt_flash splash;
    splash.show();
    QApplication::processEvents();

    mv::AppContext ctx(mv::AppPaths::configFile(), std::make_unique<mv::Clock>());
    // Nothing is written anywhere before the home folder is known to be there and writable.
    QString home;
    if (!mv::AppPaths::prepareHome(&home)) {
        splash.close();
        ctx.prompt().error(
            nullptr,
            mv::kHintCaption,
            u"无法创建数据文件夹：\n%1\n请检查该文件夹所在磁盘是否可写、是否已满。程序将退出。"_s
                .arg(QDir::toNativeSeparators(home)));
        return 1;
    }
    // The owner edits the report templates in the home folder; new ones arrive with an upgrade.
    mv::AppPaths::copyShippedTemplates(mv::AppPaths::shipped(), home);
    mv::RegisterWindows(ctx.windows());

    // Temporary files of an interrupted backup, restore, compaction or save (a crash, a power
    // cut) are removed, unless another running copy of the program still holds them.
    mv::RemoveStaleTemporaries(mv::AppPaths::home());
    mv::RemoveStaleBackupTemporaries(ctx.config().dataFile(), ctx.config().backupFolder());

    // A real first run must just work: with no config.ini and no data file yet, lay down the
    // shipped data file. Anything else missing is the login's business.
    const QString dataFile = ctx.config().dataFile();
    if (!ctx.config().exists() && !QFile::exists(dataFile)) {
        try {
            mv::CreateDataFile(dataFile, mv::HashPassword(mv::kDefaultUserPassword));
        } catch (const mv::DbError &e) {
            ctx.prompt().error(nullptr, mv::kHintCaption, u"无法创建数据文件：\n"_s + e.message());
        }
    }

    // The login opens the data file; leaving it without logging in at the first start ends the
    // program rather than leaving an unauthenticated main window behind.
    // Its menus and panels are made after the login, so the login comes up sooner.
    mv::Tt_main window(ctx, nullptr, mv::Tt_main::Build::AtFirstLogin);
    // "退出" in the login at a change of operator ends the program at once.
    QObject::connect(&window, &mv::Tt_main::programEndRequested, &app, [] {
        QCoreApplication::exit(0);
    });
    splash.close();
    if (!window.startSession())
        return 0;
    // Without a window manager (a kiosk session) nothing would maximise the window for us.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    mv::SafetyWatch watch(ctx, &window);
    QObject::connect(&watch, &mv::SafetyWatch::reported, &window, &mv::Tt_main::refreshBackupAge);
    watch.start();
    const int code = QApplication::exec();
    watch.atExit();
    return code;
}
