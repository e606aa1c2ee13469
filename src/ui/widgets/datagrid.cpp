#include "ui/widgets/datagrid.h"

#include <algorithm>
#include <atomic>

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>

#include "core/data/db.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/widgets/progresswait.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

Q_LOGGING_CATEGORY(lcGrid, "morvique.grid")

// Rows read from the cursor by the first fetch: a screenful or two, so the first page shows at
// once. Fetches that follow one another read twice as many each time, up to kMaxBatch: an
// operator who goes on scrolling, or a jump to the end, reads far, and every batch costs a
// hand-over from the worker thread.
constexpr int kFirstBatch = RowStore::kPageRows;
constexpr int kMaxBatch = 16 * RowStore::kPageRows;

void BindAll(Query &q, const SqlStatement &statement)
{
    for (const auto &[name, value] : statement.binds)
        q.bind(name, value);
}

// The indicator column: each row's position from 1, centred, black, inside a one-pixel frame
// in the button highlight and shadow colours.
class RowNumberHeader : public QHeaderView
{
public:
    explicit RowNumberHeader(QWidget *parent)
        : QHeaderView(Qt::Vertical, parent)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        painter->save();
        const QPalette &pal = palette();
        painter->setPen(pal.color(QPalette::Light));
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
        painter->setPen(pal.color(QPalette::Dark));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->setPen(Qt::black);
        painter->drawText(
            rect, Qt::AlignCenter, model()->headerData(logicalIndex, Qt::Vertical).toString());
        painter->restore();
    }
};

} // namespace

// An open result in its shown order, with the kept fields' positions in it. It lives with its
// connection: in the worker thread when the model reads there.
struct GridCursor
{
    std::unique_ptr<Query> query;
    QList<int> indexes; // per kept field, its column in the result (-1 when absent)
    QString error;      // why the last read ended early (empty when it reached the end)

    // Up to `count` rows in one block; `finished` when the end was reached (the query is then
    // closed).
    RowBlock read(int count, bool &finished);
};

// The summary row under the grid, cell for cell under the columns.
class GridFooter : public QWidget
{
public:
    GridFooter(QTableView *view, GridModel *model, QWidget *parent)
        : QWidget(parent)
        , m_view(view)
        , m_model(model)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        return {100, m_view->verticalHeader()->defaultSectionSize() + 4};
    }
    QSize minimumSizeHint() const override
    {
        return sizeHint();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const QHeaderView *hh = m_view->horizontalHeader();
        const QHeaderView *vh = m_view->verticalHeader();
        const int frame = m_view->frameWidth();
        const int left = frame + (vh->isHidden() ? 0 : vh->width());
        p.setPen(palette().color(QPalette::Mid));
        if (!vh->isHidden())
            p.drawRect(QRect(frame, 0, vh->width(), height()).adjusted(0, 0, -1, -1));
        p.setClipRect(left, 0, m_view->viewport()->width(), height());
        const QList<ColumnSpec> &columns = m_model->columns();
        // Frames first, then texts: the count may run on over the empty cells after it.
        QList<std::pair<int, QRect>> cells; // logical column, cell
        for (int visual = 0; visual < hh->count(); ++visual) {
            const int logical = hh->logicalIndex(visual);
            if (hh->isSectionHidden(logical) || logical >= columns.size())
                continue;
            const QRect cell(
                left + hh->sectionViewportPosition(logical), 0, hh->sectionSize(logical), height());
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            cells.append({logical, cell});
        }
        p.setPen(palette().color(QPalette::WindowText));
        for (int i = 0; i < cells.size(); ++i) {
            const auto &[logical, cell] = cells.at(i);
            const QString text = m_model->footerText(logical);
            if (text.isEmpty())
                continue;
            QRect area = cell;
            const bool isCount = logical == m_model->countColumn();
            for (int j = i + 1;
                 isCount && j < cells.size() && m_model->footerText(cells.at(j).first).isEmpty();
                 ++j)
                area = area.united(cells.at(j).second);
            const bool right = IsNumeric(columns.at(logical).format) && !isCount;
            p.drawText(area.adjusted(4, 0, -4, 0),
                       Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft),
                       text);
        }
    }

private:
    QTableView *m_view;
    GridModel *m_model;
};

// --- GridModel -----------------------------------------------------------------------------

GridModel::GridModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

GridModel::~GridModel()
{
    // The open query goes in its own thread, before that thread ends.
    releaseCursor();
    m_worker.reset();
}

