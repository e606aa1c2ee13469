#include "ui/app/safetywatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <QWidget>

#include "core/admin/autobackup.h"
#include "core/admin/backup.h"
#include "core/admin/rights.h"
#include "core/audit/journalwatch.h"
#include "core/data/background.h"
#include "core/data/db.h"
#include "core/usererror.h"
#include "ui/context/appcontext.h"
#include "ui/context/guard.h"
#include "ui/widgets/formwait.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The right of the journal's verification window.
const QString kJournalRight = u"备份恢复"_s;

// The quick verification on a connection of its own (this runs on the watch's thread). A file
// or server that cannot be read is the integrity check's to report.
void CheckJournal(const QString &source,
                  const JournalHead &verified,
                  bool &checked,
                  JournalReport &report)
{
    try {
        Db db;
        db.openReadOnly(source);
        report = QuickVerifyJournal(db, verified);
        checked = true;
    } catch (const std::exception &) {
        checked = false;
    }
}

} // namespace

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
            m_window, u"提示"_s, earlier + u"\n请检查备份文件夹，或在“备份”窗口中手动备份。"_s);

    const QString dataPath = m_ctx.db().path();
    if (dataPath.isEmpty())
        return;
    const AutoBackupSettings settings = ReadAutoBackupSettings(m_ctx.config());
    const QDateTime now = m_ctx.clock().now();
    const bool backup = settings.enabled && settings.moment == AutoBackupMoment::AtLogin
                        && AutomaticBackupDue(m_ctx.config(), now.date());
    const QString folder = m_ctx.config().backupFolder();
    const int keep = settings.keep;
    const JournalHead verified = LastVerifiedHead(m_ctx.config());
    if (m_ctx.db().isServer()) {
        // A database server keeps its own pages sound; what the shop needs is the day's dump.
        m_thread = QThread::create([this, dataPath, backup, folder, now, keep, verified] {
            Outcome o;
            CheckJournal(dataPath, verified, o.journalChecked, o.journal);
            if (backup) {
                const AutoBackupResult r = RunAutomaticServerBackup(dataPath, folder, now, keep);
                o.backupRan = true;
                o.backupOk = r.ok;
                o.backupPath = r.path;
                o.backupMessage = r.message;
            }
            m_outcome = o;
        });
        connect(m_thread, &QThread::finished, this, &SafetyWatch::report, Qt::QueuedConnection);
        m_thread->start(QThread::LowPriority);
        return;
    }
    m_thread = QThread::create([this, dataPath, backup, folder, now, keep, verified] {
        // The check reads the whole file while the cashier works: it runs behind the till.
        const BackgroundPriority background;
        Outcome o;
        o.fault = QuickCheckDataFile(dataPath);
        if (o.fault.isEmpty())
            CheckJournal(dataPath, verified, o.journalChecked, o.journal);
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
            m_ctx.prompt().warning(m_window, u"提示"_s, r.message);
        }
    }
    if (o.journalChecked)
        reportJournal(o.journal);
    if (!o.fault.isEmpty())
        offerRestore();
    emit reported();
}

void SafetyWatch::reportJournal(const JournalReport &journal)
{
    if (journal.clean()) {
        RememberVerifiedHead(m_ctx.config(), journal.head);
        return;
    }
    // The owner is told; a cashier is not, and the head stays where it was until the owner logs in.
    bool owner = false;
    RunGuarded(m_ctx, m_window, [&] {
        owner = MayUse(m_ctx.db(), m_ctx.session(), kJournalRight);
    });
    if (owner)
        m_ctx.prompt().warning(m_window,
                               u"警告"_s,
                               u"营业日志检查发现问题：\n"_s + journal.summary()
                                   + u"\n请在“系统”菜单的“校验营业日志”中查看全部结果。"_s);
}

void SafetyWatch::offerRestore()
{
    const QString fault = m_outcome.fault;
    const QString folder = m_ctx.config().backupFolder();
    const std::optional<BackupEntry> good = LastGoodBackup(folder);
    const QString head = u"数据文件检查发现问题：%1\n"_s.arg(fault);
    if (!good) {
        m_ctx.prompt().error(m_window,
                             u"警告"_s,
                             head
                                 + u"没有找到检查通过的备份。请立即在“备份”窗口中备份数据，"
                                   "并联系服务人员。"_s);
        return;
    }
    const QString when = good->at.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    const QString size = QLocale().formattedDataSize(good->size);
    if (m_ctx.prompt().question(
            m_window,
            u"警告"_s,
            head
                + u"\n最近一次检查通过的备份是 %1（%2）。\n"
                  "现在用它恢复数据吗？当前的数据文件会先另存一份。"_s.arg(when, size))
        != Prompt::Answer::Yes)
        return;
    const JournalHead replaced = HeadBeforeRestore(m_ctx.db());
    const QString dataPath = m_ctx.db().path();
    try {
        WaitScope wait(m_window, u"正在恢复数据库，请稍候... ..."_s);
        RestoreWithSafetyCopy(m_ctx.db(), good->path, dataPath, folder, m_ctx.clock().now());
    } catch (const UserError &e) {
        m_ctx.prompt().error(m_window, u"错误！"_s, e.message());
        return;
    } catch (const std::exception &) {
        m_ctx.prompt().error(m_window, u"错误！"_s, u"恢复失败，请重试!"_s);
        return;
    }
    RunGuarded(m_ctx, m_window, [&] {
        JournalRestore(dataPath,
                       m_ctx.db().till(),
                       m_ctx.session(),
                       m_ctx.clock(),
                       QFileInfo(good->path).fileName(),
                       replaced);
    });
    m_ctx.prompt().info(m_window, u"提示"_s, u"系统恢复成功，请重新登录系统!"_s);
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
