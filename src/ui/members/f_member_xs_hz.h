#pragma once

#include "ui/widgets/querywindow.h"

namespace mv {

// "会员消费汇总": one row per member over the period. Mode 1 main window; mode 2 the member
// list's current member (until the first "查询", which lists every member). A double click opens
// the member's lines of today in the detail.
class Tt_member_xs_hz : public QueryWindow
{
    Q_OBJECT
public:
    // The opening modes.
    enum Mode : int {
        FromMainWindow = 1,
        FromMemberList = 2,
    };

    Tt_member_xs_hz(AppContext &ctx, int mode, QWidget *parent = nullptr);

    static QueryWindowSpec Spec();

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    void openingSearch() override;
};

} // namespace mv
