/*
 * The backup and restore window: it backs up, restores and compacts the data through a DataStore
 * chosen for the file the program works on, lists the backups of a folder, and hosts the
 * BackupCarePanel that shows their age and manifests. firstShown fills the folder boxes first and
 * then calls followDataSource, which picks the store, sets up the compact button and lists the
 * backups. Each operation lists the backups again afterwards, so m_backups and the table rows stay
 * in step. A successful restore journals itself, shows the exit window, closes this dialog and
 * ends the application through m_quit.
 */
#include "ui/admin/f_bfhf.h"

#include <exception>
#include <optional>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>
#include <QUrl>

#include "core/admin/autobackup.h"
#include "core/admin/backup.h"
#include "core/admin/datastore.h"
#include "core/admin/rights.h"
#include "core/admin/serverbackup.h"
#include "core/audit/journalwatch.h"
#include "core/data/apppaths.h"
#include "core/usererror.h"
#include "ui/admin/backupcarepanel.h"
#include "ui/admin/f_tcxt.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/context/launcher.h"
#include "ui/context/windowopener.h"
#include "ui/widgets/formwait.h"
#include "ui_f_bfhf.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The file dialog filter for data files; kDumpFilter below is used for server dumps, and FilterOf
// chooses between them by format.
const QString kFilter = u"数据文件 (*.db);;所有文件 (*)"_s;
const QString kDumpFilter = u"数据库备份 (*.dump);;所有文件 (*)"_s;
// The registered name of the migration window, used both to disable the button when it is missing
// and to open it.
const QString kMigrationWindow = u"Tt_sjqy"_s;

QString FilterOf(BackupFormat format)
{
    return format == BackupFormat::ServerDump ? kDumpFilter : kFilter;
}

// Disables the window and shows the busy cursor for its lifetime, whatever happens inside.
class BusyScope
{
public:
    // The window is disabled and the cursor set on construction, and both are undone in the
    // destructor, so an exception inside the scope still restores them; copying is deleted so each
    // scope restores them only once.
    explicit BusyScope(QWidget *window)
        : m_window(window)
    {
        m_window->setEnabled(false);
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~BusyScope()
    {
        QApplication::restoreOverrideCursor();
        m_window->setEnabled(true);
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    QWidget *m_window;
};

} // namespace

Tt_bfhf::Tt_bfhf(AppContext &ctx, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_bfhf>())
    , m_quit([] {
        QCoreApplication::exit(0);
    })
{
    m_ui->setupUi(this);
    QPalette cream = palette();
    cream.setColor(QPalette::Window, QColor(255, 251, 240));
    setPalette(cream);
    // Without autoFillBackground the cream Window colour set on the palette would not be painted.
    setAutoFillBackground(true);

    connect(m_ui->btnBackup, &QPushButton::clicked, this, &Tt_bfhf::backup);
    connect(m_ui->btnRestore, &QPushButton::clicked, this, &Tt_bfhf::restore);
    connect(m_ui->btnCompact, &QPushButton::clicked, this, &Tt_bfhf::compact);
    connect(m_ui->btnMigrate, &QPushButton::clicked, this, &Tt_bfhf::openMigration);
    // The button stays enabled only when the window registry knows the migration window.
    if (!ctx.windows().has(kMigrationWindow)) {
        m_ui->btnMigrate->setEnabled(false);
        m_ui->btnMigrate->setToolTip(u"数据迁移窗口尚未安装"_s);
    }
    connect(m_ui->btnFolder, &QPushButton::clicked, this, &Tt_bfhf::chooseFolder);
    connect(m_ui->btnOpenHome, &QPushButton::clicked, this, &Tt_bfhf::openHomeFolder);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnRestoreSelected, &QPushButton::clicked, this, &Tt_bfhf::restoreSelected);
    // A double click restores the same way the button does; restoreSelected reads the table's
    // current row itself.
    connect(m_ui->backupList, &QTableWidget::cellDoubleClicked, this, &Tt_bfhf::restoreSelected);

    QTableWidget *list = m_ui->backupList;
    list->setColumnCount(4);
    list->setHorizontalHeaderLabels({u"备份时间"_s, u"种类"_s, u"大小"_s, u"检查结果"_s});
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    // A first store for the data file; followDataSource replaces it once the window is shown and
    // again after a migration.
    m_store = DataStore::For(dataFilePath());

