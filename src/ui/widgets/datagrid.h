#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "core/data/dbworker.h"
#include "core/reports/columns.h"
#include "core/reports/export.h"
#include "core/reports/gridquery.h"
#include "core/reports/rowstore.h"

class QTableView;

namespace mv {

class AppContext;
class Db;
class Query;
class GridFooter;
struct GridCursor;

// The rows of a DataGrid: a read-only table over one statement, fetched lazily in batches from
// a single forward-only cursor, with the row count and the column sums taken from one aggregate
// statement over the same query. With a group column, each group is shown as a header line, its
// rows and a footer line with the group's count and sums.
//
// The statements run in a worker thread on a read-only connection of its own to the data file
// (unless the caller's connection is inside a transaction, whose changes only it can see), so
// that a long search or sort can be waited for with the window alive and be cancelled (see
// setWaiter). The rows read are kept in bounded memory (RowStore).
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    void setColumns(const QList<ColumnSpec> &columns);
    const QList<ColumnSpec> &columns() const
    {
        return m_columns;
    }
    void setExtraFields(const QStringList &fields);
    void setCountColumn(const QString &field);
    void setGroupColumn(const QString &field);
    const QString &groupField() const
    {
        return m_groupField;
    }
    // For summaries, whose rows are few (days, cashiers, items): every row is read when the
    // statement runs and the footer is summed from them, so the grouping runs once instead of
    // once more for the footer. Ungrouped grids only.
    void setTotalsFromRows(bool on)
    {
        m_totalsFromRows = on;
    }

    // Runs the statement (with the current sort); throws DbError and leaves the model empty.
    // `totals`, when given, yields the same lines as the statement with at least the summed
    // fields (and the group field): a statement on the base table that skips the joins only the
    // shown rows need. Returns false when the wait was cancelled: the model then shows what it
    // showed before, statement and sort included.
    bool setQuery(Db &db,
                  const SqlStatement &statement,
                  const std::optional<SqlStatement> &totals = std::nullopt);
    bool refresh();
    void clear();
    // Sorts through SQL by one of the columns; -1 restores the statement's own order. The count
    // and the sums stay: they do not depend on the order. When the sorted statement fails (or
    // the wait is cancelled) the rows and their order stay as they were; a failure is reported
    // by sortFailed, and sortReverted gives the order still shown.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // How a statement of the worker is waited for: returns when the ticket is done, having
    // cancelled it or not (Ticket::cancel). The default blocks. A window shows progress here.
    using Waiter = std::function<void(const DbWorker::Ticket &ticket)>;
    void setWaiter(Waiter waiter);
    // Whether statements run in the worker thread (on by default).
    void setBackground(bool on);
    int sortColumn() const
    {
        return m_sortColumn;
    }
    Qt::SortOrder sortOrder() const
    {
        return m_sortOrder;
    }

    // All rows of the result, fetched or not.
    int totalRows() const
    {
        return m_total;
    }
    // Rows fetched so far.
    int fetchedRows() const
    {
        return m_rows.size();
    }
    // Rows held in memory now (bounded whatever the number fetched).
    int rowsInMemory() const
    {
        return m_rows.rowsInMemory();
    }
    // A value of data row `row` (fetching up to it); invalid outside the result.
    QVariant value(int row, const QString &field);
    // The footer text of a column: "记录:N" in the count column, the sum in summed columns.
    QString footerText(int column) const;
    // Every row in the shown order, read afresh from the data file.
    TableData tableData(const QString &title) const;
    // The same rows handed over one by one from a cursor of their own (export in bounded
    // memory); the count and the group figures are those already shown.
    TableStream tableStream(const QString &title) const;

    // How an export is waited for.
    struct ExportWait
    {
        // When it runs in the worker thread: returns when the ticket is done, having cancelled
        // it or not; `written` tells the rows written so far (read from the waiting thread).
        std::function<void(const DbWorker::Ticket &ticket,
                           const std::function<qsizetype()> &written)>
            background;
        // When it runs here: called every few thousand rows; false cancels.
        std::function<bool(qsizetype written)> here;
    };
    // Writes the rows of tableStream(title), with `picture`, into `path` as `format`. When the
    // grid reads in its worker thread, the rows are read there on a cursor of their own and
    // the file is written there too, the caller waiting meanwhile; inside a transaction all of
    // it runs here, on the caller's connection. Returns false when cancelled: the file under
    // `path` is then left as it was. Throws UserError (writing) and DbError (reading).
    bool exportRows(const QString &title,
                    const QByteArray &picture,
                    const QString &path,
                    ExportFormat format,
                    const ExportWait &wait);