void GridModel::rebuildKept()
{
    m_kept.clear();
    for (const ColumnSpec &c : std::as_const(m_columns))
        m_kept << c.field;
    for (const QString &f : std::as_const(m_extraFields))
        if (!m_kept.contains(f, Qt::CaseInsensitive))
            m_kept << f;
    m_groupKept = -1;
    if (!m_groupField.isEmpty()) {
        m_groupKept = int(m_kept.indexOf(m_groupField));
        if (m_groupKept < 0) {
            m_kept << m_groupField;
            m_groupKept = int(m_kept.size()) - 1;
        }
    }
    m_query = GridQuery(m_columns, m_groupField);
    m_countColumn = 0;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field == m_countField)
            m_countColumn = i;
}

void GridModel::setColumns(const QList<ColumnSpec> &columns)
{
    beginResetModel();
    resetResult();
    m_columns = columns;
    m_hasStatement = false;
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    rebuildKept();
    endResetModel();
    emit totalsChanged();
}

void GridModel::setExtraFields(const QStringList &fields)
{
    beginResetModel();
    resetResult();
    m_hasStatement = false;
    m_extraFields = fields;
    rebuildKept();
    endResetModel();
}

void GridModel::setCountColumn(const QString &field)
{
    m_countField = field;
    rebuildKept();
    emit totalsChanged();
}

void GridModel::setGroupColumn(const QString &field)
{
    beginResetModel();
    resetResult();
    m_hasStatement = false;
    m_groupField = field;
    rebuildKept();
    endResetModel();
}

void GridModel::resetRows()
{
    releaseCursor();
    m_rows.clear();
    m_nextBatch = kFirstBatch;
    m_lines.clear();
    m_lineOfRow.clear();
    m_groupValues.clear();
}

void GridModel::resetResult()
{
    resetRows();
    m_selected.clear();
    m_groupTotals.clear();
    m_total = 0;
    m_totals = {};
    m_totals.sums.fill(0.0, m_columns.size());
}

SqlStatement GridModel::orderedStatement() const
{
    return m_query.ordered(
        m_statement, m_sortColumn, m_sortOrder == Qt::AscendingOrder, m_selected);
}

bool GridModel::setQuery(Db &db,
                         const SqlStatement &statement,
                         const std::optional<SqlStatement> &totals)
{
    m_db = &db;
    return run(statement, totals);
}

bool GridModel::refresh()
{
    return !m_hasStatement || run(m_statement, m_totalsStatement);
}

void GridModel::clear()
{
    beginResetModel();
    resetResult();
    m_hasStatement = false;
    endResetModel();
    emit totalsChanged();
}

void GridModel::setWaiter(Waiter waiter)
{
    m_waiter = std::move(waiter);
}

void GridModel::setBackground(bool on)
{
    m_background = on;
}

bool GridModel::useWorker()
{
    // Changes inside an open transaction are seen by that connection alone.
    if (!m_background || !m_db || !m_db->isOpen() || m_db->path().isEmpty()
        || m_db->transactionDepth() > 0)
        return false;
    if (m_worker && m_worker->path() != m_db->path()) {
        releaseCursor();
        m_worker.reset();
    }
    if (!m_worker) {
        try {
            m_worker = std::make_unique<DbWorker>(m_db->path());
        } catch (const DbError &e) {
            qCWarning(lcGrid).noquote()
                << "grid reads on the window's own connection:" << e.message();
            return false;
        }
    }
    return true;
}

namespace {

// Lets a cursor go in the thread of its connection.
void Discard(DbWorker *worker, std::shared_ptr<GridCursor> &cursor, bool onWorker)
{
    if (cursor && onWorker && worker) {
        worker->post([held = std::move(cursor)](Db &) mutable {
            held.reset();
        });
    }
    cursor.reset();
}

// Waits for a job of the grid's worker while `showWait` (when given) shows the progress window.
// The view paints the rows it has meanwhile but fetches none (`busy`): a fetch would queue behind
// the job and freeze the window. The job's failure is thrown again unless "取消" stopped it.
void AwaitJob(const DbWorker::Ticket &ticket, bool &busy, const std::function<void()> &showWait)
{
    if (showWait) {
        busy = true;
        showWait();
        busy = false;
    }
    try {
        ticket.wait();
    } catch (const DbError &) {
        // "取消" while a row was being read stops the statement itself.
        if (!ticket.cancelled())
            throw;
    }
}

} // namespace

void GridModel::releaseCursor()
{
    Discard(m_worker.get(), m_cursor, m_onWorker);
}

bool GridModel::work(const std::function<void(Db &)> &job, bool waitable)
{
    m_ranOnWorker = useWorker();
    if (!m_ranOnWorker) {
        job(*m_db);
        return true;
    }
    const DbWorker::Ticket ticket = m_worker->post(job);
    std::function<void()> showWait;
    if (waitable && m_waiter)
        showWait = [this, &ticket] {
            m_waiter(ticket);
        };
    AwaitJob(ticket, m_busy, showWait);
    return !ticket.cancelled();
}

