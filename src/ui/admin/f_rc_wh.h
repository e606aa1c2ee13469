#pragma once

#include <memory>

#include "ui/context/f_base_1.h"

class QDateTimeEdit;
class QPlainTextEdit;

namespace Ui {
class Tt_rc_wh;
}

namespace mv {

// The schedule entry editor. Mode 1 adds an entry at the current time; mode 2 edits the entry
// of the opener's current row (Tt_rc), or the one given by setEntryId().
class Tt_rc_wh : public Tt_base_1
{
    Q_OBJECT
public:
    // The opening modes.
    enum Mode : int { Add = 1, Change = 2 };

    Tt_rc_wh(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_rc_wh() override;

    void setEntryId(qint64 id)
    {
        m_id = id;
    }
    // The entry edited, or after saving in mode 1 the one added.
    qint64 entryId() const
    {
        return m_id;
    }

    QDateTimeEdit *timeEdit() const;
    QPlainTextEdit *textEdit() const;

    // "保存日程": stores the entry, says so and closes.
    void save();

protected:
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::Tt_rc_wh> m_ui;
    qint64 m_id = 0;
};

} // namespace mv
