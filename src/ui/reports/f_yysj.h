#pragma once

#include "ui/widgets/querywindow.h"

namespace mv {

class StatsChart;

// "营业审计": the owner's look at each operator's voids, price cuts, gifts, discounts,
// round-offs, drawer openings without a sale, returns, member balances changed by hand and
// reprints over the period, from the money journal; a chart of the audited entries per day
// beside it. A double click lists the operator's entries (Tt_yysj_detail).
class Tt_yysj : public QueryWindow
{
    Q_OBJECT
public:
    enum Mode : int { FromMainWindow = 1 };

    Tt_yysj(AppContext &ctx, int mode, QWidget *parent = nullptr);

    static QueryWindowSpec Spec();
    StatsChart *chart() const
    {
        return m_chart;
    }

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    QByteArray reportPicture() const override;

private:
    void updateChart();
    StatsChart *m_chart = nullptr;
};

// The audited entries of one operator over the audit's period, oldest first.
class Tt_yysj_detail : public QueryWindow
{
    Q_OBJECT
public:
    enum Mode : int {
        OfOperator = 1, // id = the operator's userid, period = the audit's
    };

    Tt_yysj_detail(AppContext &ctx, int mode, QWidget *parent = nullptr);

    static QueryWindowSpec Spec();

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    void openingSearch() override;

private:
    qint64 m_userId = 0;
};

} // namespace mv
