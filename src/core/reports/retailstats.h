#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "core/admin/rights.h"
#include "core/reports/columns.h"
#include "core/reports/periods.h"
#include "core/reports/saledetail.h"

namespace mv {

// The summaries of the retail business of a period: the retail sales and returns that the point
// of sale posts ('零售出库', '零售退回'), net of returns. Each report is a definition - title,
// columns, statement, footer, chart and the retail line detail it drills down into - so that one
// window serves all of them.
namespace RetailStats {

enum class Report {
    Ranking,        // "零售出库排行": by charge item
    Cashiers,       // "收银员汇总": the lines by cashier
    Salespeople,    // "促销员汇总": the lines by sales guide
    Days,           // "零售日汇总": the lines by business day
    DailyTakings,   // "收银日汇总": the bills by business day
    CashierTakings, // "收银员收银汇总": the bills by cashier
    Staff,          // "员工业绩": each stylist's bookings, occupancy and served lines
};

// What the chart beside the grid shows.
enum class Chart {
    None,
    PerDay,   // one bar per day of the rows (per month over longer periods)
    TopItems, // the items with the largest amounts
};

struct Definition
{
    Report report;
    QString window; // the registered window name, e.g. "Tt_sale_ls_hz"
    QString title;  // the window title, also the report template's name
    QList<ColumnSpec> columns;
    QString countColumn; // the footer's "记录:N"
    int openingDays = 1; // the period at opening: the last N days up to today
    // How a double click opens the retail line detail, and the row field it hands over.
    SaleLineDetail::Opening drillTo = SaleLineDetail::Opening::MainWindow;
    QString drillField;
    RefusalWording drillWording = RefusalWording::Administrator;
    QString gridHint;               // the grid's tool tip; none when empty
    bool focusSearchButton = false; // "查询" gets the focus at opening
    QString helpBox;                // shown in the main window while open; none when empty
    Chart chart = Chart::None;
    QString chartLabel; // the row field a bar is named by
    QString chartValue; // the row field a bar measures
    QString chartTitle;
};

// Every report, in menu order.
const QList<Definition> &All();
const Definition &Of(Report report);
// The report shown by a registered window; nullptr for any other name.
const Definition *ForWindow(const QString &window);

// The report's rows over the period. Groups whose amount sums to zero are left out of the line
// summaries (their margin rate would divide by zero); the takings keep every day and cashier.
SqlStatement Statement(Report report, const Period &period);

// The bars of a chart, computed from the rows as the grid shows them (values in the order of
// the report's columns).
struct ChartBar
{
    QString label;
    double value = 0;
};
struct ChartData
{
    QString title;
    QString axisTitle;                           // "日期", "月份" or "商品"
    QString valueTitle = QStringLiteral("金额"); // the value axis: what the bars count
    QList<ChartBar> bars;
};
inline constexpr int kTopItems = 10;
inline constexpr int kMostDays = 62; // longer periods are drawn by month
ChartData ChartOf(const Definition &definition, const QList<QVariantList> &rows);

} // namespace RetailStats

} // namespace mv
