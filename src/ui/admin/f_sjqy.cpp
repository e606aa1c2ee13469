/*
 * Copies the shop's data between a local data file and a database server, in either direction, on
 * a background DbWorker, and then reports the outcome. Each start button validates its own boxes;
 * start() then disables both direction groups, creates a fresh worker and posts a single job. The
 * job reports progress through queued calls to showProgress and, however it ends, queues done().
 * done() waits on the ticket, releases the worker, re-enables the groups, and either shows the
 * per-table summary or explains the cancellation or failure. A non-null m_worker is the "copy
 * running" state that cancel, reject, showProgress and done all test.
 */
#include "ui/admin/f_sjqy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QScopeGuard>
#include <QTableWidget>

#include "core/admin/backup.h"
#include "core/admin/login.h"
#include "core/data/apppaths.h"
#include "core/data/dialect.h"
#include "core/error.h"
#include "core/usererror.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui_f_sjqy.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString kFileFilter = u"数据文件 (*.db);;所有文件 (*)"_s;
const QString kAddressExample = u"postgresql://服务器:5432/数据库?user=用户"_s;

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// canonicalFilePath is empty for a path that does not exist, so a missing file or a server address
// never counts as the same file as anything.
bool SameFile(const QString &a, const QString &b)
{
    const QString x = QFileInfo(a).canonicalFilePath();
    return !x.isEmpty() && x == QFileInfo(b).canonicalFilePath();
}

} // namespace

Tt_sjqy::Tt_sjqy(AppContext &ctx, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_sjqy>())
{
    m_ui->setupUi(this);
    m_ui->progress->setRange(0, 100);
    m_ui->progress->setValue(0);

    QTableWidget *summary = m_ui->summary;
    summary->setColumnCount(3);
    summary->setHorizontalHeaderLabels({u"数据表"_s, u"行数"_s, u"核对的合计"_s});
    summary->verticalHeader()->hide();
    summary->horizontalHeader()->setStretchLastSection(true);

    connect(m_ui->btnChooseFile, &QPushButton::clicked, this, &Tt_sjqy::chooseFile);
    connect(m_ui->btnChooseNewFile, &QPushButton::clicked, this, &Tt_sjqy::chooseNewFile);
    connect(m_ui->btnToServer, &QPushButton::clicked, this, &Tt_sjqy::startToServer);
    connect(m_ui->btnToFile, &QPushButton::clicked, this, &Tt_sjqy::startToFile);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &Tt_sjqy::cancel);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &Tt_sjqy::reject);
}

Tt_sjqy::~Tt_sjqy()
{
    // A cancelled copy stops at its next row; the job writes into this window until it ends.
    m_ticket.cancel();
    m_worker.reset();
}

void Tt_sjqy::firstShown()
{
    fillBoxes();
}

// The source in use fills the side it belongs to: a data file is what goes to a server, a server
// is what comes back into a file.
void Tt_sjqy::fillBoxes()
{
    Db &db = context().db();
    // With no database open, the configured data file is used. IsServerAddress then decides
    // whether it goes into the server source box, with focus moved to the destination address box,
    // or into the file box.
    const QString inUse = db.isOpen() ? db.path() : context().config().dataFile();
    if (IsServerAddress(inUse)) {
        m_ui->sourceAddressBox->setText(inUse);
        m_ui->addressBox->setFocus();
    } else {
        m_ui->fileBox->setText(inUse);
    }
}

void Tt_sjqy::chooseFile()
{
    const QString current = m_ui->fileBox->text().trimmed();
    // The dialog starts in the folder of the file already named, or in AppPaths::home() when the
    // box is empty.
    const QString folder = current.isEmpty() ? AppPaths::home() : QFileInfo(current).absolutePath();
    const QString chosen = context().files().openFile(this, u"选择数据文件"_s, folder, kFileFilter);
    if (!chosen.isEmpty())
        m_ui->fileBox->setText(chosen);
}

