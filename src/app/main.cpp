#include <cstdio>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLocale>
#include <QScreen>

#include "app/windows.h"
#include "core/admin/backup.h"
#include "core/admin/password.h"
#include "core/data/apppaths.h"
#include "core/data/safefile.h"
#include "core/data/schema.h"
#include "ui/app/f_flash.h"
#include "ui/app/fmain.h"
#include "ui/app/qttranslations.h"
#include "ui/app/safetywatch.h"
#include "ui/context/appcontext.h"
#include "ui/context/appinfo.h"

using namespace Qt::StringLiterals;

namespace {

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
    QApplication app(argc, argv);
    ExitAtLogin exitAtLogin;
    if (qEnvironmentVariableIsSet("MORVIQUE_EXIT_AT_LOGIN"))
        app.installEventFilter(&exitAtLogin);
    // No application display name: the platform would append it to every window title, and
    // message boxes must show their captions exactly ("提示", not "提示 — …").
    QApplication::setApplicationName(mv::kProductName);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    mv::InstallQtTranslations(app);
    QFont font(u"Noto Sans CJK SC"_s);
    font.setPixelSize(12);
    QApplication::setFont(font);

    mv::Tt_flash splash;
    splash.show();
    QApplication::processEvents();

    mv::AppContext ctx(mv::AppPaths::configFile(), std::make_unique<mv::Clock>());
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
            ctx.prompt().error(nullptr, u"温馨提示"_s, u"无法创建数据文件：\n"_s + e.message());
        }
    }

    // The login opens the data file; leaving it without logging in at the first start ends the
    // program rather than leaving an unauthenticated main window behind.
    mv::Tt_main window(ctx);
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
    watch.start();
    const int code = QApplication::exec();
    watch.atExit();
    return code;
}