namespace {

// Opens the shown order of a result with the kept fields' positions.
std::shared_ptr<GridCursor> OpenCursor(Db &db, const SqlStatement &ordered, const QStringList &kept)
{
    auto cursor = std::make_shared<GridCursor>();
    cursor->query = std::make_unique<Query>(db, ordered.sql);
    // A forward-only cursor keeps only the current row; the model holds what it fetched.
    cursor->query->keepAsCursor();
    BindAll(*cursor->query, ordered);
    cursor->query->exec();
    const QSqlRecord record = cursor->query->raw().record();
    for (const QString &field : kept)
        cursor->indexes << record.indexOf(field);
    return cursor;
}

} // namespace

// What a run or a sort yields, made in the worker.
struct GridModel::Opened
{
    QStringList selected;
    Totals totals;
    QHash<QString, Totals> groupTotals;
    std::shared_ptr<GridCursor> cursor;
    QList<RowBlock> rows;
    bool finished = false;
};

bool GridModel::run(const SqlStatement &statement, const std::optional<SqlStatement> &totals)
{
    auto opened = std::make_shared<Opened>();
    QList<bool> summed;
    for (const ColumnSpec &c : std::as_const(m_columns))
        summed << c.summed;
    // Everything the job reads is copied: it runs while the window goes on.
    const auto job = [opened,
                      statement,
                      totalsStatement = totals ? *totals : statement,
                      query = m_query,
                      kept = m_kept,
                      grouped = !m_groupField.isEmpty(),
                      totalsFromRows = m_totalsFromRows,
                      summed,
                      columns = int(m_columns.size()),
                      sortColumn = m_sortColumn,
                      ascending = m_sortOrder == Qt::AscendingOrder](Db &db) {
        // Only the kept fields are read, so the joins nobody shows are left out.
        opened->selected = GridQuery::presentFields(kept, GridQuery::resultFields(db, statement));
        opened->totals.sums.fill(0.0, columns);
        if (totalsFromRows && !grouped) {
            // A summary's rows are few and its grouping is the costly part: read them all once
            // and sum the footer from them.
            opened->cursor = OpenCursor(
                db, query.ordered(statement, sortColumn, ascending, opened->selected), kept);
            while (!opened->finished)
                opened->rows << opened->cursor->read(kMaxBatch, opened->finished);
            // A footer summed from rows that stopped early would be wrong without a word.
            if (!opened->cursor->error.isEmpty())
                throw DbError(opened->cursor->error);
            // The kept fields begin with the columns, in their order.
            for (const RowBlock &block : std::as_const(opened->rows)) {
                for (int r = 0; r < block.rows(); ++r)
                    for (int c = 0; c < columns; ++c)
                        if (summed.at(c))
                            opened->totals.sums[c] += block.value(r, c).toDouble();
                opened->totals.count += block.rows();
            }
            return;
        }
        if (!grouped) {
            opened->totals = query.totals(db, totalsStatement);
        } else {
            // One pass gives the groups' figures; the footer is their sum.
            opened->groupTotals = query.groupTotals(db, totalsStatement);
            for (const Totals &g : std::as_const(opened->groupTotals)) {
                opened->totals.count += g.count;
                for (int i = 0; i < opened->totals.sums.size() && i < g.sums.size(); ++i)
                    opened->totals.sums[i] += g.sums.at(i);
            }
        }
        opened->cursor =
            OpenCursor(db, query.ordered(statement, sortColumn, ascending, opened->selected), kept);
        opened->rows << opened->cursor->read(kFirstBatch, opened->finished);
    };
    bool done = false;
    try {
        done = work(job, true);
    } catch (...) {
        Discard(m_worker.get(), opened->cursor, m_ranOnWorker);
        beginResetModel();
        resetResult();
        m_hasStatement = false;
        endResetModel();
        emit totalsChanged();
        throw;
    }
    if (!done) {
        Discard(m_worker.get(), opened->cursor, m_ranOnWorker);
        return false;
    }
    beginResetModel();
    resetResult();
    m_statement = statement;
    m_totalsStatement = totals;
    m_hasStatement = true;
    m_onWorker = m_ranOnWorker;
    m_selected = opened->selected;
    m_totals = opened->totals;
    m_groupTotals = opened->groupTotals;
    m_total = int(m_totals.count);
    m_cursor = opened->finished ? nullptr : std::move(opened->cursor);
    appendRows(std::move(opened->rows), opened->finished, false);
    endResetModel();
    emit totalsChanged();
    return true;
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    const int previousColumn = m_sortColumn;
    const Qt::SortOrder previousOrder = m_sortOrder;
    m_sortColumn = column >= 0 && column < m_columns.size() ? column : -1;
    m_sortOrder = order;
    if (!m_hasStatement)
        return;
    auto opened = std::make_shared<Opened>();
    const auto job = [opened, ordered = orderedStatement(), kept = m_kept](Db &db) {
        opened->cursor = OpenCursor(db, ordered, kept);
        opened->rows << opened->cursor->read(kFirstBatch, opened->finished);
    };
    bool done = false;
    bool failed = false;
    try {
        done = work(job, true);
    } catch (const DbError &e) {
        // The cause goes to the log here; the window only hears that the sort failed.
        qCWarning(lcGrid).noquote() << "grid sort failed:" << e.message();
        failed = true;
    }
    if (!done) {
        // The rows on show stay, in the order they claim.
        Discard(m_worker.get(), opened->cursor, m_ranOnWorker);
        m_sortColumn = previousColumn;
        m_sortOrder = previousOrder;
        if (failed)
            emit sortFailed();
        emit sortReverted(m_sortColumn, m_sortOrder);
        return;
    }
    beginResetModel();
    resetRows();
    m_onWorker = m_ranOnWorker;
    m_cursor = opened->finished ? nullptr : std::move(opened->cursor);
    appendRows(std::move(opened->rows), opened->finished, false);
    endResetModel();
    emit totalsChanged();
}