void Tt_sjqy::chooseNewFile()
{
    // The proposed name is the backup folder plus "/服务器数据 " plus a timestamp. The chosen name is
    // passed through WithDataFileSuffix, so a name typed without the suffix still gets it.
    const QString proposed = context().config().backupFolder() + u"/服务器数据 "_s
                             + BackupTimeStamp(context().clock().now());
    const QString chosen =
        context().files().saveFile(this, u"导出为数据文件"_s, proposed, kFileFilter);
    if (!chosen.isEmpty())
        m_ui->newFileBox->setText(WithDataFileSuffix(chosen.trimmed()));
}

// An address that cannot be used is refused with what is wrong with it.
bool Tt_sjqy::refuseAddress(const QString &address)
{
    // Checks run in order: empty, not a server address, then DataSourceProblem. The first problem
    // found is shown. Returns true when the address is refused, and callers stop on true.
    QString problem;
    if (address.isEmpty())
        problem = u"请输入数据库服务器的地址，例如 "_s + kAddressExample;
    else if (!IsServerAddress(address))
        problem = u"“%1”不是数据库服务器的地址。地址的写法：%2"_s.arg(address, kAddressExample);
    else
        problem = DataSourceProblem(address);
    if (problem.isEmpty())
        return false;
    context().prompt().warning(this, kTip, problem);
    return true;
}

void Tt_sjqy::startToServer()
{
    const QString file = m_ui->fileBox->text().trimmed();
    const QString address = m_ui->addressBox->text().trimmed();
    Prompt &prompt = context().prompt();
    if (file.isEmpty()) {
        prompt.warning(this, kTip, u"请选择要迁移的数据文件。"_s);
        return;
    }
    // isFile is false both for a missing path and for a folder.
    if (!QFileInfo(file).isFile()) {
        prompt.warning(this, kTip, u"数据文件“%1”不存在。"_s.arg(Native(file)));
        return;
    }
    if (refuseAddress(address))
        return;
    // Only an explicit Yes goes on; any other answer leaves the window as it is.
    if (prompt.question(this,
                        kTip,
                        u"把数据文件“%1”的全部数据迁移到服务器“%2”吗？\n"
                        "服务器上的数据库必须是空的。"_s.arg(Native(file), address))
        != Prompt::Answer::Yes)
        return;
    // The file is the source and the address the target; m_target thus holds the address that
    // offerSwitch later offers.
    start(Direction::ToServer, file, address);
}

void Tt_sjqy::startToFile()
{
    const QString address = m_ui->sourceAddressBox->text().trimmed();
    const QString file = m_ui->newFileBox->text().trimmed();
    if (refuseAddress(address))
        return;
    if (file.isEmpty()) {
        context().prompt().warning(this, kTip, u"请选择导出的新数据文件。"_s);
        return;
    }
    // Any existing path is refused, so an export never writes over an existing file.
    if (QFileInfo::exists(file)) {
        context().prompt().warning(
            this,
            kTip,
            u"文件“%1”已经存在。为了不覆盖已有的数据，请选择一个新的文件名。"_s.arg(Native(file)));
        return;
    }
    // Here the address is the source and the new file the target, which done() names in its
    // message.
    start(Direction::ToFile, address, file);
}

