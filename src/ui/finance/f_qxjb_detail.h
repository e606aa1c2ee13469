#pragma once

#include "ui/widgets/querywindow.h"

namespace mv {

// "钱箱款出入历史": past cash-box handovers. From the cash box it lists the handovers of the
// period; from the income/expense overview the handover at the time its opening carries.
class Tt_qxjb_detail : public QueryWindow
{
    Q_OBJECT
public:
    enum Mode : int {
        FromCashBox = 1,
        FromOverview = 2, // value = the overview row's fsrq
    };

    Tt_qxjb_detail(AppContext &ctx, int mode, QWidget *parent = nullptr);

    // With `tills` (several tills on a server) the grid also names the till of each handover.
    static QueryWindowSpec Spec(bool tills = false);

protected:
    void openingSearch() override;
    void rowActivated(int row) override;
};

} // namespace mv
