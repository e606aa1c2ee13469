#pragma once

#include "ui/widgets/querywindow.h"

namespace mv {

// "零售出库明细": the lines of retail sales and returns. Mode 1 is opened from the main window;
// modes 2 to 7 by the summaries' drill-down, reading the opener's current row and period:
// 2 one item (goodsid), 3 and 6 one business day (fsrq), 4 and 7 one cashier (userid),
// 5 one salesperson (the opener's userid is the line's cxyid).
class Tt_sale_ls_detail : public QueryWindow
{
    Q_OBJECT
public:
    Tt_sale_ls_detail(AppContext &ctx, int mode, QWidget *parent = nullptr);

    static QueryWindowSpec Spec();

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    std::optional<SqlStatement> buildTotalsSql(const QuerySearch &search) override;
    void openingSearch() override;
};

} // namespace mv