RowBlock GridCursor::read(int count, bool &finished)
{
    RowBlock batch;
    finished = false;
    QSqlQuery &raw = query->raw();
    while (batch.rows() < count) {
        if (!raw.next()) {
            finished = true;
            if (raw.lastError().isValid()) {
                error = raw.lastError().text();
                qCWarning(lcGrid).noquote() << "grid fetch failed:" << error;
            }
            // No statement stays open on the file once everything is read.
            query.reset();
            break;
        }
        for (int idx : std::as_const(indexes))
            batch.add(idx >= 0 ? raw.value(idx) : QVariant());
        batch.endRow();
        if (batch.rows() == 1)
            batch.reserve(batch.byteSize() * 5 / 4 * (count - 1));
    }
    return batch;
}

QVariant GridModel::cellAt(int row, int kept) const
{
    try {
        return m_rows.value(row, kept);
    } catch (const Error &e) {
        // The rows' temporary file is gone or unreadable: the line shows empty, logged.
        qCWarning(lcGrid).noquote() << "grid row" << row << "cannot be read:" << e.message();
        return {};
    }
}

bool GridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_cursor != nullptr && !m_busy;
}

void GridModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    fetchRows(m_nextBatch);
    m_nextBatch = qMin(kMaxBatch, m_nextBatch * 2);
}

void GridModel::fetchRows(int count)
{
    if (!m_cursor || m_busy)
        return;
    RowBlock batch;
    bool finished = false;
    bool failed = false;
    const std::shared_ptr<GridCursor> cursor = m_cursor;
    const auto job = [&batch, &finished, cursor, count](Db &) {
        batch = cursor->read(count, finished);
    };
    try {
        // Read where the cursor is, whatever the connection's state now.
        if (m_onWorker)
            m_worker->run(job);
        else
            job(*m_db);
    } catch (const DbError &e) {
        qCWarning(lcGrid).noquote() << "grid fetch failed:" << e.message();
        finished = true;
        failed = true;
    }
    if (!failed && !cursor->error.isEmpty()) {
        qCWarning(lcGrid).noquote() << "grid fetch failed:" << cursor->error;
        failed = true;
    }
    if (finished)
        releaseCursor();
    QList<RowBlock> blocks;
    blocks << std::move(batch);
    appendRows(std::move(blocks), finished, true);
    // Told after the rows are in: the list must not look whole when it is not.
    if (failed)
        emit fetchFailed();
}

