#include "ui/app/safetywatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QThread>
#include <QWidget>

#include "core/admin/autobackup.h"
#include "core/admin/backup.h"
#include "core/data/background.h"
#include "core/usererror.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/widgets/formwait.h"

using namespace Qt::StringLiterals;

namespace mv {

SafetyWatch::SafetyWatch(AppContext &ctx, QWidget *window)
    : m_ctx(ctx)
    , m_window(window)
    , m_quit([] {
        QCoreApplication::exit(0);
    })
{}

SafetyWatch::~SafetyWatch()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void SafetyWatch::start()
{
    if (m_thread)
        return;
    const QString earlier = TakePendingBackupFailure(m_ctx.config());
    if (!earlier.isEmpty())
        m_ctx.prompt().warning(
            m_window, kTip, earlier + u"\n请检查备份文件夹，或在“备份”窗口中手动备份。"_s);

    const QString dataPath = m_ctx.db().path();
    if (dataPath.isEmpty())
        return;
    const AutoBackupSettings settings = ReadAutoBackupSettings(m_ctx.config());
    const QDateTime now = m_ctx.clock().now();
    const bool backup = settings.enabled && settings.moment == AutoBackupMoment::AtLogin
                        && AutomaticBackupDue(m_ctx.config(), now.date());
    const QString folder = m_ctx.config().backupFolder();
    const int keep = settings.keep;
    if (m_ctx.db().isServer()) {
        // A database server keeps its own pages sound; what the shop needs is the day's dump.
        if (!backup)
            return;
        m_thread = QThread::create([this, dataPath, folder, now, keep] {
            Outcome o;
            const AutoBackupResult r = RunAutomaticServerBackup(dataPath, folder, now, keep);
            o.backupRan = true;
            o.backupOk = r.ok;
            o.backupPath = r.path;
            o.backupMessage = r.message;
            m_outcome = o;
        });
        connect(m_thread, &QThread::finished, this, &SafetyWatch::report, Qt::QueuedConnection);
        m_thread->start(QThread::LowPriority);
        return;
    }
    m_thread = QThread::create([this, dataPath, backup, folder, now, keep] {
        // The check reads the whole file while the cashier works: it runs behind the till.
        const BackgroundPriority background;
        Outcome o;
        o.fault = QuickCheckDataFile(dataPath);
        // A damaged file is not copied over the good backups.
        if (backup && o.fault.isEmpty()) {
            const AutoBackupResult r = RunAutomaticBackup(dataPath, folder, now, keep);
            o.backupRan = true;
            o.backupOk = r.ok;
            o.backupPath = r.path;
            o.backupMessage = r.message;
        }
        m_outcome = o;
    });
    connect(m_thread, &QThread::finished, this, &SafetyWatch::report, Qt::QueuedConnection);
    m_thread->start(QThread::LowPriority);
}

bool SafetyWatch::waitForResult(int milliseconds)
{
    if (!m_thread)
        return true;
    if (!m_thread->wait(milliseconds))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (m_thread && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !m_thread;
}

void SafetyWatch::report()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    const Outcome o = m_outcome;

    if (o.backupRan) {
        AutoBackupResult r;
        r.ok = o.backupOk;
        r.path = o.backupPath;
        r.message = o.backupMessage;
        RecordAutomaticBackup(m_ctx.config(), m_ctx.clock().now().date(), r);
        if (!r.ok) {
            // Shown now, so it is not shown again at the next login.
            TakePendingBackupFailure(m_ctx.config());
            m_ctx.prompt().warning(m_window, kTip, r.message);
        }
    }
    if (!o.fault.isEmpty())
        offerRestore();
    emit reported();
}

void SafetyWatch::offerRestore()
{
    const QString fault = m_outcome.fault;
    const QString folder = m_ctx.config().backupFolder();
    const std::optional<BackupEntry> good = LastGoodBackup(folder);
    const QString head = u"数据文件检查发现问题：%1\n"_s.arg(fault);
    if (!good) {
        m_ctx.prompt().error(m_window,
                             kWarningCaption,
                             head
                                 + u"没有找到检查通过的备份。请立即在“备份”窗口中备份数据，"
                                   "并联系服务人员。"_s);
        return;
    }
    const QString when = good->at.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    const QString size = QLocale().formattedDataSize(good->size);
    if (m_ctx.prompt().question(
            m_window,
            kWarningCaption,
            head
                + u"\n最近一次检查通过的备份是 %1（%2）。\n"
                  "现在用它恢复数据吗？当前的数据文件会先另存一份。"_s.arg(when, size))
        != Prompt::Answer::Yes)
        return;
    try {
        WaitScope wait(m_window, u"正在恢复数据库，请稍候... ..."_s);
        RestoreWithSafetyCopy(
            m_ctx.db(), good->path, m_ctx.db().path(), folder, m_ctx.clock().now());
    } catch (const UserError &e) {
        m_ctx.prompt().error(m_window, kErrorCaption, e.message());
        return;
    } catch (const std::exception &e) {
        ReportFailure(m_ctx, m_window, e, u"恢复失败，请重试!"_s, kErrorCaption);
        return;
    }
    m_ctx.prompt().info(m_window, kTip, u"系统恢复成功，请重新登录系统!"_s);
    m_quit();
}

void SafetyWatch::atExit()
{
    if (m_thread) {
        m_thread->wait();
        report();
    }
    const AutoBackupSettings settings = ReadAutoBackupSettings(m_ctx.config());
    const QDateTime now = m_ctx.clock().now();
    const QString dataPath = m_ctx.db().path();
    if (!settings.enabled || settings.moment != AutoBackupMoment::AtExit || dataPath.isEmpty()
        || !AutomaticBackupDue(m_ctx.config(), now.date()))
        return;
    AutoBackupResult r;
    {
        WaitScope wait(nullptr, u"正在自动备份数据库,请稍候..."_s);
        const QString folder = m_ctx.config().backupFolder();
        r = m_ctx.db().isServer()
                ? RunAutomaticServerBackup(dataPath, folder, now, settings.keep)
                : RunAutomaticBackup(
                    dataPath, folder, now, settings.keep, AutoBackupPace::Straight);
    }
    // A failure is shown at the next login.
    RecordAutomaticBackup(m_ctx.config(), now.date(), r);
}

} // namespace mv
