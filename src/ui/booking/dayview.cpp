/*
 * Draws and drives the appointment grid. setContent stores the columns and bookings, derives the
 * hour range shown and rebuilds the block rectangles through layoutBlocks; paintEvent draws from
 * those rectangles. Times map to pixels through yOf and back through rowAt and timeAt, all
 * measured from m_first in slots of m_slot minutes, each slot kRowHeight pixels tall. The current
 * cell (m_col, m_row) moves by keys or clicks, is clamped into the grid, and each change emits
 * currentChanged. A mouse drag keeps only a preview rectangle and, on release, emits a move or
 * stretch request without changing any booking.
 */
#include "ui/booking/dayview.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Pixel sizes of the grid: the header height above the rows, the gutter width for time labels, one
// column's width and one slot row's height.
constexpr int kHeader = 28;
constexpr int kGutter = 52;
constexpr int kColumnWidth = 150;
constexpr int kRowHeight = 22;
constexpr int kEdge = 5; // the lower edge that stretches a block

// Minutes since midnight with seconds ignored; 13:45 gives 825.
int MinutesOf(const QTime &t)
{
    return t.hour() * 60 + t.minute();
}

} // namespace

DayView::DayView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"dayView"_s);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
}

// Any status other than the five named ones falls through to grey.
QColor DayView::StatusColour(const QString &status)
{
    if (status == kBooked)
        return QColor(0xcf, 0xe3, 0xff);
    if (status == kConfirmed)
        return QColor(0x8f, 0xbc, 0xff);
    if (status == kArrived)
        return QColor(0xff, 0xe0, 0x8a);
    if (status == kInService)
        return QColor(0xff, 0xb3, 0x66);
    if (status == kPaid)
        return QColor(0xb8, 0xe6, 0xb8);
    return QColor(0xdd, 0xdd, 0xdd); // no-show, cancelled
}

// Any value other than 10, 15 or 30 becomes 15. The current time is read before m_slot changes so
// that the row can be recomputed to keep the same clock time: at 10:30 with m_first 09:00, going
// from 15 to 30 minutes gives row 90 / 30 = 3.
void DayView::setSlotMinutes(int minutes)
{
    if (minutes != 10 && minutes != 15 && minutes != 30)
        minutes = 15;
    const QDateTime at = currentTime();
    m_slot = minutes;
    if (at.isValid())
        m_row = std::clamp(int((MinutesOf(at.time()) - MinutesOf(m_first)) / m_slot),
                           0,
                           std::max(0, rowCount() - 1));
    // Block heights depend on the slot, so the layout is redone before the size hint and the
    // repaint.
    layoutBlocks();
    updateGeometry();
    update();
}

void DayView::setContent(const QList<Column> &columns, const QList<Booking> &bookings)
{
    m_columns = columns;
    m_bookings = bookings;
    // The hours shown: every working period and every booking, in whole hours; 09-21 without.
    int first = 24 * 60;
    int last = 0;
    for (const Column &c : m_columns)
        if (c.hours) {
            first = std::min(first, MinutesOf(c.hours->from));
            last = std::max(last, MinutesOf(c.hours->to));
        }
    for (const Booking &b : m_bookings)
        for (const BookingLine &l : b.lines) {
            first = std::min(first, MinutesOf(l.start.time()));
            // A line that ends on a later day stretches the range to midnight.
            last =
                std::max(last, l.end.date() > l.start.date() ? 24 * 60 : MinutesOf(l.end.time()));
        }
    if (first >= last) {
        first = 9 * 60;
        last = 21 * 60;
    }
    // Rounded outward to whole hours: 09:40-18:10 becomes 09:00-19:00.
    first = first / 60 * 60;
    // An end that rounds up to 24:00 is capped at 23:59, because QTime cannot hold 24:00; rowCount
    // adds the lost minute back.
    last = std::min(24 * 60 - 1, (last + 59) / 60 * 60);
    m_first = QTime(0, 0).addSecs(first * 60);
    m_last = last >= 24 * 60 - 1 ? QTime(23, 59) : QTime(0, 0).addSecs(last * 60);
    // The clamps come after m_first and m_last are set, because rowCount depends on them.
    m_col = std::clamp(m_col, 0, std::max(0, columnCount() - 1));
    m_row = std::clamp(m_row, 0, std::max(0, rowCount() - 1));
    layoutBlocks();
    updateGeometry();
    // The widget is resized to its new hint, so a change of hours or columns changes its real size
    // and not just the hint.
    resize(sizeHint());
    update();
    emit currentChanged();
}

