#include "ui/app/safetywatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QWidget>

#include "core/admin/autobackup.h"
#include "core/admin/backup.h"
#include "core/usererror.h"
#include "ui/context/appcontext.h"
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
    // The job writes into this object until it ends.
    m_worker.reset();
}

void SafetyWatch::start()
{
    if (m_worker)
        return;
    const QString earlier = TakePendingBackupFailure(m_ctx.config());
    if (!earlier.isEmpty())
        m_ctx.prompt().warning(
            m_window, u"提示"_s, earlier + u"\n请检查备份文件夹，或在“备份”窗口中手动备份。"_s);

    const SafetyRound round = SafetyAtLogin(m_ctx.config(), m_ctx.db().path(), m_ctx.clock().now());
    if (round.idle())
        return;
    // The round opens connections of its own; the worker needs none.
    m_worker = std::make_unique<DbWorker>(QString());
    m_ticket = m_worker->post([this, round](Db &) {
        m_outcome = round.run();
        QMetaObject::invokeMethod(this, &SafetyWatch::report, Qt::QueuedConnection);
    });
}

bool SafetyWatch::waitForResult(int milliseconds)
{
    if (!m_worker)
        return true;
    if (!m_ticket.waitFor(milliseconds))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (m_worker && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !m_worker;
}

void SafetyWatch::report()
{
    if (!m_worker)
        return;
    try {
        m_ticket.wait();
    } catch (const std::exception &e) {
        // Nothing was checked or backed up; the next login runs the round again.
        qWarning("safety round failed: %s", e.what());
    }
    m_worker.reset();
    const SafetyRound::Outcome o = m_outcome;

    if (o.backupRan) {
        RecordSafetyRound(m_ctx.config(), m_ctx.clock().now().date(), o);
        if (!o.backup.ok) {
            // Shown now, so it is not shown again at the next login.
            TakePendingBackupFailure(m_ctx.config());
            m_ctx.prompt().warning(m_window, u"提示"_s, o.backup.message);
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
    try {
        WaitScope wait(m_window, u"正在恢复数据库，请稍候... ..."_s);
        DataStore::For(m_ctx.db().path())
            ->restore(m_ctx.db(), good->path, folder, m_ctx.clock().now());
    } catch (const UserError &e) {
        m_ctx.prompt().error(m_window, u"错误！"_s, e.message());
        return;
    } catch (const std::exception &) {
        m_ctx.prompt().error(m_window, u"错误！"_s, u"恢复失败，请重试!"_s);
        return;
    }
    m_ctx.prompt().info(m_window, u"提示"_s, u"系统恢复成功，请重新登录系统!"_s);
    m_quit();
}

void SafetyWatch::atExit()
{
    report();
    const SafetyRound round = SafetyAtExit(m_ctx.config(), m_ctx.db().path(), m_ctx.clock().now());
    if (round.idle())
        return;
    SafetyRound::Outcome outcome;
    {
        WaitScope wait(nullptr, u"正在自动备份数据库,请稍候..."_s);
        outcome = round.run();
    }
    // A failure is shown at the next login.
    RecordSafetyRound(m_ctx.config(), round.now.date(), outcome);
}

} // namespace mv
