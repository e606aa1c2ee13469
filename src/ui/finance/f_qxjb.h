#pragma once

#include <memory>

#include "core/finance/cashbox.h"
#include "ui/context/f_base_1.h"

namespace Ui {
class Tt_qxjb;
}

namespace mv {

// "钱箱款出入": settles the cash box at a change of shift. Shows the open bills' sums and the
// carried balance; the cashier types what is taken out and put in; "结款(F2)" stores the
// handover and closes.
class Tt_qxjb : public Tt_base_1
{
    Q_OBJECT
public:
    Tt_qxjb(AppContext &ctx, QWidget *parent = nullptr);
    ~Tt_qxjb() override;

    void settle();
    void openHistory();

protected:
    void firstShown() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load();
    void recompute();

    std::unique_ptr<Ui::Tt_qxjb> m_ui;
    CashBoxState m_state;
};

} // namespace mv