void GridModel::appendRows(QList<RowBlock> blocks, bool finished, bool notify)
{
    const bool grouped = m_groupKept >= 0;
    QList<Line> newLines;
    int rows = 0;
    for (const RowBlock &block : std::as_const(blocks))
        rows += block.rows();
    if (grouped) {
        int dataIndex = m_rows.size();
        for (const RowBlock &block : std::as_const(blocks))
            for (int r = 0; r < block.rows(); ++r) {
                const QVariant value = block.value(r, m_groupKept);
                if (m_groupValues.isEmpty()
                    || GridQuery::groupKey(m_groupValues.last()) != GridQuery::groupKey(value)) {
                    if (!m_groupValues.isEmpty())
                        newLines << Line{Line::GroupFooter, int(m_groupValues.size()) - 1};
                    m_groupValues << value;
                    newLines << Line{Line::GroupHeader, int(m_groupValues.size()) - 1};
                }
                newLines << Line{Line::Data, dataIndex++};
            }
        if (finished && !m_groupValues.isEmpty())
            newLines << Line{Line::GroupFooter, int(m_groupValues.size()) - 1};
    }
    const int added = grouped ? int(newLines.size()) : rows;
    if (added == 0)
        return;
    const int first = rowCount();
    if (notify)
        beginInsertRows({}, first, first + added - 1);
    for (RowBlock &block : blocks)
        m_rows.append(std::move(block));
    for (int i = 0; i < newLines.size(); ++i)
        if (newLines.at(i).kind == Line::Data)
            m_lineOfRow << first + i;
    m_lines.append(newLines);
    if (notify)
        endInsertRows();
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_groupKept >= 0 ? int(m_lines.size()) : int(m_rows.size());
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int GridModel::dataRow(int line) const
{
    if (line < 0 || line >= rowCount())
        return -1;
    if (m_groupKept < 0)
        return line;
    const Line &l = m_lines.at(line);
    return l.kind == Line::Data ? l.index : -1;
}

int GridModel::lineOf(int dataRow) const
{
    if (dataRow < 0 || dataRow >= m_rows.size())
        return -1;
    return m_groupKept < 0 ? dataRow : m_lineOfRow.at(dataRow);
}

bool GridModel::isGroupHeader(int line) const
{
    return m_groupKept >= 0 && line >= 0 && line < m_lines.size()
           && m_lines.at(line).kind == Line::GroupHeader;
}

void GridModel::fetchUpTo(int row)
{
    // The rows up to `row` in as few hand-overs as the batch limit allows.
    while (row >= m_rows.size() && canFetchMore({})) {
        const int missing = row + 1 - m_rows.size();
        fetchRows(
            qBound(kFirstBatch,
                   (missing + RowStore::kPageRows - 1) / RowStore::kPageRows * RowStore::kPageRows,
                   kMaxBatch));
    }
}

bool GridModel::isGroupLine(int line) const
{
    return m_groupKept >= 0 && line >= 0 && line < m_lines.size()
           && m_lines.at(line).kind != Line::Data;
}

int GridModel::keptIndex(const QString &field) const
{
    return int(m_kept.indexOf(field));
}

QString GridModel::totalsText(int column, const Totals &totals) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    if (column == m_countColumn)
        return u"记录:"_s + QString::number(totals.count);
    if (m_columns.at(column).summed)
        return FormatSum(totals.sums.value(column), m_columns.at(column).format);
    return {};
}

QString GridModel::footerText(int column) const
{
    return totalsText(column, m_totals);
}

QVariant GridModel::value(int row, const QString &field)
{
    if (row < 0 || row >= m_total)
        return {};
    fetchUpTo(row);
    const int k = keptIndex(field);
    if (k < 0) {
        qCWarning(lcGrid).noquote() << "grid field not kept:" << field;
        return {};
    }
    return row < m_rows.size() ? cellAt(row, k) : QVariant();
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= m_columns.size())
        return {};
    const int column = index.column();
    const ColumnSpec &spec = m_columns.at(column);
    const Line line = m_groupKept >= 0 ? m_lines.at(index.row()) : Line{Line::Data, index.row()};
    switch (role) {
    case Qt::DisplayRole:
        switch (line.kind) {
        case Line::Data:
            return FormatValue(cellAt(line.index, column), spec.format);
        case Line::GroupHeader: {
            if (column != 0)
                return QString();
            const QVariant value = m_groupValues.at(line.index);
            const int groupColumn = int(m_kept.indexOf(m_groupField));
            if (groupColumn >= 0 && groupColumn < m_columns.size()) {
                const ColumnSpec &g = m_columns.at(groupColumn);
                return g.caption + u": "_s + FormatValue(value, g.format);
            }
            return m_groupField + u": "_s + value.toString();
        }
        case Line::GroupFooter:
            return totalsText(
                column, m_groupTotals.value(GridQuery::groupKey(m_groupValues.at(line.index))));
        }
        return {};
    case Qt::TextAlignmentRole:
        if (line.kind == Line::Data ? IsNumeric(spec.format)
                                    : line.kind == Line::GroupFooter && IsNumeric(spec.format)
                                          && column != m_countColumn)
            return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
        return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        if (line.kind != Line::Data) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::BackgroundRole:
        if (line.kind == Line::GroupHeader)
            return QBrush(QColor(0xe4, 0xec, 0xf7));
        if (line.kind == Line::GroupFooter)
            return QBrush(QColor(0xf2, 0xf2, 0xf2));
        return {};
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return m_columns.at(section).caption;
        case Qt::InitialSortOrderRole:
            return static_cast<int>(Qt::AscendingOrder);
        case Qt::TextAlignmentRole:
            return static_cast<int>(Qt::AlignCenter);
        default:
            return {};
        }
    }
    if (role != Qt::DisplayRole || section < 0 || section >= rowCount())
        return {};
    const int row = dataRow(section);
    // Positions, not database values: they follow the sort and restart with every search.
    return row >= 0 ? QString::number(row + 1) : QString();
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isGroupLine(index.row()))
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

