#pragma once

#include "ui/widgets/querywindow.h"

namespace mv {

// "收支明细一览": the income and expense records, one group per category ("收入", "支出") with
// its sums. Mode 1 (main window) lists today's records; mode 2 the records of the account list's
// current account; mode 3 the bank movements; modes 4 to 7 the records of the counterparty of
// the editor that opened it ("明细").
class Tt_sz_detail : public QueryWindow
{
    Q_OBJECT
public:
    Tt_sz_detail(AppContext &ctx, int mode, QWidget *parent = nullptr);

    static QueryWindowSpec Spec();

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    void openingSearch() override;
    void rowActivated(int row) override;
};

} // namespace mv