    m_care = new BackupCarePanel(ctx, this);
    m_ui->backupsLayout->insertWidget(0, m_care);
    // The row is -1 when there is no current cell; that and any row past m_backups show no
    // manifest.
    connect(list, &QTableWidget::currentCellChanged, this, [this](int row) {
        m_care->showManifest(row >= 0 && row < m_backups.size() ? &m_backups[row] : nullptr);
    });
}

// The backups of the folder, newest first, with the result of their check.
void Tt_bfhf::listBackups()
{
    QTableWidget *list = m_ui->backupList;
    list->setRowCount(0);
    QString folder = m_ui->folderBox->text();
    // An empty box lists the configured backup folder instead.
    if (folder.isEmpty())
        folder = context().config().backupFolder();
    // m_backups is kept in the same order as the table rows, so a row index picks its entry in
    // restoreSelected and the manifest handler.
    m_backups = ListBackups(folder, format());
    m_care->refresh(folder, format());
    list->setRowCount(static_cast<int>(m_backups.size()));
    for (int row = 0; row < m_backups.size(); ++row) {
        const BackupEntry &e = m_backups[row];
        const QString name = QFileInfo(e.path).completeBaseName();
        // Automatic backups show 自动备份; otherwise whatever follows the first 19 characters of the
        // base name is the kind, for example a 19-character base name gives 手动备份 and one with
        // "_月末" after it gives "_月末".
        const QString kind = e.automatic              ? u"自动备份"_s
                             : name.mid(19).isEmpty() ? u"手动备份"_s
                                                      : name.mid(19);
        const QStringList cells{e.at.toString(u"yyyy-MM-dd HH:mm:ss"_s),
                                kind,
                                QLocale().formattedDataSize(e.size),
                                e.check.isEmpty() ? u"未检查"_s : e.check};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Every cell of a row carries the backup's full path as its tooltip.
            item->setToolTip(QDir::toNativeSeparators(e.path));
            list->setItem(row, c, item);
        }
    }
    list->resizeColumnsToContents();
}

void Tt_bfhf::restoreSelected()
{
    const int row = m_ui->backupList->currentRow();
    // No current row, or one outside m_backups, means nothing is chosen.
    if (row < 0 || row >= m_backups.size()) {
        context().prompt().info(this, kTip, u"请先在列表中选择一个备份。"_s);
        return;
    }
    // A copy, so the path passed on does not refer into m_backups, which listBackups replaces.
    const BackupEntry chosen = m_backups[row];
    // The notice of the safety copy depends on whether a server or a data file is restored.
    const QString keep = format() == BackupFormat::ServerDump
                             ? u"服务器上当前的数据会先另存一份。"_s
                             : u"当前的数据文件会先另存一份。"_s;
    if (context().prompt().question(
            this,
            kTip,
            u"用 %1 的备份恢复数据吗？"_s.arg(chosen.at.toString(u"yyyy-MM-dd HH:mm:ss"_s)) + keep)
        != Prompt::Answer::Yes)
        return;
    restoreFrom(chosen.path, checkedFolder());
}

Tt_bfhf::~Tt_bfhf() = default;

void Tt_bfhf::firstShown()
{
    // loadFolders must run first: it fills the folder box that listBackups reads.
    loadFolders();
    followDataSource();
}

void Tt_bfhf::loadFolders()
{
    Config &config = context().config();
    // With a config file, an empty backup folder setting is replaced by the default and stored,
    // and the folder is created.
    if (config.exists()) {
        QString folder = config.backupFolderSetting();
        if (folder.isEmpty()) {
            folder = Config::defaultBackupFolder();
            config.setBackupFolder(folder);
        }
        EnsureBackupFolder(folder);
        m_ui->folderBox->setText(folder);
        m_ui->dataFileBox->setText(config.dataFile());
    } else {
        // Both boxes are still empty here; storing them creates config.ini.
        config.setBackupFolder(m_ui->folderBox->text());
        config.setDataFile(m_ui->dataFileBox->text());
    }
    m_ui->programFolderBox->setText(AppPaths::home());

    // Connected only after the boxes are filled, so loading does not store the setting or list
    // again; each later edit stores the folder only when the config file exists, then relists.
    connect(m_ui->folderBox, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (context().config().exists())
            context().config().setBackupFolder(text);
        listBackups();
    });
}

