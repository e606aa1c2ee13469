#pragma once

#include "ui/widgets/querywindow.h"

namespace mv {

// "会员消费明细": the bill lines of members. Modes: 1 main window, 4 sale window, 5 return
// window (today's lines); 2 the summary's current member (today); 3 the member list's current
// member (all dates); 6 the bill of member tracking's current row (its period copied). "查询" and
// the category tree list the retail sales and returns of the period.
class Tt_member_xs_detail : public QueryWindow
{
    Q_OBJECT
public:
    // The opening modes.
    enum Mode : int {
        FromMainWindow = 1,
        FromSummary = 2,
        FromMemberList = 3,
        FromSaleWindow = 4,
        FromReturnWindow = 5,
        FromTracking = 6,
    };

    Tt_member_xs_detail(AppContext &ctx, int mode, QWidget *parent = nullptr);

    static QueryWindowSpec Spec();

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    void openingSearch() override;
};

} // namespace mv