void Tt_sjqy::start(Direction direction, const QString &from, const QString &to)
{
    m_direction = direction;
    m_target = to;
    // Results and summary rows of an earlier copy are dropped before the new one starts.
    m_result.clear();
    m_ui->summary->setRowCount(0);
    m_ui->groupToServer->setEnabled(false);
    m_ui->groupToFile->setEnabled(false);
    m_ui->btnCancel->setEnabled(true);
    // A range of 0 to 0 shows a busy bar until the first progress call sets a real range.
    m_ui->progress->setRange(0, 0); // busy until the rows are counted
    m_ui->statusLabel->setText(direction == Direction::ToServer ? u"正在迁移数据，请稍候..."_s
                                                                : u"正在导出数据，请稍候..."_s);

    // The job tells its progress through queued calls, at most every tenth of a second; the copy
    // stops at its next row once the ticket is cancelled.
    m_worker = std::make_unique<DbWorker>(QString());
    // The job ignores its Db argument; the migrate functions work from the `from` and `to` strings
    // alone.
    m_ticket =
        m_worker->postWatched([this, direction, from, to](Db &, const DbWorker::Ticket &self) {
            // However the job ends, the window hears of it.
            const auto ended = qScopeGuard([this] {
                QMetaObject::invokeMethod(this, &Tt_sjqy::done, Qt::QueuedConnection);
            });
            QElapsedTimer since;
            since.start();
            const CopyProgress progress = [this, &self, &since](qint64 done, qint64 all) {
                // A report is queued only when at least 100 ms have passed since the last one, or
                // for the final count. For example, with a callback every 10 ms, about one call in
                // ten reaches the window, and the last one always does.
                if (since.elapsed() >= 100 || done == all) {
                    since.restart();
                    QMetaObject::invokeMethod(
                        this,
                        [this, done, all] {
                            showProgress(done, all);
                        },
                        Qt::QueuedConnection);
                }
                // The returned value tells the copy whether to continue; it becomes false once
                // cancel() or the destructor has cancelled the ticket.
                return !self.cancelled();
            };
            // m_result is written on the worker's thread; done() reads it only after
            // m_ticket.wait() has returned.
            m_result = direction == Direction::ToServer ? MigrateFileToServer(from, to, progress)
                                                        : MigrateServerToFile(from, to, progress);
        });
}

void Tt_sjqy::cancel()
{
    // Does nothing when no copy is running. The cancel button is disabled so the request is made
    // once, and the status stays "正在取消..." until done() replaces it.
    if (!m_worker)
        return;
    m_ticket.cancel();
    m_ui->btnCancel->setEnabled(false);
    m_ui->statusLabel->setText(u"正在取消..."_s);
}

void Tt_sjqy::reject()
{
    // While a copy runs, Esc or "退出" only cancels. The window closes on a later press, after
    // done() has released the worker.
    if (m_worker) {
        cancel();
        return;
    }
    Tt_base_1::reject();
}

void Tt_sjqy::showProgress(qint64 done, qint64 all)
{
    // Progress calls still queued after cancel() or done() are dropped, so the bar never moves
    // back from its final state. The all <= 0 check also avoids dividing by zero.
    if (!m_worker || all <= 0 || m_ticket.cancelled())
        return;
    m_ui->progress->setRange(0, 100);
    // Computed in 64 bits before narrowing. For example, 1234 of 5000 rows gives 123400 / 5000 =
    // 24.
    m_ui->progress->setValue(static_cast<int>(done * 100 / all));
    m_ui->statusLabel->setText(u"已复制 %1 / %2 行"_s.arg(done).arg(all));
}

void Tt_sjqy::done()
{
    // done() arrives through the queue and may find no worker; it then has nothing to finish.
    if (!m_worker)
        return;
    std::exception_ptr failure;
    try {
        // An exception leaving wait() is kept as the job's failure and classified below.
        m_ticket.wait();
    } catch (...) {
        failure = std::current_exception();
    }
    // Read before the worker is reset, so the outcome can still tell a cancellation apart from an
    // error.
    const bool cancelled = m_ticket.cancelled();
    m_worker.reset();
    m_ui->groupToServer->setEnabled(true);
    m_ui->groupToFile->setEnabled(true);
    m_ui->btnCancel->setEnabled(false);
    m_ui->progress->setRange(0, 100);

    const bool toServer = m_direction == Direction::ToServer;
    // No failure means the copy finished even if a cancel came too late. The summary is shown, and
    // then either the switch offer (to a server) or the path of the new file (to a file).
    if (!failure) {
        m_ui->progress->setValue(100);
        showSummary(m_result);
        if (toServer)
            offerSwitch(m_target);
        else
            context().prompt().info(
                this, kTip, u"服务器的数据已导出为数据文件：\n%1"_s.arg(Native(m_target)));
        emit copyEnded();
        return;
    }

    m_ui->progress->setValue(0);
    try {
        // Rethrown only to classify it. A cancelled ticket wins over the exception's type; next a
        // UserError shows its own message; anything else goes to ReportFailure with advice for
        // that direction.
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        if (cancelled) {
            m_ui->statusLabel->setText(u"已取消"_s);
            context().prompt().info(this,
                                    kTip,
                                    toServer ? u"数据迁移已取消，服务器上的数据库保持原样。"_s
                                             : u"导出已取消，没有留下数据文件。"_s);
        } else if (const auto *refusal = dynamic_cast<const UserError *>(&e)) {
            m_ui->statusLabel->setText(u"没有完成"_s);
            context().prompt().error(this, kTip, refusal->message());
        } else {
            m_ui->statusLabel->setText(u"没有完成"_s);
            ReportFailure(context(),
                          this,
                          e,
                          toServer ? u"数据迁移没有完成，服务器上的数据库保持原样。\n"
                                     "请确认服务器地址正确、服务器可以连接、目标数据库是空的，"
                                     "然后重试。"_s
                                   : u"导出没有完成，没有留下数据文件。\n"
                                     "请确认服务器地址正确、服务器可以连接，然后重试。"_s);
        }
    }
    // Emitted on both the success and failure paths, each time after the outcome has been shown.
    emit copyEnded();
}