int DayView::rowCount() const
{
    // A range ending at 23:59 counts the lost minute, so midnight closes a full row. The span is
    // divided rounding up, with at least one row: 09:00-21:00 at 15 minutes gives 720 / 15 = 48
    // rows, and 00:00-23:59 at 30 gives (1440 + 29) / 30 = 48.
    const int span = MinutesOf(m_last) - MinutesOf(m_first) + (m_last == QTime(23, 59) ? 1 : 0);
    return std::max(1, (span + m_slot - 1) / m_slot);
}

QSize DayView::sizeHint() const
{
    return {kGutter + std::max(1, columnCount()) * kColumnWidth + 1,
            kHeader + rowCount() * kRowHeight + 1};
}

void DayView::setCurrent(int column, int row)
{
    column = std::clamp(column, 0, std::max(0, columnCount() - 1));
    // rowCount() is at least 1, so this clamp's upper bound is never negative; an unchanged cell
    // repaints nothing and emits nothing.
    row = std::clamp(row, 0, rowCount() - 1);
    if (column == m_col && row == m_row)
        return;
    m_col = column;
    m_row = row;
    update();
    emit currentChanged();
}

const DayView::Column *DayView::current() const
{
    // The clamps in setContent and setCurrent, and selectBooking taking a placed column, keep
    // m_col in range whenever the list is not empty.
    return m_columns.isEmpty() ? nullptr : &m_columns.at(m_col);
}

QDateTime DayView::currentTime() const
{
    const Column *c = current();
    if (!c)
        return {};
    // Rows are counted from m_first on the column's date: row 6 with 15-minute slots from 09:00 is
    // 10:30.
    return QDateTime(c->date, m_first).addSecs(qint64(m_row) * m_slot * 60);
}

qint64 DayView::currentBooking() const
{
    // A line that keeps the stylist busy over the cell comes first; else one whose client is
    // processing then.
    const QDateTime at = currentTime();
    // Holds the first line found whose cell is only client processing time, returned only when no
    // busy line covers the cell.
    qint64 processing = 0;
    for (const Placed &p : m_placed) {
        // A line covers cells from one slot minus a minute before its start up to its end. So a
        // line starting at 10:05 is found in the 10:00 cell of 15 minutes, because 10:00 is not
        // before 10:05 minus 14 minutes.
        if (p.column != m_col || at < p.line->start.addSecs(-(m_slot - 1) * 60)
            || at >= p.line->end)
            continue;
        // A line that starts inside the cell counts as busy there, as does any cell before its
        // busy end.
        if (at < p.line->busyEnd || p.line->start > at)
            return p.booking->id;
        if (processing == 0)
            processing = p.booking->id;
    }
    return processing;
}

// Uses the same coverage test as currentBooking, but is true only when at least one line covers
// the cell and every covering line is past its busy end.
bool DayView::currentIsProcessing() const
{
    const QDateTime at = currentTime();
    bool processing = false;
    for (const Placed &p : m_placed) {
        if (p.column != m_col || at < p.line->start.addSecs(-(m_slot - 1) * 60)
            || at >= p.line->end)
            continue;
        if (at < p.line->busyEnd || p.line->start > at)
            return false;
        processing = true;
    }
    return processing;
}

