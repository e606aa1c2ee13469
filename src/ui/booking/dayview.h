#pragma once

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QWidget>

#include "core/booking/booking.h"

namespace mv {

// The grid of the appointment book: a column per stylist (the day view) or per day (one
// stylist's week), rows of 10, 15 or 30 minutes, each booking line a block in its stylist's
// column coloured by the booking's status, its processing minutes hatched. Keyboard first: the
// arrows move the current cell, Enter activates it; a mouse drag moves a block, a drag of its
// lower edge stretches it. The view only reports; the window asks core to make the change.
class DayView : public QWidget
{
    Q_OBJECT
public:
    struct Column
    {
        qint64 stylistId = 0;
        QDate date;
        QString title;
        std::optional<WorkHours> hours;
    };

    explicit DayView(QWidget *parent = nullptr);

    void setSlotMinutes(int minutes);
    int slotMinutes() const
    {
        return m_slot;
    }
    // The columns and the bookings shown; the current cell stays where it can.
    void setContent(const QList<Column> &columns, const QList<Booking> &bookings);

    int columnCount() const
    {
        return int(m_columns.size());
    }
    int rowCount() const;
    int currentColumn() const
    {
        return m_col;
    }
    int currentRow() const
    {
        return m_row;
    }
    void setCurrent(int column, int row);
    // The column of the current cell; null without columns.
    const Column *current() const;
    // The time the current cell starts at.
    QDateTime currentTime() const;
    // The booking with a line over the current cell; 0 when the cell is free.
    qint64 currentBooking() const;
    // Whether the current cell is only the processing time of a booking: Enter books anew there.
    bool currentIsProcessing() const;
    // Puts the current cell on the booking's first line.
    void selectBooking(qint64 bookingId);
    const QList<Booking> &bookings() const
    {
        return m_bookings;
    }

    // Where things are drawn (tests drive the mouse with these).
    QRect cellRect(int column, int row) const;
    QRect lineRect(qint64 lineId) const;
    // The colour of a status.
    static QColor StatusColour(const QString &status);

    QSize sizeHint() const override;

signals:
    void currentChanged();
    // Enter or a double click on the current cell.
    void activated();
    // A block dropped elsewhere: the line's new stylist and start.
    void moveRequested(qint64 bookingId, qint64 lineId, qint64 stylistId, const QDateTime &start);
    // A block's lower edge dragged: the line's new duration in minutes.
    void stretchRequested(qint64 bookingId, qint64 lineId, int duration);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    struct Placed
    {
        const Booking *booking;
        const BookingLine *line;
        int column;
        QRect rect;
    };
    void layoutBlocks();
    int columnAt(int x) const;
    int rowAt(int y) const;
    QDateTime timeAt(int column, int y) const;
    int yOf(const QDateTime &t, int column) const;
    const Placed *placedAt(const QPoint &p) const;

    QList<Column> m_columns;
    QList<Booking> m_bookings;
    QList<Placed> m_placed;
    QTime m_first{9, 0};
    QTime m_last{21, 0};
    int m_slot = 15;
    int m_col = 0;
    int m_row = 0;

    // A drag in progress.
    enum class Drag { None, Move, Stretch };
    Drag m_drag = Drag::None;
    qint64 m_dragBooking = 0;
    qint64 m_dragLine = 0;
    int m_dragOffsetY = 0; // the press point below the block's top
    QRect m_dragRect;
    QPoint m_pressAt;
};

} // namespace mv