TableData GridModel::tableData(const QString &title) const
{
    TableData t;
    t.title = title;
    t.columns = m_columns;
    t.groupColumn = -1;
    for (int i = 0; i < m_columns.size(); ++i)
        if (!m_groupField.isEmpty() && m_columns.at(i).field == m_groupField)
            t.groupColumn = i;
    if (!m_hasStatement || !m_db)
        return t;
    // A cursor of its own: exporting 100,000 rows must not load them into the view as well.
    // Every column of the statement: a report template may read any of them.
    const SqlStatement ordered =
        m_query.ordered(m_statement, m_sortColumn, m_sortOrder == Qt::AscendingOrder);
    Query q(*m_db, ordered.sql);
    q.raw().setForwardOnly(true);
    BindAll(q, ordered);
    q.exec();
    const QSqlRecord record = q.raw().record();
    QList<int> indexes;
    for (const ColumnSpec &c : m_columns)
        indexes << record.indexOf(c.field);
    // A report template may use every other column of the query too, secrets and pictures
    // excepted.
    for (int i = 0; i < record.count(); ++i) {
        const QString field = record.fieldName(i);
        const bool shown =
            std::any_of(m_columns.cbegin(), m_columns.cend(), [&](const ColumnSpec &c) {
                return c.field == field;
            });
        if (shown || HiddenFromReports(field)
            || record.field(i).metaType().id() == QMetaType::QByteArray)
            continue;
        t.moreFields << field;
        indexes << i;
    }
    while (q.next()) {
        QVariantList row;
        row.reserve(indexes.size());
        for (int idx : std::as_const(indexes))
            row << (idx >= 0 ? q.raw().value(idx) : QVariant());
        t.rows << row;
    }
    return t;
}

namespace {

// The rows of `ordered` handed over one by one from a forward cursor on `db`, opened with the
// first row asked for: handing out the reader costs nothing. The cursor lives with the reader,
// in the thread that reads; on a data file it reads straight from SQLite (Query::Reader).
std::function<bool(QVariantList &)>
RowReader(Db &db, const SqlStatement &ordered, const QList<ColumnSpec> &columns)
{
    struct Cursor
    {
        std::unique_ptr<Query> query;
        QList<int> indexes;
    };
    auto cursor = std::make_shared<Cursor>();
    return [cursor, &db, ordered, columns](QVariantList &row) {
        if (!cursor->query) {
            cursor->query = Query::Reader(db, ordered.sql);
            BindAll(*cursor->query, ordered);
            cursor->query->exec();
            for (const ColumnSpec &c : columns)
                cursor->indexes << cursor->query->indexOf(c.field);
        }
        Query &q = *cursor->query;
        if (!q.next())
            return false;
        row.resize(cursor->indexes.size());
        for (int i = 0; i < cursor->indexes.size(); ++i)
            row[i] = cursor->indexes.at(i) >= 0 ? q.valueAt(cursor->indexes.at(i)) : QVariant();
        return true;
    };
}

} // namespace

TableStream GridModel::streamShape(const QString &title) const
{
    TableStream t;
    t.title = title;
    t.columns = m_columns;
    for (int i = 0; i < m_columns.size(); ++i)
        if (!m_groupField.isEmpty() && m_columns.at(i).field == m_groupField)
            t.groupColumn = i;
    t.count = m_total;
    t.groups = m_groupTotals.size();
    t.groupCount = [groups = m_groupTotals](const QVariant &value) {
        return qsizetype(groups.value(GridQuery::groupKey(value)).count);
    };
    t.next = [](QVariantList &) {
        return false;
    };
    return t;
}

TableStream GridModel::tableStream(const QString &title) const
{
    TableStream t = streamShape(title);
    if (m_hasStatement && m_db)
        t.next = RowReader(*m_db, orderedStatement(), m_columns);
    return t;
}

bool GridModel::exportRows(const QString &title,
                           const QByteArray &picture,
                           const QString &path,
                           ExportFormat format,
                           const ExportWait &wait)
{
    TableStream stream = streamShape(title);
    stream.picture = picture;
    if (!m_hasStatement || !m_db || !useWorker()) {
        if (m_hasStatement && m_db)
            stream.next = RowReader(*m_db, orderedStatement(), m_columns);
        stream.progress = wait.here;
        return ExportStream(stream, path, format);
    }
    // The rows are read again on a cursor of the worker's own and the file is written there:
    // the window goes on painting and answers "取消" meanwhile.
    auto written = std::make_shared<std::atomic<qsizetype>>(0);
    auto finished = std::make_shared<bool>(false);
    const DbWorker::Ticket ticket =
        m_worker->postWatched([stream,
                               written,
                               finished,
                               path,
                               format,
                               ordered = orderedStatement(),
                               columns = m_columns](Db &db, const DbWorker::Ticket &self) mutable {
            stream.next = RowReader(db, ordered, columns);
            stream.progress = [written, &self](qsizetype n) {
                written->store(n, std::memory_order_relaxed);
                return !self.cancelled();
            };
            *finished = ExportStream(stream, path, format);
        });
    std::function<void()> showWait;
    if (wait.background)
        showWait = [&wait, &ticket, written] {
            wait.background(ticket, [written] {
                return written->load(std::memory_order_relaxed);
            });
        };
    AwaitJob(ticket, m_busy, showWait);
    return *finished; // false when "取消" stopped the reading or the writing
}

