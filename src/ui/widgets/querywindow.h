#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/reports/columns.h"
#include "core/reports/periods.h"
#include "ui/context/f_base_1.h"
#include "ui/widgets/searchstrip.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace mv {

class CategoryTree;
class DataGrid;
class ListTools;
class PeriodBar;

// What a search asks the window's SQL builder for.
struct QuerySearch
{
    Period period;              // the pickers (normally 00:00:00 to 23:59:59)
    int mode = -1;              // index into the search modes; -1 without a search strip
    QString text;               // trimmed; a whole number in an integer mode (or empty)
    bool exact = false;         // "精确查询"
    QStringList categories;     // the clicked category and everything below it; empty: all
    QStringList typeConditions; // the conditions of the ticked business-type boxes, in box order
    bool opening = false;       // the first query when the window opens (no search condition)
};

// A business-type check box: ticking it adds `condition` (SQL written by the program).
struct TypeBox
{
    QString objectName; // "cxchckbx4"
    QString caption;    // "零售出库"
    QString condition;
};

// The window a double click on a row opens, after checking the operator's right. The opening
// is built from the row: its kind, the row's `idField` as the id and `valueField` as the value
// (each when named), and this window's period.
struct DrillDown
{
    QString window;        // registered name, e.g. "Tt_sale_ls_detail"
    WindowOpening opening; // its opening kind
    QString idField;
    QString valueField;
    QString right;   // the right that guards it
    QString refusal; // the message without it (RefusalText)
};

// A member of the query-window family, described as data.
struct QueryWindowSpec
{
    QString title; // cxlbl5; also the report name
    QList<ColumnSpec> columns;
    QString countColumn;   // footer "记录:N" column; the first column when empty
    QString groupColumn;   // group rows by this column; none when empty
    QStringList keyFields; // fields besides the columns that currentValue() reads
    bool periodBar = true;
    int openingDays = 1;            // the period at opening: the last N days up to today
    QList<SearchMode> searchModes;  // none: no search strip
    QString modeKey;                // [CHAXUN] key of the remembered mode
    bool rememberFirstMode = false; // write the first mode at opening when none is remembered
    QString categoryTable;          // the tree table (e.g. "t_goods_class"); none when empty
    QString categoryColumn;         // its name column (e.g. "class")
    QString typesLabel;             // "业务类型:"
    QList<TypeBox> typeBoxes;
    QString templateName;  // the report template; the title when empty
    QString reportCaption; // the print menu's "<caption>设计"/"<caption>打印"; the template's
                           // name when empty
    QString waitText;      // wait window while searching: "正在%1查询,请稍候...", %1
                           // "模糊"/"精确"; none when empty
    std::optional<DrillDown> drillDown;
    QSize gridSize{900, 440};
};

// The frame of the query windows: title and tool buttons ("导出" btn14, "打印" btn13 with the
// menu pm1, "计算" btn12, "帮助" btn10: ListTools), the period bar, the search strip with "查询"
// (btn8), optional business-type boxes and category tree (tv1), the grid (cxgrd1) and "退出"
// (btnExit).
//
// Opening (first show): the remembered search mode is selected, the tree is loaded, the preset
// list shows "指定时间段", the search box gets the focus, then openingSearch() runs.
//
// Drill-down contract: the row that was double-clicked is made current and the target gets a
// WindowOpening built from it (openingOf): the row's id and value fields and this window's
// period. The target reads them in its own opening (`opening()`), never this window. Fields
// handed over this way that are not grid columns must be listed in keyFields.
class QueryWindow : public Tt_base_1
{
    Q_OBJECT
public:
    QueryWindow(AppContext &ctx, QueryWindowSpec spec, int mode, QWidget *parent = nullptr);
    ~QueryWindow() override;