void Tt_sjqy::showSummary(const QList<CopiedTable> &tables)
{
    QTableWidget *summary = m_ui->summary;
    // There is one row per copied table. The totals cell lists only non-zero column totals as
    // column=value with two decimals in the system locale, joined by two spaces. For example,
    // totals {je: 1234.5, sl: 0} show "je=1,234.50" in an English locale. The rows are summed for
    // the status line.
    summary->setRowCount(static_cast<int>(tables.size()));
    qint64 rows = 0;
    const QLocale locale;
    for (int i = 0; i < tables.size(); ++i) {
        const CopiedTable &t = tables[i];
        rows += t.rows;
        QStringList totals;
        for (const auto &[column, total] : t.totals) {
            if (total != 0)
                totals << column + u'=' + locale.toString(total, 'f', 2);
        }
        const QStringList cells{t.table, QString::number(t.rows), totals.join(u"  "_s)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Only the row-count column is right-aligned.
            if (c == 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            summary->setItem(i, c, item);
        }
    }
    summary->resizeColumnsToContents();
    m_ui->statusLabel->setText(
        u"已完成并核对：%1 张表，%2 行；每张表的行数和数字列的合计两边一致。"_s.arg(tables.size())
            .arg(rows));
}

// After a copy of the file in use, this computer may go on with the server at once (other tills
// are given the same address in their login window).
void Tt_sjqy::offerSwitch(const QString &address)
{
    // The switch is offered only when someone is logged in and the copied file is the one the
    // database has open; otherwise a plain "done" message is shown.
    AppContext &ctx = context();
    const QString file = m_ui->fileBox->text().trimmed();
    // A till on a server has an address for its path: never the same file.
    if (!ctx.session().loggedIn() || !SameFile(file, ctx.db().path())) {
        ctx.prompt().info(this, kTip, u"数据已迁移到服务器并核对无误。"_s);
        return;
    }
    if (ctx.prompt().question(this,
                              kTip,
                              u"数据已迁移到服务器并核对无误。\n"
                              "要让本机从现在起使用服务器上的数据吗？"_s)
        != Prompt::Answer::Yes)
        return;
    try {
        // If the switch fails, the window stays on the old source: a UserError shows its message,
        // and other errors are reported. Only on success is dataSourceChanged emitted and the
        // address given out for the other tills.
        SwitchDataSource(ctx.db(), ctx.session(), ctx.config(), address);
    } catch (const UserError &e) {
        ctx.prompt().error(this, kTip, e.message());
        return;
    } catch (const std::exception &e) {
        ReportFailure(ctx, this, e, u"无法连接数据库服务器，本机继续使用原来的数据文件。"_s);
        return;
    }
    emit ctx.events().dataSourceChanged();
    ctx.prompt().info(
        this,
        kTip,
        u"本机已改用数据库服务器：\n%1\n其它收银台请在登录窗口的“数据文件”一栏填入同一个地址。"_s
            .arg(address));
}

} // namespace mv
