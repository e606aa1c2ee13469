#pragma once

#include "ui/widgets/querywindow.h"

namespace mv {

// "单据明细": the lines of the bills of a period, of every business type, narrowed by the boxes
// "零售出库" and "零售退回". Mode 1 is opened from the main window (today's lines); mode 2 by the
// bill catalogue, the lines of its current bill with its period.
class Tt_bill_detail : public QueryWindow
{
    Q_OBJECT
public:
    Tt_bill_detail(AppContext &ctx, int mode, QWidget *parent = nullptr);

    static QueryWindowSpec Spec();

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    std::optional<SqlStatement> buildTotalsSql(const QuerySearch &search) override;
    void openingSearch() override;
};

} // namespace mv