    const QueryWindowSpec &spec() const
    {
        return m_spec;
    }
    QString title() const
    {
        return m_spec.title;
    }
    QString templateName() const;
    DataGrid *grid() const
    {
        return m_grid;
    }
    PeriodBar *periodBar() const
    {
        return m_periodBar;
    }
    SearchStrip *searchStrip() const
    {
        return m_strip;
    }
    CategoryTree *categoryTree() const
    {
        return m_tree;
    }
    // Export, the print menu (pm1), calculator and help; the report is templateName().
    ListTools *tools() const
    {
        return m_tools;
    }

    // The pickers (an empty period when the window has no period bar).
    Period period() const;
    void setPeriod(const Period &period);
    // A value of the current grid row (the row a drill-down was started from).
    QVariant currentValue(const QString &field) const;
    // An opening of `kind` for the current row: `idField` and `valueField` of the row (each
    // when named) and this window's period (when it has a period bar).
    WindowOpening openingOf(const WindowOpening &kind,
                            const QString &idField = {},
                            const QString &valueField = {}) const;
    // The grid's rows as shown, for export and print.
    TableData tableData() const;

    // "查询": the search of the strip over the period.
    void search();
    // A category click: the search restricted to these categories (empty: unrestricted).
    void searchCategories(const QStringList &categories);
    // Shows a statement in the grid, its footer from `totals` when given; a database error is
    // reported and leaves the grid empty. Returns whether it ran (false also when the operator
    // cancelled a long one: the grid then shows what it showed before).
    bool showStatement(const SqlStatement &statement,
                       const std::optional<SqlStatement> &totals = std::nullopt);

protected:
    void firstShown() override;

    // The statement of a search: every member builds it here, by a call of core.
    virtual SqlStatement buildSql(const QuerySearch &search) = 0;
    // Optional: the same lines for the footer's count and sums, straight from the base table
    // (see GridModel::setQuery); none by default.
    virtual std::optional<SqlStatement> buildTotalsSql(const QuerySearch &search);
    // The first query at opening. The default sets the period to the last openingDays days and
    // runs the builder with `opening` set. Members opened by drill-down override it to read
    // what their opening() carries.
    virtual void openingSearch();
    // Extension points for the members of the family:
    // a tool button right of the last one in the top row;
    QToolButton *
    addToolButton(const QString &objectName, const QString &text, const QString &toolTip = {});
    // a push button of the bottom row, left of "退出" (btnExit);
    QPushButton *addListButton(const QString &objectName, const QString &text);
    void setExitText(const QString &text);
    // a panel right of the grid;
    void setSidePanel(QWidget *panel);
    // a tree panel left of the grid, for a member that keeps its own (with its editing);
    void setTreePanel(QWidget *panel);
    // a panel under the grid (e.g. the records belonging to the current row).
    void setBottomPanel(QWidget *panel);
    // Double click or Enter on a row: the drill-down of the spec, when it has one.
    virtual void rowActivated(int row);
    // A picture printed and exported with the rows (PNG), e.g. a chart; none by default.
    virtual QByteArray reportPicture() const
    {
        return {};
    }

    // The search as the controls stand (period, mode, text, fuzzy/exact, ticked boxes).
    QuerySearch currentSearch() const;

private:
    void buildLayout();
    void restoreMode();
    void loadCategories();
    void runSearch(QuerySearch search);

    QueryWindowSpec m_spec;
    QLabel *m_title = nullptr;
    PeriodBar *m_periodBar = nullptr;
    SearchStrip *m_strip = nullptr;
    QPushButton *m_searchButton = nullptr;
    QList<QCheckBox *> m_typeBoxes;
    CategoryTree *m_tree = nullptr;
    DataGrid *m_grid = nullptr;
    ListTools *m_tools = nullptr;
    QHBoxLayout *m_toolRow = nullptr;
    QWidget *m_lastTool = nullptr;
    QHBoxLayout *m_body = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QPushButton *m_exit = nullptr;
};

} // namespace mv
