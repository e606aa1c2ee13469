#pragma once

#include "ui/widgets/querywindow.h"

namespace mv {

// "零售出库明细": the lines of retail sales and returns. Its modes are SaleLineDetail::Opening:
// the main window's, and the summaries' drill-downs, whose opening carries the row's value
// (goodsid, fsrq or userid) and the summary's period.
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
