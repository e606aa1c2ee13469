#pragma once

#include "ui/widgets/querywindow.h"

namespace mv {

class Db;

// "钱箱款出入历史": past cash-box handovers. Mode 1 (from the cash box) lists the handovers of
// the period; mode 2 (from the income/expense overview) the handover of the overview row's time.
class Tt_qxjb_detail : public QueryWindow
{
    Q_OBJECT
public:
    Tt_qxjb_detail(AppContext &ctx, int mode, QWidget *parent = nullptr);

    // Where tills hand over their own drawers (CashBoxHistory::Columns) the grid also names the
    // till of each handover.
    static QueryWindowSpec Spec(Db &db);

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    void openingSearch() override;
    void rowActivated(int row) override;
};

} // namespace mv