// --- DataGrid ------------------------------------------------------------------------------

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent)
    , m_model(new GridModel(this))
    , m_view(new QTableView(this))
{
    m_view->setObjectName(u"cxgrd1"_s);
    m_view->setModel(m_model);
    auto *rows = new RowNumberHeader(m_view);
    m_view->setVerticalHeader(rows);
    rows->setFixedWidth(40);
    rows->setDefaultSectionSize(fontMetrics().height() + 8);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->setAlternatingRowColors(true);
    QHeaderView *header = m_view->horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    m_view->installEventFilter(this);
    m_model->setWaiter([this](const DbWorker::Ticket &ticket) {
        waitWithProgress(ticket);
    });
    // A sort that did not happen leaves the indicator on the order still shown.
    connect(m_model, &GridModel::sortReverted, this, [this](int column, Qt::SortOrder order) {
        QHeaderView *h = m_view->horizontalHeader();
        const QSignalBlocker block(h);
        h->setSortIndicator(column, order);
        h->viewport()->update();
    });
    connect(m_model, &GridModel::sortFailed, this, &DataGrid::sortFailed);
    connect(m_model, &GridModel::fetchFailed, this, &DataGrid::fetchFailed);

    if (auto *corner =
            m_view->findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        corner->setObjectName(u"indicatorCorner"_s);
        corner->setText(u"序号"_s);
        corner->setEnabled(false);
        corner->installEventFilter(this);
    }

    m_footer = new GridFooter(m_view, m_model, this);
    m_footer->setObjectName(u"gridFooter"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    // The footer itself is the captured object: the view still signals while the grid is
    // being torn down, when members of this class are no longer there to read.
    auto repaintFooter = [footer = m_footer] {
        footer->update();
    };
    connect(header, &QHeaderView::sectionResized, m_footer, repaintFooter);
    connect(header, &QHeaderView::sectionMoved, m_footer, repaintFooter);
    connect(header, &QHeaderView::geometriesChanged, m_footer, repaintFooter);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, repaintFooter);
    connect(m_model, &GridModel::totalsChanged, m_footer, repaintFooter);
    // After every run the first row is the current one, as a freshly opened query stands on its
    // first record: a drill-down started without a click reads that row.
    connect(m_model, &GridModel::totalsChanged, this, [this] {
        if (m_model->totalRows() > 0 && currentRow() < 0)
            setCurrentRow(0);
    });
    // Group headers read across the whole row.
    connect(m_model,
            &QAbstractItemModel::rowsInserted,
            this,
            [this](const QModelIndex &, int first, int last) {
                for (int line = first; line <= last; ++line)
                    if (m_model->isGroupHeader(line))
                        m_view->setSpan(line, 0, 1, m_model->columnCount());
            });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, m_view, &QTableView::clearSpans);
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        const int row = m_model->dataRow(index.row());
        if (row >= 0)
            emit rowActivated(row);
    });
}

DataGrid::~DataGrid()
{
    // The view goes first, while the grid is still whole for the signals of its teardown.
    delete m_view;
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = currentRow();
            if (row >= 0 && m_enterActivates)
                emit rowActivated(row);
            return true;
        }
    } else if (event->type() == QEvent::Paint && watched->objectName() == u"indicatorCorner"_s) {
        auto *corner = static_cast<QAbstractButton *>(watched);
        QPainter p(corner);
        QStyleOptionHeader opt;
        opt.initFrom(corner);
        // Drawn as an enabled header whatever the button's state: a caption, not a control.
        opt.palette.setCurrentColorGroup(QPalette::Active);
        opt.state |= QStyle::State_Enabled | QStyle::State_Raised;
        opt.state &= ~QStyle::State_MouseOver;
        opt.rect = corner->rect();
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.text = corner->text();
        opt.textAlignment = Qt::AlignCenter;
        corner->style()->drawControl(QStyle::CE_Header, &opt, &p, corner);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::waitWithProgress(const DbWorker::Ticket &ticket)
{
    ProgressWait progress(this, ProgressWait::Query());
    progress.wait(ticket);
}

void DataGrid::setColumns(const QList<ColumnSpec> &columns)
{
    m_model->setColumns(columns);
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    applyWidths();
}

const QList<ColumnSpec> &DataGrid::columns() const
{
    return m_model->columns();
}

void DataGrid::applyWidths()
{
    const QFontMetrics fm = m_view->horizontalHeader()->fontMetrics();
    const QList<ColumnSpec> &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        const ColumnSpec &c = columns.at(i);
        int width = c.width;
        if (width <= 0) {
            const int least = c.format == ColumnFormat::DateTime ? 140
                              : IsNumeric(c.format)              ? 70
                                                                 : 90;
            width = qMax(least, fm.horizontalAdvance(c.caption) + 28);
        }
        m_view->horizontalHeader()->resizeSection(i, width);
    }
}

