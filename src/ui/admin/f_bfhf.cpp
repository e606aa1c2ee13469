#include "ui/admin/f_bfhf.h"

#include <exception>

#include <QApplication>
#include <QCoreApplication>

#include "core/admin/backup.h"
#include "core/data/apppaths.h"
#include "ui/admin/f_tcxt.h"
#include "ui/context/appcontext.h"
#include "ui/widgets/formwait.h"
#include "ui_f_bfhf.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString kFilter = u"数据文件 (*.db);;所有文件 (*)"_s;

// Disables the window and shows the busy cursor for its lifetime, whatever happens inside.
class BusyScope
{
public:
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
    setAutoFillBackground(true);

    connect(m_ui->btnBackup, &QPushButton::clicked, this, &Tt_bfhf::backup);
    connect(m_ui->btnRestore, &QPushButton::clicked, this, &Tt_bfhf::restore);
    connect(m_ui->btnCompact, &QPushButton::clicked, this, &Tt_bfhf::compact);
    connect(m_ui->btnFolder, &QPushButton::clicked, this, &Tt_bfhf::chooseFolder);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

Tt_bfhf::~Tt_bfhf() = default;

void Tt_bfhf::showEvent(QShowEvent *event)
{
    if (!m_loaded) {
        m_loaded = true;
        loadFolders();
    }
    Tt_base_1::showEvent(event);
}

void Tt_bfhf::loadFolders()
{
    Config &config = context().config();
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

    connect(m_ui->folderBox, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (context().config().exists())
            context().config().setBackupFolder(text);
    });
}

void Tt_bfhf::chooseFolder()
{
    const QString folder = context().files().folder(this, u"The Caption"_s, QString());
    // Cancelling empties the box; the next backup then falls back to the default folder.
    m_ui->folderBox->setText(folder);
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
    const QString proposed = folder + u'/' + BackupTimeStamp(ctx.clock().now());
    const QString chosen = ctx.files().saveFile(this, u"备份数据库"_s, proposed, kFilter);
    if (chosen.isEmpty())
        return;
    try {
        WaitScope wait(this,
                       u"正在备份名称："_s + BackupTimeStamp(ctx.clock().now())
                           + u"的数据库，请稍候... ..."_s);
        BackupDataFile(ctx.db(), WithDataFileSuffix(chosen));
    } catch (const std::exception &) {
        ctx.prompt().error(this, u"错误！"_s, u"备份数据失败，请重试！!"_s);
        return;
    }
    ctx.prompt().info(this, u"提示！"_s, u"成功备份数据！"_s);
}

void Tt_bfhf::restore()
{
    AppContext &ctx = context();
    const QString folder = checkedFolder();
    const QString dataPath = dataFilePath();
    const QString chosen = ctx.files().openFile(this, u"选择恢复文件"_s, folder, kFilter);
    if (chosen.isEmpty())
        return;
    try {
        {
            WaitScope wait(this, u"正在处理恢复前的备份数据库，请稍候... ..."_s);
            BackupDataFile(ctx.db(),
                           BackupFilePath(folder, ctx.clock().now(), BackupReason::BeforeRestore));
        }
        // The source is checked before anything is replaced, and the data file is replaced in
        // one step: a failure leaves the old file in use.
        WaitScope wait(this, u"正在恢复数据库，请稍候... ..."_s);
        RestoreDataFile(ctx.db(), chosen, dataPath);
    } catch (const std::exception &) {
        ctx.prompt().error(this, u"错误！"_s, u"恢复失败，请重试!"_s);
        return;
    }
    ctx.prompt().info(this, u"提示"_s, u"系统恢复成功，请重新登录系统!"_s);
    {
        Tt_tcxt exitWindow(ctx, this);
        exitWindow.exec();
    }
    // The connection stays closed: the operator starts again on the restored file.
    done(QDialog::Accepted);
    m_quit();
}

void Tt_bfhf::compact()
{
    AppContext &ctx = context();
    bool ok = false;
    {
        BusyScope busy(this);
        try {
            QString folder = m_ui->folderBox->text();
            if (folder.isEmpty())
                folder = Config::defaultBackupFolder();
            EnsureBackupFolder(folder);
            {
                WaitScope wait(this, u"正在处理恢复前的备份数据库，请稍候... ..."_s);
                BackupDataFile(
                    ctx.db(),
                    BackupFilePath(folder, ctx.clock().now(), BackupReason::BeforeCompaction));
            }
            WaitScope wait(this, u"正在优化数据库,请稍候..."_s);
            CompactDataFile(ctx.db());
            ok = true;
        } catch (const std::exception &) {
            ok = false;
        }
    }
    if (ok)
        ctx.prompt().info(this, u"成功！"_s, u"优化数据库完毕！"_s);
    else
        ctx.prompt().error(this, u"错误！"_s, u"优化数据库失败！"_s);
}

} // namespace mv
