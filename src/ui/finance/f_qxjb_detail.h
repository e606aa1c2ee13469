#pragma once

#include "ui/widgets/querywindow.h"

namespace mv {

class Db;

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

    // Where tills hand over their own drawers (CashBoxHistory::Columns) the grid also names the
    // till of each handover.
    static QueryWindowSpec Spec(Db &db);

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    void openingSearch() override;
    void rowActivated(int row) override;
};

} // namespace mv
