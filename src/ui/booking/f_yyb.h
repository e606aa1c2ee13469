#pragma once

#include <QDate>

#include "ui/booking/f_yy_list.h"
#include "ui/context/f_base_1.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace mv {

class DayView;

// "预约簿": the salon's day. A column per working stylist (or one stylist's week), rows of 10, 15
// or 30 minutes, each booking a block in its status colour. Keyboard first as the till is: the
// arrows move, Enter books the free cell or opens the booking, F5 确认, F6 到店, F7 服务中,
// F8 爽约 and Del 取消 (both with the reason chosen or typed in the reason box), F9 结账 puts the
// booking (and the family's other arrived bookings) on the till's slip and opens the till,
// PgUp/PgDn the day before/after, F3 searches by card, name, pinyin initials or phone. A block
// dragged moves the booking, its lower edge dragged stretches the service, under the same rules.
class Tt_yyb : public Tt_base_1
{
    Q_OBJECT
public:
    Tt_yyb(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_yyb() override;

    DayView *view() const
    {
        return m_view;
    }
    QDate day() const;
    void setDay(const QDate &day);
    // Reads the day (or the week) again.
    void reload();

    // The commands, as their keys run them.
    void openCurrent();
    void setStatus(const QString &status);
    void checkout();
    void find();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void showDetails();
    void move(qint64 bookingId, qint64 lineId, qint64 stylistId, const QDateTime &start);
    void stretch(qint64 bookingId, qint64 lineId, int duration);
    // Runs a change that may fall outside the hours: asks the operator who may waive them.
    void runWaivable(const std::function<void(bool allow)> &change);
    void openList(Tt_yy_list::Mode mode);

    QDateEdit *m_date = nullptr;
    QComboBox *m_slot = nullptr;
    QCheckBox *m_week = nullptr;
    QComboBox *m_weekStylist = nullptr;
    QLineEdit *m_search = nullptr;
    QScrollArea *m_scroll = nullptr;
    DayView *m_view = nullptr;
    QLabel *m_details = nullptr;
    QComboBox *m_reason = nullptr;
    bool m_loading = false;
};

} // namespace mv
