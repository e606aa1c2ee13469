#pragma once

#include <QDate>

#include "ui/widgets/querywindow.h"

namespace mv {

// The bookings of a period a line a row, on the query frame (export, print through the report
// template): "预约日程" for the day sheet printed in case the power fails, "明日预约" with the
// phone numbers for the reminder calls.
class Tt_yy_list : public QueryWindow
{
    Q_OBJECT
public:
    enum Mode { Day = 0, Tomorrow = 1 };
    Tt_yy_list(AppContext &ctx, int mode, QWidget *parent = nullptr);

    // The day the list opens on (else today, or tomorrow in the mode Tomorrow).
    void setDay(const QDate &day)
    {
        m_day = day;
    }

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    void openingSearch() override;

private:
    static QueryWindowSpec Spec(int mode);
    QDate m_day;
};

} // namespace mv
