#pragma once

#include "ui/context/f_base_1.h"
#include "ui/pos/f_lsjs.h"

class QLineEdit;

namespace mv {

// The two settlements without money, one shape: "积分结算" (Tt_jfjs) pays the slip with the
// member's points, "消费次数结算" (Tt_xfcsjs) with one prepaid use. Both show the slip total and
// what is deducted, ask for the member's consumption password (Enter moves to "结算(F2)") and post
// the slip; a wrong password clears the box and keeps the dialog. No receipt, voice or display.
class Tt_jfjs : public Tt_base_1
{
    Q_OBJECT
public:
    enum class Kind { Points, UseCount };

    Tt_jfjs(AppContext &ctx, const SaleSlipInfo &slip, Kind kind, QWidget *parent = nullptr);
    ~Tt_jfjs() override;

    // Set once the slip was posted.
    bool posted() const
    {
        return m_posted;
    }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void post();

    SaleSlipInfo m_slip;
    Kind m_kind;
    QLineEdit *m_password = nullptr;
    bool m_posted = false;
};

} // namespace mv