void Tt_bfhf::openHomeFolder()
{
    const QString folder = AppPaths::home();
    if (!context().launcher().openUrl(QUrl::fromLocalFile(folder)))
        context().prompt().info(
            this, kTip, u"无法打开文件夹：\n"_s + QDir::toNativeSeparators(folder));
}

void Tt_bfhf::chooseFolder()
{
    const QString folder = context().files().folder(this, u"The Caption"_s, QString());
    // Cancelling empties the box; the next backup then falls back to the default folder.
    m_ui->folderBox->setText(folder);
    // Stored even when empty, whether or not the config file exists.
    context().config().setBackupFolder(folder);
}

// The folder check of "备份" and "恢复": the box's folder, made when missing; with an empty box
// the default folder, which is remembered while the box stays empty.
QString Tt_bfhf::checkedFolder()
{
    const QString box = m_ui->folderBox->text();
    if (!box.isEmpty()) {
        EnsureBackupFolder(box);
        return box;
    }
    const QString folder = Config::defaultBackupFolder();
    EnsureBackupFolder(folder);
    context().config().setBackupFolder(folder);
    return folder;
}

// The file the program works on; the setting only when nothing has been opened.
QString Tt_bfhf::dataFilePath() const
{
    const QString open = context().db().path();
    return open.isEmpty() ? context().config().dataFile() : open;
}

void Tt_bfhf::backup()
{
    AppContext &ctx = context();
    const QString folder = checkedFolder();
    // The proposed name is the folder plus a time stamp; the extension for the format is added
    // after the choice by WithBackupExtension.
    const QString proposed = folder + u'/' + BackupTimeStamp(ctx.clock().now());
    const QString chosen =
        ctx.files().saveFile(this, u"备份数据库"_s, proposed, FilterOf(format()));
    if (chosen.isEmpty())
        return;
    const QString dest = WithBackupExtension(chosen.trimmed(), format());
    try {
        // A destination the store refuses is reported and nothing is written.
        m_store->checkDestination(dest);
    } catch (const UserError &e) {
        ctx.prompt().error(this, kErrorCaption, e.message());
        return;
    }
    if (QFileInfo::exists(dest)
        && ctx.prompt().question(
               this, kTip, u"文件“%1”已经存在，要覆盖它吗？"_s.arg(QDir::toNativeSeparators(dest)))
               != Prompt::Answer::Yes)
        return;
    try {
        // The wait window lasts for the try block, so it closes before any error or the success
        // message is shown.
        WaitScope wait(this,
                       u"正在备份名称："_s + BackupTimeStamp(ctx.clock().now())
                           + u"的数据库，请稍候... ..."_s);
        m_store->backup(ctx.db(), dest);
    } catch (const ServerToolError &e) {
        ReportFailure(ctx, this, e, u"备份数据失败，请重试！!"_s, kErrorCaption);
        return;
    } catch (const UserError &e) {
        ctx.prompt().error(this, kErrorCaption, e.message());
        return;
    } catch (const std::exception &e) {
        ReportFailure(ctx, this, e, u"备份数据失败，请重试！!"_s, kErrorCaption);
        return;
    }
    // Listing again makes the new backup appear in the table.
    listBackups();
    ctx.prompt().info(this, kTipExclaimed, u"成功备份数据！"_s);
}

void Tt_bfhf::restore()
{
    AppContext &ctx = context();
    const QString folder = checkedFolder();
    const QString chosen =
        ctx.files().openFile(this, u"选择恢复文件"_s, folder, FilterOf(format()));
    if (chosen.isEmpty())
        return;
    restoreFrom(chosen, folder);
}