void DataGrid::setExtraFields(const QStringList &fields)
{
    m_model->setExtraFields(fields);
}

void DataGrid::setCountColumn(const QString &field)
{
    m_model->setCountColumn(field);
}

void DataGrid::setGroupColumn(const QString &field)
{
    m_model->setGroupColumn(field);
}

bool DataGrid::setQuery(Db &db,
                        const SqlStatement &statement,
                        const std::optional<SqlStatement> &totals)
{
    return m_model->setQuery(db, statement, totals);
}

bool DataGrid::refresh()
{
    return m_model->refresh();
}

void DataGrid::clear()
{
    m_model->clear();
}

void DataGrid::sortBy(const QString &field, Qt::SortOrder order)
{
    int column = -1;
    for (int i = 0; i < m_model->columns().size(); ++i)
        if (m_model->columns().at(i).field == field)
            column = i;
    // The header's indicator sorts the model when it changes; QTableView::sortByColumn would
    // sort a second time after it.
    QHeaderView *header = m_view->horizontalHeader();
    if (header->sortIndicatorSection() == column && header->sortIndicatorOrder() == order)
        m_model->sort(column, order);
    else
        header->setSortIndicator(column, order);
}

int DataGrid::rowCount() const
{
    return m_model->totalRows();
}

QVariant DataGrid::value(int row, const QString &field) const
{
    return m_model->value(row, field);
}

int DataGrid::currentRow() const
{
    const QModelIndex index = m_view->currentIndex();
    return index.isValid() ? m_model->dataRow(index.row()) : -1;
}

void DataGrid::setCurrentRow(int row)
{
    m_model->fetchUpTo(row);
    const int line = m_model->lineOf(row);
    if (line >= 0)
        m_view->setCurrentIndex(m_model->index(line, 0));
}

QVariant DataGrid::currentValue(const QString &field) const
{
    return m_model->value(currentRow(), field);
}

TableData DataGrid::tableData(const QString &title) const
{
    return m_model->tableData(title);
}

TableStream DataGrid::tableStream(const QString &title) const
{
    return m_model->tableStream(title);
}

bool DataGrid::exportRows(const QString &title,
                          const QByteArray &picture,
                          const QString &path,
                          ExportFormat format)
{
    ProgressWait progress(this, ProgressWait::Export(m_model->totalRows()));
    GridModel::ExportWait wait;
    wait.background = [&progress](const DbWorker::Ticket &ticket,
                                  const std::function<qsizetype()> &written) {
        progress.wait(ticket, written);
    };
    wait.here = [&progress](qsizetype written) {
        return progress.step(written);
    };
    return m_model->exportRows(title, picture, path, format, wait);
}

QString DataGrid::footerText(const QString &field) const
{
    for (int i = 0; i < m_model->columns().size(); ++i)
        if (m_model->columns().at(i).field == field)
            return m_model->footerText(i);
    return {};
}

namespace {

const QString kSortFailureText =
    u"排序没有完成，列表仍按原来的顺序显示。请重试，如果仍然失败，请联系技术支持。"_s;
const QString kFetchFailureText =
    u"列表没有读完，显示的只是前面的部分，合计仍是全部的。请重新查询，如果仍然失败，请联系技术支持。"_s;

} // namespace

void ReportGridFailures(AppContext &ctx, QWidget *owner, DataGrid *grid)
{
    // The grid has logged the cause; the cashier reads the plain message.
    QObject::connect(grid, &DataGrid::sortFailed, owner, [&ctx, owner] {
        ctx.prompt().error(owner, kTip, kSortFailureText);
    });
    // Rows are fetched while the view scrolls or paints: the message waits for that to end.
    QObject::connect(
        grid,
        &DataGrid::fetchFailed,
        owner,
        [&ctx, owner] {
            ctx.prompt().error(owner, kTip, kFetchFailureText);
        },
        Qt::QueuedConnection);
}

} // namespace mv
