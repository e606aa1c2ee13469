/*
 * Exit dialog. "直接退出" accepts at once. "备份退出" writes a backup of the open database into the backup
 * folder and accepts only after that backup has succeeded. On any exception the failure is
 * reported and the dialog stays open, so the user can retry or leave without a backup.
 */
#include "ui/admin/f_tcxt.h"

#include <exception>

#include "core/admin/backup.h"
#include "core/admin/datastore.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/widgets/formwait.h"
#include "ui_f_tcxt.h"

using namespace Qt::StringLiterals;

namespace mv {

Tt_tcxt::Tt_tcxt(AppContext &ctx, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_tcxt>())
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::FramelessWindowHint);
    QFont title = m_ui->titleLabel->font();
    title.setPixelSize(16);
    title.setBold(true);
    m_ui->titleLabel->setFont(title);

    connect(m_ui->btnBackupExit, &QPushButton::clicked, this, &Tt_tcxt::backupAndLeave);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::accept);
}

Tt_tcxt::~Tt_tcxt() = default;

void Tt_tcxt::backupAndLeave()
{
    AppContext &ctx = context();
    Config &config = ctx.config();
    try {
        // An empty setting means the default folder, which is then remembered.
        QString folder = config.exists() ? config.backupFolderSetting() : QString();
        if (folder.isEmpty()) {
            folder = Config::defaultBackupFolder();
            if (config.exists())
                config.setBackupFolder(folder);
        }
        EnsureBackupFolder(folder);
        {
            // The inner scope ends the wait indicator before accept() closes the dialog.
            WaitScope wait(this, u"正在备份数据库,请稍候..."_s);
            // The DataStore chosen for the database path supplies the backup format.
            // BackupFilePath combines it with the folder, the clock's current time and
            // BackupReason::Plain to make the file name.
            const auto store = DataStore::For(ctx.db().path());
            store->backup(
                ctx.db(),
                BackupFilePath(
                    folder, ctx.clock().now(), BackupReason::Plain, store->backupFormat()));
        }
        accept();
    } catch (const std::exception &e) {
        ReportFailure(ctx, this, e, u"备份数据失败，请重试！!"_s, kErrorCaption);
    }
}

} // namespace mv
