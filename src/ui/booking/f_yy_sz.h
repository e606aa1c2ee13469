#pragma once

#include <QList>

#include "ui/context/f_base_1.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTimeEdit;

namespace mv {

// "预约设置": each stylist's working hours by weekday, the periods a stylist takes no bookings
// (holiday, break), and the reasons offered for cancels and no-shows.
class Tt_yy_sz : public Tt_base_1
{
    Q_OBJECT
public:
    Tt_yy_sz(AppContext &ctx, int mode, QWidget *parent = nullptr);

    void selectStylist(qint64 userId);
    void saveHours();
    void addBlock();
    void deleteBlock();
    void saveReasons();

private:
    void build();
    void loadStylist();
    qint64 stylist() const;

    QComboBox *m_stylist = nullptr;
    QList<QCheckBox *> m_days;
    QList<QTimeEdit *> m_from;
    QList<QTimeEdit *> m_to;
    QListWidget *m_blocks = nullptr;
    QDateTimeEdit *m_blockFrom = nullptr;
    QDateTimeEdit *m_blockTo = nullptr;
    QLineEdit *m_blockNote = nullptr;
    QPlainTextEdit *m_reasons = nullptr;
};

} // namespace mv
