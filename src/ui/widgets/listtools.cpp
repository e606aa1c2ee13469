/*
 * Wires a list window's export, print-menu, calculator and help buttons to shared actions over a
 * list of reports. Each ListReport fetches its rows on demand and may also supply a row count and
 * an export writer; GridReport builds one over a DataGrid. buildMenu creates one design entry and
 * one print entry per report and is rerun whenever a report is added. Export always uses the first
 * report. Printing first checks the row count against kMaxPrintLines and offers export instead.
 * Rows are fetched under RunGuarded, so a failed fetch ends the action.
 */
#include "ui/widgets/listtools.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QMenu>

#include "core/reports/columns.h"
#include "core/reports/export.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/context/launcher.h"
#include "ui/context/prompt.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/reportactions.h"

using namespace Qt::StringLiterals;

namespace mv {

// The grid is reached through a function called at each use, so rows, count and export all work on
// whichever grid it returns at that moment.
ListReport GridReport(const QString &name, std::function<DataGrid *()> grid, const QString &caption)
{
    ListReport report{name,
                      [name, grid] {
                          return grid()->tableData(name);
                      },
                      caption};
    report.count = [grid] {
        return grid()->rowCount();
    };
    // Each call builds an ExportWriter whose callback exports the grid's rows under the report
    // name to the chosen path and format.
    report.writer = [name, grid] {
        return ExportWriter{name, [name, grid](const QString &path, ExportFormat format) {
                                return grid()->exportRows(name, {}, path, format);
                            }};
    };
    return report;
}

// Wraps a fixed grid pointer in a function that always returns it.
ListReport GridReport(const QString &name, DataGrid *grid, const QString &caption)
{
    return GridReport(
        name,
        [grid] {
            return grid;
        },
        caption);
}

namespace {

QString DesignCaption(const QString &name)
{
    return u'<' + name + u">设计"_s;
}

QString PrintCaption(const QString &name)
{
    return u'<' + name + u">打印"_s;
}

} // namespace

ListTools::ListTools(AppContext &ctx,
                     QWidget *window,
                     const Buttons &buttons,
                     QList<ListReport> reports,
                     Options options)
    : QObject(window)
    , m_ctx(ctx)
    , m_window(window)
    , m_reports(std::move(reports))
    , m_options(std::move(options))
{
    m_menu = new QMenu(window);
    m_menu->setObjectName(u"pm1"_s);
    buildMenu();

    if (buttons.exportButton)
        connect(buttons.exportButton, &QAbstractButton::clicked, this, &ListTools::exportRows);
    if (buttons.printButton)
        connect(buttons.printButton, &QAbstractButton::clicked, this, [this] {
            m_menu->popup(QCursor::pos());
        });
    if (buttons.calcButton)
        connect(buttons.calcButton, &QAbstractButton::clicked, this, &ListTools::calculator);
    if (buttons.helpButton)
        connect(buttons.helpButton, &QAbstractButton::clicked, this, &ListTools::help);
}

void ListTools::buildMenu()
{
    m_menu->clear();
    m_design.clear();
    m_print.clear();
    // Each action captures its report's index, so the menu must be rebuilt whenever the report
    // list changes.
    for (int i = 0; i < m_reports.size(); ++i) {
        QAction *a = m_menu->addAction(DesignCaption(m_reports.at(i).menuName()));
        connect(a, &QAction::triggered, this, [this, i] {
            design(i);
        });
        m_design << a;
    }
    // The separator between the design and print groups is added only when the options ask for it.
    if (m_options.separator)
        m_menu->addSeparator()->setObjectName(u"N2"_s);
    for (int i = 0; i < m_reports.size(); ++i) {
        QAction *a = m_menu->addAction(PrintCaption(m_reports.at(i).menuName()));
        connect(a, &QAction::triggered, this, [this, i] {
            print(i);
        });
        m_print << a;
    }
    // The first report's entries keep the names the single-report windows always gave them.
    if (!m_reports.isEmpty()) {
        m_design.first()->setObjectName(u"N1"_s);
        m_print.first()->setObjectName(u"N3"_s);
    }
}

void ListTools::addReport(ListReport report)
{
    m_reports << std::move(report);
    buildMenu();
}

void ListTools::setPeriod(std::function<Period()> period)
{
    m_period = std::move(period);
}

Period ListTools::period() const
{
    // Without a period function, a default-constructed Period is used.
    return m_period ? m_period() : Period{};
}

void ListTools::exportRows()
{
    // With no reports there is nothing to export; otherwise the first report's writer is
    // preferred, and its fetched rows are used when it has no writer.
    if (m_reports.isEmpty())
        return;
    const ListReport &r = m_reports.first();
    if (r.writer)
        ExportGrid(m_ctx, m_window, r.writer());
    else
        ExportGrid(m_ctx, m_window, r.rows());
}

void ListTools::design(int report)
{
    const ListReport &r = m_reports.at(report);
    TableData rows;
    // When RunGuarded reports failure, the designer is not opened.
    if (!RunGuarded(m_ctx, m_window, [&] {
            rows = r.rows();
        }))
        return;
    DesignReport(m_ctx, m_window, r.name, rows, period());
}

void ListTools::print(int report)
{
    const ListReport &r = m_reports.at(report);
    // A report without a count function counts as 0 lines, so it is never refused here.
    const int lines = r.count ? r.count() : 0;
    // Exactly kMaxPrintLines lines still print; one more leads to the question instead.
    if (lines > kMaxPrintLines) {
        const auto answer = m_ctx.prompt().question(
            m_window,
            kHintCaption,
            u"共有%1行，超过了打印的上限（%2行），无法打印预览。\n"
            "请缩小查询范围后再打印，或者把这些行导出为文件（Excel、文本等）。\n\n"
            "现在导出吗？"_s.arg(lines)
                .arg(kMaxPrintLines));
        // exportRows always works on the first report, whichever report was chosen for printing.
        if (answer == Prompt::Answer::Yes)
            exportRows();
        // Whatever the answer, nothing is printed in this case.
        return;
    }
    TableData rows;
    if (!RunGuarded(m_ctx, m_window, [&] {
            rows = r.rows();
        }))
        return;
    PrintReport(m_ctx, m_window, r.name, rows, period());
}

void ListTools::calculator()
{
    StartCalculator(m_ctx.launcher(), m_ctx.prompt(), m_window);
}

void ListTools::help()
{
    OpenHelpPage(m_ctx.launcher(), m_ctx.prompt(), m_window, m_options.helpPage);
}

} // namespace mv
