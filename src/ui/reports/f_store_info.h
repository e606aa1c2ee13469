#pragma once

#include "core/reports/billcatalogue.h"
#include "ui/widgets/querywindow.h"

class QPushButton;

namespace mv {

// "单据目录": the bills of the period, narrowed by settlement kind and business type; a double
// click opens the bill's lines ("单据明细"), "票据补打" prints the bill's receipt again.
// Modes (BillCatalogue::Mode): 1 the main window, every bill of today; 2 and 3 the till and the
// return window, today's retail bills; 6 the income/expense overview, the bill of its current
// row (bseqid); 10 the cash-box history, the bills of its current handover (fsrq).
class Tt_store_info : public QueryWindow
{
    Q_OBJECT
public:
    Tt_store_info(AppContext &ctx, int mode, QWidget *parent = nullptr);

    static QueryWindowSpec Spec();

    // "票据补打": the bill in the current row, a sale or return on the till's receipt routes,
    // a bill of another business type through the report named after its type.
    void reprint();

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    std::optional<SqlStatement> buildTotalsSql(const QuerySearch &search) override;
    void openingSearch() override;

private:
    QPushButton *m_reprint = nullptr;
};

} // namespace mv
