/*
 * A panel that shows the age of the newest backup, the manifest of the backup chosen in the list,
 * and runs the restore drill. refresh records the folder and format and updates the age label, and
 * runDrill later works on that folder. The owner calls showManifest as the selection changes. The
 * drill runs RunRestoreDrill on a DbWorker while a progress window shows, then reports the summary
 * as information or a warning, depending on its result.
 */
#include "ui/admin/backupcarepanel.h"

#include <exception>
#include <optional>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/audit/backupcare.h"
#include "core/data/dbworker.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/widgets/backupagelabel.h"
#include "ui/widgets/progresswait.h"

using namespace Qt::StringLiterals;

namespace mv {

// Each count becomes "name number", joined with "，", for example counts a=3 and b=5 give "a 3，b
// 5"; a journal head with seq 0 reads 无记录.
QString ManifestText(const BackupManifest &m)
{
    QStringList counts;
    for (auto it = m.counts.cbegin(); it != m.counts.cend(); ++it)
        counts << it.key() + u' ' + QString::number(it.value());
    return u"清单：备份于 %1，数据版本 %2，最新单号 %3，营业日志末条 %4\n行数：%5"_s.arg(
        m.time,
        QString::number(m.revision),
        QString::number(m.newestBill),
        m.head.seq == 0 ? u"无记录"_s
                        : u"第 %1 条（%2）"_s.arg(QString::number(m.head.seq), m.head.hash),
        counts.join(u"，"_s));
}

BackupCarePanel::BackupCarePanel(AppContext &ctx, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_age(new BackupAgeLabel(this))
    , m_manifest(new QLabel(this))
    , m_drill(new QPushButton(u"恢复演练"_s, this))
{
    setObjectName(u"backupCare"_s);
    m_manifest->setObjectName(u"manifestView"_s);
    m_manifest->setWordWrap(true);
    m_manifest->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_drill->setObjectName(u"btnDrill"_s);
    m_drill->setToolTip(
        u"把最新的自动备份恢复到临时文件，检查它并与清单核对数字；不动当前的数据"_s);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_age, 1);
    top->addWidget(m_drill);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_manifest);
    connect(m_drill, &QPushButton::clicked, this, [this] {
        runDrill();
    });
}

void BackupCarePanel::refresh(const QString &folder, BackupFormat format)
{
    m_folder = folder;
    m_format = format;
    m_age->refresh(folder, format, m_ctx.clock().now());
    const bool file = format == BackupFormat::DataFile;
    // The drill is only enabled for the data file format; any other format disables it and
    // explains why in the tooltip.
    m_drill->setEnabled(file);
    if (!file)
        m_drill->setToolTip(u"恢复演练用于数据文件的自动备份"_s);
    // A new listing clears any manifest shown for the previous one.
    showManifest(nullptr);
}

void BackupCarePanel::showManifest(const BackupEntry *chosen)
{
    if (!chosen) {
        m_manifest->setText(u"选择列表中的备份可查看它的清单。"_s);
        return;
    }
    const std::optional<BackupManifest> m = ReadBackupManifest(chosen->path);
    // A backup without a manifest gets the note that only automatic backups have one.
    m_manifest->setText(m ? ManifestText(*m) : u"这个备份没有清单（自动备份才有清单）。"_s);
}

QString BackupCarePanel::runDrill()
{
    // The folder and time are copied into locals so the job on the worker thread reads these
    // values rather than the panel's members.
    const QString folder = m_folder;
    const QDateTime now = m_ctx.clock().now();
    std::optional<DrillResult> result;
    RunGuarded(m_ctx, this, [&] {
        // The drill reads whole files: it runs on the worker while the progress window shows.
        DbWorker worker(m_ctx.db().path());
        const DbWorker::Ticket ticket = worker.post([&](Db &) {
            result = RunRestoreDrill(folder, now);
        });
        ProgressWait wait(this,
                          {u"drillProgress"_s, u"恢复演练"_s, u"正在进行恢复演练，请稍候..."_s, 0});
        // The progress window shows until the job is done; ticket.wait() then blocks until it has
        // run, so result is written before it is read below.
        wait.wait(ticket);
        ticket.wait();
    });
    // When the drill produced nothing, no prompt appears and an empty string is returned.
    if (!result)
        return {};
    const QString text = result->summary();
    // A passing drill is shown as information and a failing one as a warning; the same text is
    // returned either way.
    if (result->ok)
        m_ctx.prompt().info(this, kTip, text);
    else
        m_ctx.prompt().warning(this, kTip, text);
    return text;
}

} // namespace mv
