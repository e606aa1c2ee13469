#include "ui/admin/f_rc.h"

#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

#include "ui/admin/f_rc_wh.h"
#include "core/admin/schedule.h"
#include "ui/app/appcontext.h"
#include "ui/app/commands.h"
#include "ui/app/fmain.h"
#include "core/data/apppaths.h"
#include "core/reports/periods.h"
#include "ui_f_rc.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/periodbar.h"
#include "ui/widgets/reportactions.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString kTitle = u"日程安排"_s;
const QString kTip = u"提示"_s;

} // namespace

Tt_rc::Tt_rc(AppContext &ctx, int mode, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_rc>())
    , m_launcher(std::make_unique<DesktopLauncher>())
{
    m_ui->setupUi(this);
    setObjectName(u"Tt_rc"_s);
    setMode(mode);

    DataGrid *grid = m_ui->grid;
    grid->setColumns({{u"txtime"_s, u"提醒时间"_s, ColumnFormat::DateTime, false, 150},
                      {u"bz"_s, u"日程安排"_s, ColumnFormat::Text, false, 420}});
    grid->setExtraFields({u"ID"_s});
    // The text is shown whole, over as many lines as it has.
    grid->view()->setWordWrap(true);
    grid->view()->horizontalHeader()->setStretchLastSection(true);

    m_ui->periodBar->setNow([this] {
        return context().clock().now();
    });

    m_printMenu = new QMenu(this);
    m_printMenu->setObjectName(u"pm1"_s);
    QAction *design = m_printMenu->addAction(u'<' + kTitle + u">设计"_s);
    design->setObjectName(u"N1"_s);
    m_printMenu->addSeparator();
    QAction *print = m_printMenu->addAction(u'<' + kTitle + u">打印"_s);
    print->setObjectName(u"N3"_s);

    connect(m_ui->btnExport, &QToolButton::clicked, this, [this] {
        ExportGrid(context(), this, m_ui->grid->tableData(kTitle));
    });
    connect(m_ui->btnPrint, &QToolButton::clicked, this, [this] {
        m_printMenu->popup(QCursor::pos());
    });
    connect(design, &QAction::triggered, this, [this] {
        DesignReport(context(), this, kTitle, m_ui->grid->tableData(kTitle));
    });
    connect(print, &QAction::triggered, this, [this] {
        PrintReport(context(), this, kTitle, m_ui->grid->tableData(kTitle));
    });
    connect(m_ui->btnCalc, &QToolButton::clicked, this, &Tt_rc::startCalculator);
    connect(m_ui->btnHelp, &QToolButton::clicked, this, &Tt_rc::openHelp);
    connect(m_ui->btnAdd, &QPushButton::clicked, this, &Tt_rc::addEntry);
    connect(m_ui->btnEdit, &QPushButton::clicked, this, &Tt_rc::editEntry);
    connect(m_ui->btnDelete, &QPushButton::clicked, this, &Tt_rc::deleteEntry);
    connect(grid, &DataGrid::rowActivated, this, &Tt_rc::editEntry);
    connect(m_ui->btnSearch, &QPushButton::clicked, this, &Tt_rc::search);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

Tt_rc::~Tt_rc() = default;

void Tt_rc::setAlarmEntries(QList<qint64> ids)
{
    m_alarmEntries = std::move(ids);
}

DataGrid *Tt_rc::grid() const
{
    return m_ui->grid;
}

PeriodBar *Tt_rc::periodBar() const
{
    return m_ui->periodBar;
}

qint64 Tt_rc::currentEntryId() const
{
    return m_ui->grid->currentRow() < 0 ? 0 : m_ui->grid->currentValue(u"ID"_s).toLongLong();
}

void Tt_rc::setLauncher(std::unique_ptr<DesktopLauncher> launcher)
{
    m_launcher = std::move(launcher);
}

void Tt_rc::showEvent(QShowEvent *event)
{
    if (!m_opened) {
        m_opened = true;
        const QDate today = context().clock().today();
        m_ui->periodBar->showPreset(0);
        m_ui->periodBar->setPeriod(DayPeriod(today, today));
        if (mode() != 2) {
            search();
        } else if (m_alarmEntries) {
            showList(ScheduleEntries(*m_alarmEntries));
        } else {
            const QDateTime now = context().clock().now();
            const QDateTime second = now.addMSecs(-now.time().msec());
            showList(ScheduleBetween(second, second));
        }
    }
    Tt_base_1::showEvent(event);
}

void Tt_rc::search()
{
    const Period p = m_ui->periodBar->period();
    showList(ScheduleBetween(p.start, p.end));
}

void Tt_rc::showList(const SqlStatement &statement, qint64 selectId)
{
    m_statement = statement;
    DataGrid *grid = m_ui->grid;
    try {
        grid->setQuery(context().db(), statement);
    } catch (const DbError &e) {
        context().prompt().error(this, kTip, e.message());
        return;
    }
    grid->view()->resizeRowsToContents();
    if (selectId == 0)
        return;
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (grid->value(row, u"ID"_s).toLongLong() == selectId) {
            grid->setCurrentRow(row);
            break;
        }
    }
}

void Tt_rc::addEntry()
{
    std::unique_ptr<QDialog> editor = context().windows().create(u"Tt_rc_wh"_s, context(), 1, this);
    if (!editor || editor->exec() != QDialog::Accepted)
        return;
    const auto *saved = qobject_cast<const Tt_rc_wh *>(editor.get());
    // The whole schedule, so the new entry is listed whatever day it is for.
    showList(WholeSchedule(), saved ? saved->entryId() : 0);
    Tt_main::ScheduleChanged(context());
}

void Tt_rc::editEntry()
{
    const qint64 id = currentEntryId();
    if (id == 0)
        return;
    std::unique_ptr<QDialog> editor = context().windows().create(u"Tt_rc_wh"_s, context(), 2, this);
    if (!editor || editor->exec() != QDialog::Accepted)
        return;
    showList(m_statement, id);
    Tt_main::ScheduleChanged(context());
}

void Tt_rc::deleteEntry()
{
    const qint64 id = currentEntryId();
    if (id == 0)
        return;
    AppContext &ctx = context();
    if (ctx.prompt().question(this, u"小提示"_s, u"确定删除日程吗？"_s) != Prompt::Answer::Yes)
        return;
    try {
        DeleteScheduleEntry(ctx.db(), id);
    } catch (const DbError &) {
        ctx.prompt().error(this, kTip, u"操作失败"_s);
        return;
    }
    const int row = m_ui->grid->currentRow();
    showList(m_statement);
    if (m_ui->grid->rowCount() > 0)
        m_ui->grid->setCurrentRow(qMin(row, m_ui->grid->rowCount() - 1));
    Tt_main::ScheduleChanged(ctx);
}

void Tt_rc::startCalculator()
{
    StartCalculator(*m_launcher, context().prompt(), this);
}

void Tt_rc::openHelp()
{
    OpenHelpPage(*m_launcher, context().prompt(), this, kTitle);
}

} // namespace mv
