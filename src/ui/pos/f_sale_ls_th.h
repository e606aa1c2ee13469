#pragma once

#include "ui/pos/posslipwindow.h"

namespace mv {

// "POS零售退回单": the retail return slip (t_sale_ls_th). The cashier builds it like a sale slip:
// items looked up through the catalogue's return picker (a stopped item is refused there) at
// their own price, lines edited, deleted or the whole slip voided at once; a member and a guide
// may be named. "退回结算(F8)" posts it as a retail return (stock back at the average cost, the
// member's points taken back, a bill with negative amounts), opens the drawer when 开钱箱 is
// ticked and prints the return receipt when 打印票据 is. There is no payment dialog, no customer
// display and nothing is spoken. The window stays open for the next return.
class Tt_sale_ls_th : public PosSlipWindow
{
    Q_OBJECT
public:
    // The sale window's "退货(F6)" and the main window's return commands open it alike.
    enum Mode : int { Standard = 1 };

    Tt_sale_ls_th(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_sale_ls_th() override;

    // "退回结算(F8)": posts the slip when it has lines.
    void post();

protected:
    void voidSlip() override;

private:
    void buildCommands();
};

} // namespace mv
