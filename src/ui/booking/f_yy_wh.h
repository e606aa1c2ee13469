#pragma once

#include <optional>

#include <QDateTime>
#include <QList>

#include "core/booking/booking.h"
#include "ui/context/f_base_1.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace mv {

// "预约": one booking's client, start, note and services. The client is a member chosen through
// the member list (F2) or a walk-in's name and phone; services come from the charge-item
// catalogue (the code box: Enter opens the catalogue, and Enter there adds the item, ready for the
// next), each with its stylist, start offset, duration and processing minutes. "保存" (F10) asks
// core; a time outside the stylist's hours is booked anyway only by an operator holding
// "预约设置", after a question.
class Tt_yy_wh : public Tt_base_1
{
    Q_OBJECT
public:
    Tt_yy_wh(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_yy_wh() override;

    // A new booking at this stylist and time.
    void startNew(qint64 stylistId, const QDateTime &start);
    // An existing booking to change.
    void edit(const Booking &booking);
    // The booking saved; 0 until "保存" succeeded.
    qint64 savedId() const
    {
        return m_saved;
    }

    // Adds a service line as the catalogue's pick does (tests and the picker).
    void addService(qint64 goodsId, const QString &name);
    // The member as the member list's pick does.
    void setMember(qint64 memberId, const QString &name, const QString &phone);

    void save();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void pickMember();
    void pickService();
    void removeService();
    void showRecord();
    void addRow(qint64 goodsId,
                const QString &name,
                qint64 stylistId,
                int offset,
                int duration,
                int processing);
    QList<BookingLineInput> readLines() const;

    QLineEdit *m_name = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_note = nullptr;
    QLineEdit *m_code = nullptr;
    QLabel *m_record = nullptr;
    QTableWidget *m_lines = nullptr;
    QPushButton *m_save = nullptr;
    QList<Stylist> m_stylists;
    qint64 m_id = 0;
    qint64 m_memberId = 0;
    qint64 m_defaultStylist = 0;
    qint64 m_saved = 0;
};

} // namespace mv
