#pragma once

#include "ui/widgets/querywindow.h"

namespace mv {

// "会员跟踪": the member journal. Modes: 1 the member list's current member (all dates);
// 2 sale window, 3 main window, 4 return window (today); 5 the gift list's current gift (its
// redemptions, all dates). "查询" applies the period, the search and the business-type boxes.
// A double click on a sale or return row opens its bill in the member consumption detail.
class Tt_member_gz : public QueryWindow
{
    Q_OBJECT
public:
    // The opening modes.
    enum Mode : int {
        FromMemberList = 1,
        FromSaleWindow = 2,
        FromMainWindow = 3,
        FromReturnWindow = 4,
        FromGiftList = 5,
    };

    Tt_member_gz(AppContext &ctx, int mode, QWidget *parent = nullptr);

    static QueryWindowSpec Spec();

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    void openingSearch() override;
    void rowActivated(int row) override;
};

} // namespace mv