void Tt_bfhf::restoreFrom(const QString &source, const QString &folder)
{
    AppContext &ctx = context();
    // The journal head is taken before the restore replaces the data, and handed to JournalRestore
    // afterwards as the head that was replaced.
    const JournalHead replaced = HeadBeforeRestore(ctx.db());
    try {
        std::optional<WaitScope> wait;
        const StageCallback stages = [&](SafetyStage stage) {
            // Each stage closes the previous wait window before opening one with its own text:
            // SafetyCopy shows the pre-restore copy message, any other stage shows the restoring
            // message.
            wait.reset();
            wait.emplace(this,
                         stage == SafetyStage::SafetyCopy
                             ? u"正在处理恢复前的备份数据库，请稍候... ..."_s
                             : u"正在恢复数据库，请稍候... ..."_s);
        };
        m_store->restore(ctx.db(), source, folder, ctx.clock().now(), stages);
    } catch (const ServerToolError &e) {
        // Each failure path lists the folder again before reporting.
        listBackups();
        ReportFailure(ctx, this, e, u"恢复失败，请重试!"_s, kErrorCaption);
        return;
    } catch (const UserError &e) {
        listBackups();
        ctx.prompt().error(this, kErrorCaption, e.message());
        return;
    } catch (const std::exception &e) {
        listBackups();
        ReportFailure(ctx, this, e, u"恢复失败，请重试!"_s, kErrorCaption);
        return;
    }
    // The restored data's journal goes on with the restore's entry.
    RunGuarded(ctx, this, [&] {
        JournalRestore(dataFilePath(),
                       ctx.db().till(),
                       ctx.session(),
                       ctx.clock(),
                       QFileInfo(source).fileName(),
                       replaced);
    });
    ctx.prompt().info(this, kTip, u"系统恢复成功，请重新登录系统!"_s);
    {
        // The exit window runs in its own scope, so it is destroyed before this dialog is closed.
        Tt_tcxt exitWindow(ctx, this);
        exitWindow.exec();
    }
    // The connection stays closed: the operator starts again on the restored file.
    done(QDialog::Accepted);
    m_quit();
}

void Tt_bfhf::followDataSource()
{
    // The store is chosen again because the data file may have changed; the compact button and its
    // tooltip follow the store's canCompact.
    m_store = DataStore::For(dataFilePath());
    m_ui->btnCompact->setEnabled(m_store->canCompact());
    m_ui->btnCompact->setToolTip(m_store->canCompact()
                                     ? QString()
                                     : u"数据库服务器自己整理存储空间，“优化”只用于数据文件。"_s);
    listBackups();
}

void Tt_bfhf::openMigration()
{
    OpenWindow(context(),
               this,
               kMigrationWindow,
               {},
               {u"备份恢复"_s, RefusalText(RefusalWording::Manager, u"备份恢复"_s)});
    // The program may have moved onto the server meanwhile.
    if (context().config().exists())
        m_ui->dataFileBox->setText(context().config().dataFile());
    followDataSource();
}

void Tt_bfhf::compact()
{
    AppContext &ctx = context();
    // A store that cannot compact does nothing here, even if the button was reached.
    if (!m_store->canCompact())
        return;
    QString failure;
    bool ok = false;
    {
        // The busy scope ends with this block, so the window is enabled and the cursor restored
        // before listing and before any message.
        BusyScope busy(this);
        try {
            // An empty box uses the default folder, without creating or storing it as
            // checkedFolder does.
            QString folder = m_ui->folderBox->text();
            if (folder.isEmpty())
                folder = Config::defaultBackupFolder();
            std::optional<WaitScope> wait;
            m_store->compact(ctx.db(), folder, ctx.clock().now(), [&](SafetyStage stage) {
                wait.reset();
                wait.emplace(this,
                             stage == SafetyStage::SafetyCopy
                                 ? u"正在处理恢复前的备份数据库，请稍候... ..."_s
                                 : u"正在优化数据库,请稍候..."_s);
            });
            ok = true;
        } catch (const UserError &e) {
            // A UserError's message is shown after the failure text; any other exception is only
            // logged and the bare failure text is shown.
            failure = e.message();
        } catch (const std::exception &e) {
            // Shown below with the window's own text.
            LogFailure(e);
            ok = false;
        }
    }
    // The list is refreshed whether the compaction succeeded or not.
    listBackups();
    if (ok)
        ctx.prompt().info(this, kSuccessCaption, u"优化数据库完毕！"_s);
    else if (!failure.isEmpty())
        ctx.prompt().error(this, kErrorCaption, u"优化数据库失败！\n"_s + failure);
    else
        ctx.prompt().error(this, kErrorCaption, u"优化数据库失败！"_s);
}

} // namespace mv
