/*
 * Schedule list window. The grid shows whatever query showList last ran, kept in m_statement so
 * edits and deletions can refresh the same view. Add and edit open a Tt_rc_wh editor through the
 * window registry; delete asks first. After each change the list is reloaded and scheduleChanged
 * is emitted. firstShown picks what to list from the mode: today's period, the ids given by
 * setAlarmEntries, or the current whole second.
 */
#include "ui/admin/f_rc.h"

#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

#include "core/admin/schedule.h"
#include "core/data/apppaths.h"
#include "core/reports/periods.h"
#include "ui/admin/f_rc_wh.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/listtools.h"
#include "ui/widgets/periodbar.h"
#include "ui/widgets/reportactions.h"
#include "ui_f_rc.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString kTitle = u"日程安排"_s;

} // namespace

Tt_rc::Tt_rc(AppContext &ctx, int mode, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_rc>())
{
    m_ui->setupUi(this);
    ReportGridFailures(context(), this, m_ui->grid);
    setObjectName(u"Tt_rc"_s);
    setMode(mode);

    DataGrid *grid = m_ui->grid;
    grid->setColumns({{u"txtime"_s, u"提醒时间"_s, ColumnFormat::DateTime, false, 150},
                      {u"bz"_s, u"日程安排"_s, ColumnFormat::Text, false, 420}});
    // ID is fetched without being shown as a column; currentEntryId and the row lookup in showList
    // read it.
    grid->setExtraFields({u"ID"_s});
    // The text is shown whole, over as many lines as it has.
    grid->view()->setWordWrap(true);
    grid->view()->horizontalHeader()->setStretchLastSection(true);

    m_ui->periodBar->setClock(context().clock());

    m_tools = new ListTools(context(),
                            this,
                            {m_ui->btnExport, m_ui->btnPrint, m_ui->btnCalc, m_ui->btnHelp},
                            {GridReport(kTitle, grid)},
                            {kTitle});
    // A function rather than a value, so ListTools reads the period bar at the moment it is used.
    m_tools->setPeriod([this] {
        return m_ui->periodBar->period();
    });
    connect(m_ui->btnAdd, &QPushButton::clicked, this, &Tt_rc::addEntry);
    connect(m_ui->btnEdit, &QPushButton::clicked, this, &Tt_rc::editEntry);
    connect(m_ui->btnDelete, &QPushButton::clicked, this, &Tt_rc::deleteEntry);
    connect(grid, &DataGrid::rowActivated, this, &Tt_rc::editEntry);
    connect(m_ui->btnSearch, &QPushButton::clicked, this, &Tt_rc::search);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

Tt_rc::~Tt_rc() = default;

QMenu *Tt_rc::printMenu() const
{
    return m_tools->printMenu();
}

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
    // 0 stands for no entry, and editEntry and deleteEntry return early on it.
    return m_ui->grid->currentRow() < 0 ? 0 : m_ui->grid->currentValue(u"ID"_s).toLongLong();
}

void Tt_rc::firstShown()
{
    const QDate today = context().clock().today();
    m_ui->periodBar->showPreset(0);
    // Set before any listing, so in the today mode search() lists today's entries.
    m_ui->periodBar->setPeriod(DayPeriod(today, today));
    // Any mode other than Reminder, Today included, starts with a search of the period bar.
    if (mode() != Reminder) {
        search();
    } else if (m_alarmEntries) {
        showList(ScheduleList::Entries(*m_alarmEntries));
    } else {
        const QDateTime now = context().clock().now();
        // Milliseconds are dropped so both bounds are the same whole second; for example
        // 10:15:30.742 becomes 10:15:30.000.
        const QDateTime second = now.addMSecs(-now.time().msec());
        showList(ScheduleList::Between(second, second));
    }
}

void Tt_rc::search()
{
    const Period p = m_ui->periodBar->period();
    showList(ScheduleList::Between(p.start, p.end));
}

void Tt_rc::showList(const SqlStatement &statement, qint64 selectId)
{
    // Stored even if the query then fails, so a later refresh re-runs the same statement.
    m_statement = statement;
    DataGrid *grid = m_ui->grid;
    if (!guarded([&] {
            grid->setQuery(context().db(), statement);
        }))
        return;
    // Needed after every query because word wrap is on and row heights follow the text.
    grid->view()->resizeRowsToContents();
    if (selectId == 0)
        return;
    // If selectId is not among the rows, for example because it falls outside the listed period,
    // the current row is left unchanged.
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (grid->value(row, u"ID"_s).toLongLong() == selectId) {
            grid->setCurrentRow(row);
            break;
        }
    }
}

void Tt_rc::addEntry()
{
    // A null editor or a cancelled one leaves the list as it is and emits nothing.
    std::unique_ptr<QDialog> editor =
        context().windows().create(u"Tt_rc_wh"_s, context(), Tt_rc_wh::Add, this);
    if (!editor || editor->exec() != QDialog::Accepted)
        return;
    // Null if the created window is not a Tt_rc_wh; the list then reloads with no row chosen.
    const auto *saved = qobject_cast<const Tt_rc_wh *>(editor.get());
    // The whole schedule, so the new entry is listed whatever day it is for.
    showList(ScheduleList::All(), saved ? saved->entryId() : 0);
    emit context().events().scheduleChanged();
}

void Tt_rc::editEntry()
{
    const qint64 id = currentEntryId();
    if (id == 0)
        return;
    // The id travels in the WindowOpening; the editor reads it back as its record id in
    // firstShown.
    std::unique_ptr<QDialog> editor = context().windows().create(
        u"Tt_rc_wh"_s, context(), WindowOpening(Tt_rc_wh::Change).withId(id), this);
    if (!editor || editor->exec() != QDialog::Accepted)
        return;
    // Re-runs the current statement, not the whole schedule. An entry moved out of the listed
    // period then drops from the grid and no row is selected.
    showList(m_statement, id);
    emit context().events().scheduleChanged();
}

void Tt_rc::deleteEntry()
{
    const qint64 id = currentEntryId();
    if (id == 0)
        return;
    AppContext &ctx = context();
    if (ctx.prompt().question(this, kSmallTip, u"确定删除日程吗？"_s) != Prompt::Answer::Yes)
        return;
    try {
        DeleteScheduleEntry(ctx.db(), id);
    } catch (const DbError &e) {
        ReportFailure(ctx, this, e, u"操作失败"_s);
        return;
    }
    // Taken before the reload, so the selection stays at the same position. For example, deleting
    // row 4 of 5 leaves 4 rows and selects min(4, 3) = 3.
    const int row = m_ui->grid->currentRow();
    showList(m_statement);
    if (m_ui->grid->rowCount() > 0)
        m_ui->grid->setCurrentRow(qMin(row, m_ui->grid->rowCount() - 1));
    emit ctx.events().scheduleChanged();
}

} // namespace mv