void DayView::selectBooking(qint64 bookingId)
{
    // The booking's first block in layout order is taken, and one pixel below its top picks the
    // row under its top edge. An unknown id leaves the cell as it is and emits nothing.
    for (const Placed &p : m_placed)
        if (p.booking->id == bookingId) {
            m_col = p.column;
            m_row = std::clamp(rowAt(p.rect.top() + 1), 0, rowCount() - 1);
            update();
            emit currentChanged();
            return;
        }
}

QRect DayView::cellRect(int column, int row) const
{
    return {kGutter + column * kColumnWidth, kHeader + row * kRowHeight, kColumnWidth, kRowHeight};
}

// An empty QRect for a line with no block, such as one whose stylist or date has no column.
QRect DayView::lineRect(qint64 lineId) const
{
    for (const Placed &p : m_placed)
        if (p.line->id == lineId)
            return p.rect;
    return {};
}

// Minutes from m_first on the column's date, scaled to pixels: 10:30 from 09:00 with 15-minute
// slots gives 28 + 90 * 22 / 15 = 160. A time before m_first lands above the rows.
int DayView::yOf(const QDateTime &t, int column) const
{
    const QDateTime top(m_columns.at(column).date, m_first);
    const qint64 minutes = top.secsTo(t) / 60;
    return kHeader + int(minutes * kRowHeight / m_slot);
}

void DayView::layoutBlocks()
{
    m_placed.clear();
    // A line gets a block in each column that has its stylist and its start date; a line with no
    // such column gets none.
    for (const Booking &b : m_bookings)
        for (const BookingLine &l : b.lines)
            for (int c = 0; c < m_columns.size(); ++c) {
                const Column &col = m_columns.at(c);
                if (col.stylistId != l.stylistId || col.date != l.start.date())
                    continue;
                const int top = yOf(l.start, c);
                const int bottom = yOf(l.end, c);
                // Blocks are inset three pixels on each side and are at least half a row tall, so
                // a very short line stays visible.
                QRect r(kGutter + c * kColumnWidth + 3,
                        top,
                        kColumnWidth - 6,
                        std::max(kRowHeight / 2, bottom - top));
                // A service booked into another's processing time stands beside it.
                for (const Placed &other : std::as_const(m_placed))
                    if (other.column == c && other.rect.intersects(r)
                        && other.rect.left() == r.left()) {
                        // Only the first overlapping block with the same left edge shifts this
                        // one. The shifted block keeps its right edge, so it fills the column's
                        // right half.
                        r.setLeft(r.left() + kColumnWidth / 2);
                        break;
                    }
                // Pointers into m_bookings are stored, so m_placed has to be rebuilt whenever
                // m_bookings is replaced, as setContent does.
                m_placed.append({&b, &l, c, r});
            }
}

int DayView::columnAt(int x) const
{
    // Integer division truncates toward zero, so an x a little left of the gutter still gives
    // column 0; the clamp keeps the result within the columns.
    return std::clamp((x - kGutter) / kColumnWidth, 0, std::max(0, columnCount() - 1));
}

int DayView::rowAt(int y) const
{
    return std::clamp((y - kHeader) / kRowHeight, 0, rowCount() - 1);
}

QDateTime DayView::timeAt(int column, int y) const
{
    // With 22-pixel rows, an offset of 30 below the header gives (30 + 11) / 22 = 1, the boundary
    // at 22 pixels, while an offset of 34 gives 2.
    const int rows = (y - kHeader + kRowHeight / 2) / kRowHeight; // nearest slot boundary
    return QDateTime(m_columns.at(column).date, m_first).addSecs(qint64(rows) * m_slot * 60);
}

const DayView::Placed *DayView::placedAt(const QPoint &p) const
{
    // Where blocks overlap, the first block in layout order that contains the point wins.
    for (const Placed &placed : m_placed)
        if (placed.rect.contains(p))
            return &placed;
    return nullptr;
}

