#pragma once

#include "ui/widgets/querywindow.h"

namespace mv {

// "钱箱款出入历史": past cash-box handovers. Mode 1 (from the cash box) lists the handovers of
// the period; mode 2 (from the income/expense overview) the handover of the overview row's time.
class Tt_qxjb_detail : public QueryWindow
{
    Q_OBJECT
public:
    Tt_qxjb_detail(AppContext &ctx, int mode, QWidget *parent = nullptr);

    // With `tills` (several tills on a server) the grid also names the till of each handover.
    static QueryWindowSpec Spec(bool tills = false);

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    void openingSearch() override;
    void rowActivated(int row) override;
};

} // namespace mv