    // Display lines and data rows differ when grouped.
    int dataRow(int line) const;
    int lineOf(int dataRow) const;
    bool isGroupLine(int line) const;
    bool isGroupHeader(int line) const;
    void fetchUpTo(int dataRow);
    int countColumn() const
    {
        return m_countColumn;
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // Count and sums changed (after every run of the statement).
    void totalsChanged();
    // A sort could not be done (the cause is in the log).
    void sortFailed();
    // The sort asked for was not done (failed or cancelled): this order is still shown.
    void sortReverted(int column, Qt::SortOrder order);
    // Reading further rows failed: the rows shown are all there will be (the cause is in the
    // log).
    void fetchFailed();

private:
    struct Line
    {
        enum Kind { Data, GroupHeader, GroupFooter } kind;
        int index; // data row, or group number
    };
    using Totals = GridTotals;

    struct Opened;
    bool run(const SqlStatement &statement, const std::optional<SqlStatement> &totals);
    // Runs `job` where the statements run (worker or caller's connection), waiting as set;
    // false when cancelled. Throws what the job throws.
    bool work(const std::function<void(Db &)> &job, bool waitable);
    bool useWorker();
    void releaseCursor();
    void appendRows(QList<RowBlock> blocks, bool finished, bool notify);
    // Reads `count` more rows from the cursor.
    void fetchRows(int count);
    QVariant cellAt(int row, int kept) const;
    void resetResult();
    void resetRows();
    SqlStatement orderedStatement() const;
    int keptIndex(const QString &field) const;
    QString totalsText(int column, const Totals &totals) const;
    void rebuildKept();
    TableStream streamShape(const QString &title) const;

    QList<ColumnSpec> m_columns;
    QStringList m_extraFields;
    QString m_countField;
    QString m_groupField;
    QStringList m_kept; // fields stored per row: the columns, then the extra fields
    int m_countColumn = 0;
    int m_groupKept = -1;
    GridQuery m_query; // count, sums and order, built in core

    Db *m_db = nullptr;
    SqlStatement m_statement;
    std::optional<SqlStatement> m_totalsStatement;
    QStringList m_selected; // the kept fields the statement has, as it spells them
    bool m_hasStatement = false;
    bool m_totalsFromRows = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    std::unique_ptr<DbWorker> m_worker;
    bool m_background = true;
    bool m_onWorker = false;    // where the cursor lives
    bool m_ranOnWorker = false; // where the last work() ran
    bool m_busy = false;        // waiting for a long statement
    Waiter m_waiter;
    std::shared_ptr<GridCursor> m_cursor;
    RowStore m_rows;
    int m_nextBatch = RowStore::kPageRows; // rows the view's next fetchMore reads
    QList<Line> m_lines;                   // only when grouped
    QList<int> m_lineOfRow;                // only when grouped: the line of each data row
    QList<QVariant> m_groupValues;
    QHash<QString, Totals> m_groupTotals;
    int m_total = 0;
    Totals m_totals;
};

// A read-only grid over a query of the data file: the row-number column "序号", click-to-sort
// headers (sorted in SQL, ascending then descending), a footer row with the count and sums, and
// optional grouping. Rows are addressed by their position in the shown order (group lines are not
// rows).
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setColumns(const QList<ColumnSpec> &columns);
    const QList<ColumnSpec> &columns() const;
    // Fields kept for value() besides the shown columns, e.g. the keys a drill-down reads. Only
    // kept fields are held in memory, so a wide view costs nothing for columns nobody reads.
    void setExtraFields(const QStringList &fields);
    // The column whose footer cell shows "记录:N"; the first column when not set.
    void setCountColumn(const QString &field);
    // Groups the rows by a shown column (empty: no grouping); every group is expanded.
    void setGroupColumn(const QString &field);
    // See GridModel::setTotalsFromRows.
    void setTotalsFromRows(bool on)
    {
        m_model->setTotalsFromRows(on);
    }

    // Runs the statement; the sort chosen on the headers is kept. Throws DbError (the grid is
    // then empty). See GridModel::setQuery for `totals`. A statement still running after a
    // moment shows a progress window with "取消"; cancelling keeps the previous rows and returns
    // false.
    bool setQuery(Db &db,
                  const SqlStatement &statement,
                  const std::optional<SqlStatement> &totals = std::nullopt);
    bool refresh();
    void clear();
    // The same as clicking the header of `field`; an empty field restores the query's order.
    void sortBy(const QString &field, Qt::SortOrder order);

    // All rows of the result, also those not fetched yet.
    int rowCount() const;
    QVariant value(int row, const QString &field) const;
    // The row of the current cell: the first row after every run, -1 when there is none.
    int currentRow() const;
    void setCurrentRow(int row);
    QVariant currentValue(const QString &field) const;
    // Every row in the shown order with captions and formats as shown (export and print).
    TableData tableData(const QString &title) const;
    TableStream tableStream(const QString &title) const;
    // "导出" of every row as shown into `path`, read and written off the window's thread when
    // the grid reads in its worker (see GridModel::exportRows), with the progress window and
    // "取消" of a long statement. Returns false when cancelled (the file is left as it was).
    // Throws UserError (writing) and DbError (reading).
    bool exportRows(const QString &title,
                    const QByteArray &picture,
                    const QString &path,
                    ExportFormat format);
    QString footerText(const QString &field) const;

    QTableView *view() const
    {
        return m_view;
    }
    GridModel *model() const
    {
        return m_model;
    }

    // Whether Enter on a row activates it like a double click (the default). Without, Enter is
    // taken by the grid and the focus stays on it.
    void setEnterActivates(bool activates)
    {
        m_enterActivates = activates;
    }

signals:
    // Double click or Enter on a row.
    void rowActivated(int row);
    // A header click could not sort; the rows stay in their order (the cause is in the log).
    void sortFailed();
    // The rows stopped before the end of the result (see GridModel::fetchFailed).
    void fetchFailed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyWidths();
    void waitWithProgress(const DbWorker::Ticket &ticket);
    GridModel *m_model;
    QTableView *m_view;
    GridFooter *m_footer;
    bool m_enterActivates = true;
};

// Tells the operator, in plain words over `owner`, when the grid's sort or a later fetch of its
// rows fails (the technical text goes to the log): every window with a grid connects it once.
void ReportGridFailures(AppContext &ctx, QWidget *owner, DataGrid *grid);

} // namespace mv
