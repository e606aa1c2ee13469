#include "ui/app/safetywatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QWidget>

#include "core/admin/autobackup.h"
#include "core/admin/backup.h"
#include "core/admin/rights.h"
#include "core/audit/journalwatch.h"
#include "core/data/db.h"
#include "core/usererror.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/widgets/formwait.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The right of the journal's verification window.
const QString kJournalRight = u"备份恢复"_s;

// The quick verification on a connection of its own (this runs on the worker). A file or
// server that cannot be read is the integrity check's to report.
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
    } catch (const std::exception &e) {
        LogFailure(e);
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
            m_window, kTip, earlier + u"\n请检查备份文件夹，或在“备份”窗口中手动备份。"_s);

    const QString source = m_ctx.db().path();
    const SafetyRound round = SafetyAtLogin(m_ctx.config(), source, m_ctx.clock().now());
    const JournalHead verified = LastVerifiedHead(m_ctx.config());
    // The round and the journal's check open connections of their own; the worker needs none.
    m_worker = std::make_unique<DbWorker>(QString());
    m_ticket = m_worker->post([this, round, source, verified](Db &) {
        SafetyRound::Outcome o;
        if (!round.idle())
            o = round.run();
        // A damaged file is not verified: its restore comes first.
        if (o.fault.isEmpty())
            CheckJournal(source, verified, m_journalChecked, m_journal);
        m_outcome = o;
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
        LogFailure(e);
    }
    m_worker.reset();
    const SafetyRound::Outcome o = m_outcome;

    if (o.backupRan) {
        RecordSafetyRound(m_ctx.config(), m_ctx.clock().now().date(), o);
        if (!o.backup.ok) {
            // Shown now, so it is not shown again at the next login.
            TakePendingBackupFailure(m_ctx.config());
            m_ctx.prompt().warning(m_window, kTip, o.backup.message);
        }
    }
    if (m_journalChecked)
        reportJournal(m_journal);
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
    // The owner is told; a cashier is not, and the head stays where it was until the owner
    // logs in.
    bool owner = false;
    RunGuarded(m_ctx, m_window, [&] {
        owner = MayUse(m_ctx.db(), m_ctx.session(), kJournalRight);
    });
    if (owner)
        m_ctx.prompt().warning(m_window,
                               kWarningCaption,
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
    const JournalHead replaced = HeadBeforeRestore(m_ctx.db());
    const QString dataPath = m_ctx.db().path();
    try {
        WaitScope wait(m_window, u"正在恢复数据库，请稍候... ..."_s);
        DataStore::For(dataPath)->restore(m_ctx.db(), good->path, folder, m_ctx.clock().now());
    } catch (const UserError &e) {
        m_ctx.prompt().error(m_window, kErrorCaption, e.message());
        return;
    } catch (const std::exception &e) {
        ReportFailure(m_ctx, m_window, e, u"恢复失败，请重试!"_s, kErrorCaption);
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
    m_ctx.prompt().info(m_window, kTip, u"系统恢复成功，请重新登录系统!"_s);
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
