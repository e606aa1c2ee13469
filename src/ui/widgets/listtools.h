#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QString>

#include "core/reports/periods.h"
#include "ui/widgets/reportactions.h"

class QAbstractButton;
class QAction;
class QMenu;
class QWidget;

namespace mv {

class AppContext;
struct TableData;

// One report of a list window: the template it prints with and the rows it prints.
struct ListReport
{
    QString name; // the template
    std::function<TableData()> rows;
    // The print menu shows "<caption>设计" and "<caption>打印"; the name when empty.
    QString caption = {};
    // How many lines rows() would give, asked before reading them (none: not asked).
    std::function<int()> count = {};
    // A writer of its own for "导出" (none: rows() is exported).
    std::function<ExportWriter()> writer = {};

    QString menuName() const
    {
        return caption.isEmpty() ? name : caption;
    }
};

class DataGrid;

// The report of a grid's rows as shown (`grid` gives the grid when asked; it may be made after
// the tools): printed and designed from them, counted before printing, and exported by the grid
// itself, read and written off the window's thread with the progress window and "取消".
ListReport
GridReport(const QString &name, std::function<DataGrid *()> grid, const QString &caption = {});
ListReport GridReport(const QString &name, DataGrid *grid, const QString &caption = {});

// The most lines a report is laid out for printing: beyond that, preview and layout take minutes
// and gigabytes, and exporting to a file serves better.
inline constexpr int kMaxPrintLines = 5000;

// The tool commands every list window has, wired in one place: "导出" saves the first report's
// rows, "打印" pops up the print menu (pm1: each report's "设计", a separator, each report's
// "打印"), "计算" starts the calculator and "帮助" opens the window's help page. A window with a
// period hands it to its reports as a value (setPeriod).
class ListTools : public QObject
{
    Q_OBJECT
public:
    // The four tool buttons, from MakeToolRow or from the window's form.
    struct Buttons
    {
        QAbstractButton *exportButton = nullptr;
        QAbstractButton *printButton = nullptr;
        QAbstractButton *calcButton = nullptr;
        QAbstractButton *helpButton = nullptr;
    };
    struct Options
    {
        QString helpPage;      // help/<page>.html
        bool separator = true; // between the "设计" and the "打印" entries of the menu
    };

    ListTools(AppContext &ctx,
              QWidget *window,
              const Buttons &buttons,
              QList<ListReport> reports,
              Options options);

    // One more report in the print menu (its "设计" after the others', its "打印" last);
    // "导出" stays with the first report.
    void addReport(ListReport report);

    // The period shown on the reports (none by default).
    void setPeriod(std::function<Period()> period);

    QMenu *printMenu() const
    {
        return m_menu;
    }
    QAction *designAction(int report) const
    {
        return m_design.value(report);
    }
    QAction *printAction(int report) const
    {
        return m_print.value(report);
    }

    void exportRows();
    void design(int report);
    void print(int report);
    void calculator();
    void help();

private:
    Period period() const;
    void buildMenu();

    AppContext &m_ctx;
    QWidget *m_window;
    QList<ListReport> m_reports;
    Options m_options;
    std::function<Period()> m_period;
    QMenu *m_menu = nullptr;
    QList<QAction *> m_design;
    QList<QAction *> m_print;
};

} // namespace mv