void DayView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const int rows = rowCount();
    const int width = kGutter + columnCount() * kColumnWidth;

    // Hours each column works: white; the rest grey.
    for (int c = 0; c < m_columns.size(); ++c) {
        const Column &col = m_columns.at(c);
        const QRect all(kGutter + c * kColumnWidth, kHeader, kColumnWidth, rows * kRowHeight);
        // Every column is painted grey over all rows and then has its working hours painted white,
        // so a column without hours stays grey.
        painter.fillRect(all, QColor(0xee, 0xee, 0xee));
        if (col.hours) {
            const int top = yOf(QDateTime(col.date, col.hours->from), c);
            const int bottom = yOf(QDateTime(col.date, col.hours->to), c);
            painter.fillRect(QRect(all.left(), top, kColumnWidth, bottom - top), Qt::white);
        }
    }
    // Rows and the time gutter.
    painter.setPen(QColor(0xdd, 0xdd, 0xdd));
    // r runs up to rows inclusive so the last row's bottom line is drawn; hour lines are darker,
    // and labels appear only on the half hours.
    for (int r = 0; r <= rows; ++r) {
        const int y = kHeader + r * kRowHeight;
        const QTime t = m_first.addSecs(r * m_slot * 60);
        painter.setPen(t.minute() == 0 ? QColor(0xaa, 0xaa, 0xaa) : QColor(0xe4, 0xe4, 0xe4));
        painter.drawLine(kGutter, y, width, y);
        if (r < rows && t.minute() % 30 == 0) {
            painter.setPen(Qt::black);
            painter.drawText(QRect(0, y, kGutter - 4, kRowHeight),
                             Qt::AlignRight | Qt::AlignVCenter,
                             t.toString(u"HH:mm"_s));
        }
    }
    // Column heads.
    for (int c = 0; c <= m_columns.size(); ++c) {
        // The loop runs one past the last column so that column's right border is drawn; only real
        // columns get a head.
        const int x = kGutter + c * kColumnWidth;
        painter.setPen(QColor(0xaa, 0xaa, 0xaa));
        painter.drawLine(x, 0, x, kHeader + rows * kRowHeight);
        if (c < m_columns.size()) {
            const Column &col = m_columns.at(c);
            painter.fillRect(QRect(x + 1, 0, kColumnWidth - 1, kHeader), QColor(0x8e, 0x2d, 0x5c));
            painter.setPen(Qt::white);
            QString head = col.title;
            if (!col.hours)
                head += u"（休）"_s;
            painter.drawText(QRect(x, 0, kColumnWidth, kHeader), Qt::AlignCenter, head);
        }
    }
    // The blocks.
    for (const Placed &p : m_placed) {
        const QColor colour = StatusColour(p.booking->status);
        painter.fillRect(p.rect, colour);
        // The part after busyEnd, the client's processing time, is cleared to white and then
        // hatched in a darker shade of the status colour.
        if (p.line->processing > 0) {
            const int busy = yOf(p.line->busyEnd, p.column);
            const QRect waiting(p.rect.left(), busy, p.rect.width(), p.rect.bottom() - busy);
            painter.fillRect(waiting, QColor(0xff, 0xff, 0xff));
            painter.fillRect(waiting, QBrush(colour.darker(120), Qt::BDiagPattern));
        }
        painter.setPen(colour.darker(160));
        painter.drawRect(p.rect.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        const QString text = p.line->start.time().toString(u"HH:mm"_s) + u' ' + p.booking->name
                             + u'\n' + p.line->goods + u" · "_s + p.booking->status;
        painter.drawText(p.rect.adjusted(4, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, text);
    }
    // A block being dragged.
    if (m_drag != Drag::None && m_dragRect.isValid()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(m_dragRect);
    }
    // The current cell.
    if (!m_columns.isEmpty()) {
        // With focus the current cell's frame is two pixels thick.
        painter.setPen(QPen(QColor(0xd0, 0x10, 0x50), hasFocus() ? 2 : 1));
        painter.drawRect(cellRect(m_col, m_row).adjusted(1, 1, -1, -1));
    }
}

void DayView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrent(m_col, m_row - 1);
        return;
    case Qt::Key_Down:
        setCurrent(m_col, m_row + 1);
        return;
    case Qt::Key_Left:
        setCurrent(m_col - 1, m_row);
        return;
    case Qt::Key_Right:
        setCurrent(m_col + 1, m_row);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_columns.isEmpty())
            emit activated();
        return;
    default:
        QWidget::keyPressEvent(event); // the window's keys
    }
}

void DayView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_columns.isEmpty())
        return;
    const QPoint p = event->position().toPoint();
    // Presses on the gutter or the header do nothing.
    if (p.x() < kGutter || p.y() < kHeader)
        return;
    setFocus();
    setCurrent(columnAt(p.x()), rowAt(p.y()));
    m_pressAt = p;
    if (const Placed *placed = placedAt(p)) {
        m_dragBooking = placed->booking->id;
        m_dragLine = placed->line->id;
        m_dragOffsetY = p.y() - placed->rect.top();
        m_dragRect = placed->rect;
        // A press within kEdge pixels of a block's bottom starts a stretch, and a press anywhere
        // else in the block starts a move. A press on an empty cell starts no drag.
        m_drag = p.y() >= placed->rect.bottom() - kEdge ? Drag::Stretch : Drag::Move;
    }
}

void DayView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (m_drag == Drag::None) {
        const Placed *placed = placedAt(p);
        // Without a drag, only the cursor changes, to hint at the stretch edge.
        setCursor(placed && p.y() >= placed->rect.bottom() - kEdge ? Qt::SizeVerCursor
                                                                   : Qt::ArrowCursor);
        return;
    }
    // Each move computes the preview from the block's laid-out rectangle, not from the previous
    // preview.
    const QRect start = lineRect(m_dragLine);
    if (m_drag == Drag::Stretch) {
        // The stretched preview keeps at least four pixels of height.
        m_dragRect =
            QRect(start.topLeft(), QPoint(start.right(), std::max(start.top() + 4, p.y())));
    } else {
        const int c = columnAt(p.x());
        // The moved preview snaps sideways to the column under the pointer but follows the pointer
        // up and down, keeping the offset at which the block was grabbed.
        m_dragRect =
            QRect(QPoint(kGutter + c * kColumnWidth + 3, p.y() - m_dragOffsetY), start.size());
    }
    update();
}

void DayView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None)
        return;
    const Drag drag = m_drag;
    m_drag = Drag::None;
    const QPoint p = event->position().toPoint();
    update();
    // Less than four pixels of travel counts as a click; the press has already set the cell, so no
    // request is made.
    if ((p - m_pressAt).manhattanLength() < 4)
        return; // a click, not a drag
    const BookingLine *line = nullptr;
    for (const Placed &placed : m_placed)
        if (placed.line->id == m_dragLine)
            line = placed.line;
    if (!line)
        return;
    if (drag == Drag::Stretch) {
        const int c = columnAt(m_pressAt.x());
        // Measured from the line's start to the slot boundary nearest the pointer, in the column
        // pressed in: a line starting at 10:00 released at the 11:15 boundary gives 75 minutes.
        const int minutes = int(line->start.secsTo(timeAt(c, p.y())) / 60);
        if (minutes != line->duration)
            emit stretchRequested(m_dragBooking, m_dragLine, minutes);
        return;
    }
    const int c = columnAt(p.x());
    // The block's top, not the pointer, sets the new start, so a block grabbed in its middle does
    // not jump.
    const QDateTime start = timeAt(c, p.y() - m_dragOffsetY);
    const qint64 stylist = m_columns.at(c).stylistId;
    // start carries the target column's date, so a drop on another day's column at the same clock
    // time still counts as a change.
    if (start != line->start || stylist != line->stylistId)
        emit moveRequested(m_dragBooking, m_dragLine, stylist, start);
}

void DayView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (m_columns.isEmpty() || p.x() < kGutter || p.y() < kHeader)
        return;
    setCurrent(columnAt(p.x()), rowAt(p.y()));
    emit activated();
}

} // namespace mv
