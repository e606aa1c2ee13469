/*
 * Builds the fixed set of retail report definitions, writes the SQL each one runs over a period,
 * and turns a report's rows into chart bars. All() builds the list once through Build(), and Of()
 * and ForWindow() look entries up in it. Statement() pairs a report's SQL from Sql() with its
 * bound period; the staff report also gets per-weekday day counts. ChartOf() finds the
 * definition's chart label and value fields among its columns through ColumnIndex(), so those
 * field names must match column fields for a chart to appear.
 */
#include "core/reports/retailstats.h"

#include <algorithm>

#include <QMap>

#include "core/data/datetime.h"
#include "core/data/sqltext.h"

using namespace Qt::StringLiterals;

namespace mv::RetailStats {

namespace {

// The bills the point of sale posts, and the period; every value is bound.
const QString kWhere = u"(fsrq between :a and :b) and (ywlx='零售出库' or ywlx='零售退回')"_s;
// A group is left out when its amount sums to zero (at the stored precision).
const QString kNotZero = SumIsNotZero(u"amount"_s);

// The sums of the lines of the period grouped by one column of t_bill_detail. The names come
// from the item and user tables by primary key after grouping, so the sort of the grouping reads
// the bill lines alone.
QString LineSums(const QString &key, const QString &sums, const QString &extraWhere = {})
{
    // The group by uses only the part of the key before " as ", so "cxyid as userid" groups by
    // cxyid while the outer query reads userid. extraWhere is pasted straight in front of kWhere,
    // so it must end in " and ": "cxyid<>0 and " gives "where cxyid<>0 and (fsrq between …)". The
    // having filter always tests the sum of amount, whatever sums are selected.
    return u"select "_s + key + u", "_s + sums + u" from t_bill_detail where "_s + extraWhere
           + kWhere + u" group by "_s + key.section(u" as "_s, 0, 0) + u" having "_s + kNotZero;
}

// Shared by the DailyTakings and CashierTakings queries, which sum whole bills from t_bill_header
// rather than lines; each alias must equal a field in TakingsColumns, or that column has no value.
const QString kTakings =
    u"sum(amount) as xsje, sum(jfjs) as jfhz, sum(xfcsjs) as cshz, sum(jfamount) as jfamounthz, "
    "sum(mlje) as mlhj, sum(czje) as czhj, sum(zkje) as zkhj, sum(xjje) as xsxj, "
    "sum(ylje) as xsyl, sum(ssje) as xsss, sum(zlje) as xszl, sum(kdsl) as kdhj"_s;

// Each stylist's period. Bookings kept (arrived, in service, paid) and no-shows are counted once
// a booking however many lines the stylist has in it; booked hours are the minutes the stylist is
// busy on lines not cancelled, worked hours the weekly hours times how often each weekday falls
// in the period (:w1..:w7); the lines served and their commission are the bill lines the stylist
// is the guide of, as the salesperson summary sums them; clients who booked again are the members
// of kept bookings who have another booking starting within 30 days (43200 minutes) after.
const QString kKept = u"y.zt in ('已到店', '服务中', '已结账')"_s;
// Each subquery is keyed by user and left-joined to t_user_info. The final where keeps a user only
// with booking, sales or weekly-hours data; r alone keeps no row. Occupancy is booked minutes ×
// 100 / worked minutes, for example 300 and 600 give 50; it is 0 when no hours are set, which
// avoids a division by zero. Statement binds :a2/:b2 and :a3/:b3 to the same period as :a/:b.
const QString kStaffSql =
    u"select u.userid, u.name, coalesce(b.kept, 0) as yysl, coalesce(b.noshow, 0) as sysl, "
    "coalesce(b.booked, 0) / 60.0 as yygs, coalesce(w.worked, 0) / 60.0 as gzgs, "
    "case when coalesce(w.worked, 0) > 0 then coalesce(b.booked, 0) * 100.0 / w.worked "
    "else 0 end as zyl, coalesce(s.je, 0) as xsje, coalesce(s.jj, 0) as xsjj, "
    "coalesce(r.hk, 0) as hkrs from t_user_info u "
    "left join (select d.cxyid, count(distinct case when "_s
    + kKept
    + u" then y.id end) as kept, count(distinct case when y.zt = '爽约' then y.id end) as "
      "noshow, sum(case when y.zt <> '已取消' then d.sc - d.clsj else 0 end) as booked "
      "from t_yy_detail d join t_yy y on y.id = d.yyid where d.ksrq between :a2 and :b2 "
      "group by d.cxyid) b on b.cxyid = u.userid "
      "left join (select userid, sum((jsfz - ksfz) * case xq when 1 then cast(:w1 as integer) "
      "when 2 then cast(:w2 as integer) when 3 then cast(:w3 as integer) when 4 then "
      "cast(:w4 as integer) when 5 then cast(:w5 as integer) when 6 then cast(:w6 as integer) "
      "else cast(:w7 as integer) end) as worked "
      "from t_yy_gzsj group by userid) w on w.userid = u.userid "
      "left join (select cxyid, sum(amount) as je, sum(jjtc) as jj from t_bill_detail where "
      "cxyid <> 0 and "_s
    + kWhere
    + u" group by cxyid) s on s.cxyid = u.userid "
      "left join (select d.cxyid, count(distinct y.memberid) as hk from t_yy_detail d "
      "join t_yy y on y.id = d.yyid where d.ksrq between :a3 and :b3 and y.memberid is not "
      "null and "_s
    + kKept
    + u" and exists (select 1 from t_yy y2 where y2.memberid = y.memberid and y2.id <> y.id "
      "and y2.ksfz > y.ksfz and y2.ksfz <= y.ksfz + 43200 and y2.zt <> '已取消') "
      "group by d.cxyid) r on r.cxyid = u.userid "
      "where b.cxyid is not null or s.cxyid is not null or w.userid is not null"_s;

// A report value that no case matches gets an empty query.
QString Sql(Report report)
{
    switch (report) {
    case Report::Ranking:
        // The margin percentage is worked out outside the grouping, from the already-summed je and
        // xsml. Item details are joined by goodsid afterwards.
        return u"select s.goodsid, g.goods, g.spec, g.unit, g.color, s.sl, s.je, s.xsjj, "
               "s.xsml, s.xsml/s.je*100 as xsmll, s.zdjj, s.zgjj from ("_s
               + LineSums(u"goodsid"_s,
                          u"sum(total) as sl, sum(amount) as je, sum(jjtc) as xsjj, "
                          "sum(ml) as xsml, min(price) as zdjj, max(price) as zgjj"_s)
               + u") s left join t_goods_info g on g.goodsid = s.goodsid"_s;
    case Report::Cashiers:
        return u"select s.userid, u.name, s.cgsl, s.cgje, s.xsml, s.xsml/s.cgje*100 as xsmll, "
               "s.xsjj from ("_s
               + LineSums(u"userid"_s,
                          u"sum(total) as cgsl, sum(amount) as cgje, sum(ml) as xsml, "
                          "sum(jjtc) as xsjj"_s)
               + u") s left join t_user_info u on u.userid = s.userid"_s;
    // The user id is aliased so this outer select reads the same userid column as the cashier
    // report.
    case Report::Salespeople:
        // Lines without a sales guide have none to be counted under.
        return u"select s.userid, u.name, s.cgsl, s.cgje, s.xsjj, s.xsml, "
               "s.xsml/s.cgje*100 as xsmll from ("_s
               + LineSums(u"cxyid as userid"_s,
                          u"sum(total) as cgsl, sum(amount) as cgje, sum(jjtc) as xsjj, "
                          "sum(ml) as xsml"_s,
                          u"cxyid<>0 and "_s)
               + u") s left join t_user_info u on u.userid = s.userid"_s;
    // This report joins no other table, so its margin percentage is computed inside the grouped
    // query from the raw sums.
    case Report::Days:
        return LineSums(u"fsrq"_s,
                        u"sum(total) as xssl, sum(amount) as xsje, sum(ml) as xsml, "
                        "sum(ml)/sum(amount)*100 as xsmll, sum(cb) as xscb, sum(jjtc) as xstc"_s);
    case Report::DailyTakings:
        // This reads bill headers directly, not LineSums, so no having filter is applied; a day
        // whose amounts net to zero still appears.
        return u"select fsrq, "_s + kTakings + u" from t_bill_header where "_s + kWhere
               + u" group by fsrq"_s;
    case Report::CashierTakings:
        return u"select s.userid, u.name, s.xsje, s.jfhz, s.cshz, s.jfamounthz, s.czhj, s.zkhj, "
               "s.mlhj, s.xsxj, s.xsyl, s.xsss, s.xszl, s.kdhj from (select userid, "_s
               + kTakings + u" from t_bill_header where "_s + kWhere
               + u" group by userid) s left join t_user_info u on u.userid = s.userid"_s;
    case Report::Staff:
        return kStaffSql;
    }
    return {};
}

using F = ColumnFormat;

// These trailing columns are shared by both takings reports, which differ only in the caption of
// the zkhj column. Every column here is summed.
QList<ColumnSpec> TakingsColumns(const QString &discountCaption)
{
    return {
        {u"xsje"_s, u"金额"_s, F::Money, true, 80},
        {u"jfhz"_s, u"积分结算"_s, F::Integer, true, 70},
        {u"cshz"_s, u"消费次数结算"_s, F::Integer, true, 90},
        {u"xsxj"_s, u"现金"_s, F::Money, true, 80},
        {u"xsyl"_s, u"银联"_s, F::Money, true, 80},
        {u"czhj"_s, u"充值卡"_s, F::Money, true, 80},
        {u"mlhj"_s, u"抹零优惠"_s, F::Money, true, 70},
        {u"zkhj"_s, discountCaption, F::Money, true, 70},
        {u"xsss"_s, u"实收"_s, F::Money, true, 80},
        {u"xszl"_s, u"找零"_s, F::Money, true, 70},
        {u"kdhj"_s, u"客单量"_s, F::Integer, true, 60},
        // Earned points may have decimals: they are shown as they are.
        {u"jfamounthz"_s, u"累计积分"_s, F::Number, true, 80},
    };
}

// The order in which definitions are appended is the order All() returns. Of() falls back to the
// first one, the ranking report.
QList<Definition> Build()
{
    QList<Definition> all;

    Definition ranking;
    ranking.report = Report::Ranking;
    ranking.window = u"Tt_sale_ls_hz"_s;
    ranking.title = u"零售出库排行"_s;
    ranking.columns = {
        {u"goodsid"_s, u"代号"_s, F::Text, false, 60},
        {u"goods"_s, u"商品名称"_s, F::Text, false, 150},
        {u"spec"_s, u"规格"_s, F::Text, false, 60},
        {u"unit"_s, u"单位"_s, F::Text, false, 50},
        {u"color"_s, u"颜色"_s, F::Text, false, 50},
        {u"sl"_s, u"数量"_s, F::Money, true, 70},
        {u"je"_s, u"金额"_s, F::Money, true, 80},
        {u"xsjj"_s, u"奖金提成"_s, F::Money, true, 70},
        {u"xsml"_s, u"毛利"_s, F::Money, true, 80},
        {u"xsmll"_s, u"毛利率"_s, F::Percent, false, 70},
        {u"zdjj"_s, u"最低售价"_s, F::Money, false, 70},
        {u"zgjj"_s, u"最高售价"_s, F::Money, false, 70},
    };
    ranking.countColumn = u"goods"_s;
    ranking.drillTo = SaleLineDetail::Opening::Item;
    ranking.drillField = u"goodsid"_s;
    ranking.drillWording = RefusalWording::Manager;
    ranking.gridHint = u"单击列标题按该列排行，双击查看该商品的零售明细"_s;
    ranking.chart = Chart::TopItems;
    ranking.chartLabel = u"goods"_s;
    ranking.chartValue = u"je"_s;
    // The number in the title is the same kTopItems that ChartOf uses to cut the bar list, so the
    // title matches the bar count whenever there are that many rows.
    ranking.chartTitle = u"金额前%1的商品"_s.arg(kTopItems);
    all << ranking;

    Definition cashiers;
    cashiers.report = Report::Cashiers;
    cashiers.window = u"Tt_sy_detail"_s;
    cashiers.title = u"收银员汇总"_s;
    cashiers.columns = {
        {u"userid"_s, u"代号"_s, F::Text, false, 60},
        {u"name"_s, u"收银员"_s, F::Text, false, 100},
        {u"cgsl"_s, u"数量"_s, F::Money, true, 80},
        {u"cgje"_s, u"金额"_s, F::Money, true, 90},
        {u"xsml"_s, u"毛利"_s, F::Money, true, 90},
        {u"xsmll"_s, u"毛利率"_s, F::Percent, false, 80},
        {u"xsjj"_s, u"奖金提成"_s, F::Money, true, 80},
    };
    cashiers.countColumn = u"name"_s;
    cashiers.drillTo = SaleLineDetail::Opening::Cashier;
    cashiers.drillField = u"userid"_s;
    cashiers.gridHint = u"双击查看该收银员的零售明细"_s;
    all << cashiers;

    Definition guides;
    guides.report = Report::Salespeople;
    guides.window = u"Tt_cx_detail"_s;
    guides.title = u"促销员汇总"_s;
    guides.columns = {
        {u"userid"_s, u"代号"_s, F::Text, false, 60},
        {u"name"_s, u"促销员"_s, F::Text, false, 100},
        {u"cgsl"_s, u"数量"_s, F::Money, true, 80},
        {u"cgje"_s, u"金额"_s, F::Money, true, 90},
        {u"xsjj"_s, u"奖金提成"_s, F::Money, true, 80},
        {u"xsml"_s, u"毛利"_s, F::Money, true, 90},
        {u"xsmll"_s, u"毛利率"_s, F::Percent, false, 80},
    };
    guides.countColumn = u"name"_s;
    guides.drillTo = SaleLineDetail::Opening::Salesperson;
    guides.drillField = u"userid"_s;
    guides.gridHint = u"双击查看该促销员的零售明细"_s;
    all << guides;

    Definition days;
    days.report = Report::Days;
    days.window = u"Tt_rxs_ls_detail"_s;
    days.title = u"零售日汇总"_s;
    days.columns = {
        {u"fsrq"_s, u"销售日期"_s, F::Date, false, 100},
        {u"xssl"_s, u"数量"_s, F::Money, true, 80},
        {u"xsje"_s, u"金额"_s, F::Money, true, 90},
        {u"xstc"_s, u"奖金提成"_s, F::Money, true, 80},
        {u"xsml"_s, u"毛利"_s, F::Money, true, 90},
        {u"xsmll"_s, u"毛利率"_s, F::Percent, false, 80},
    };
    days.countColumn = u"fsrq"_s;
    days.openingDays = 7;
    days.drillTo = SaleLineDetail::Opening::Day;
    days.drillField = u"fsrq"_s;
    days.drillWording = RefusalWording::Manager;
    days.gridHint = u"双击查看当天的零售明细"_s;
    days.helpBox = u"POS零售日统计"_s;
    days.chart = Chart::PerDay;
    days.chartLabel = u"fsrq"_s;
    days.chartValue = u"xsje"_s;
    days.chartTitle = u"每日零售金额"_s;
    all << days;

    Definition takings;
    takings.report = Report::DailyTakings;
    takings.window = u"Tt_sy_rhz"_s;
    takings.title = u"收银日汇总"_s;
    // The date column comes first and the shared takings columns follow it.
    takings.columns = {{u"fsrq"_s, u"日期"_s, F::Date, false, 100}};
    takings.columns << TakingsColumns(u"折让金额"_s);
    takings.countColumn = u"fsrq"_s;
    takings.drillTo = SaleLineDetail::Opening::TakingsDay;
    takings.drillField = u"fsrq"_s;
    takings.gridHint = u"双击查看单据明细"_s;
    takings.focusSearchButton = true;
    takings.chart = Chart::PerDay;
    takings.chartLabel = u"fsrq"_s;
    takings.chartValue = u"xsss"_s;
    takings.chartTitle = u"每日实收"_s;
    all << takings;

    Definition perCashier;
    perCashier.report = Report::CashierTakings;
    perCashier.window = u"Tt_syy_hz"_s;
    perCashier.title = u"收银员收银汇总"_s;
    perCashier.columns = {{u"userid"_s, u"代号"_s, F::Text, false, 60},
                          {u"name"_s, u"收银员"_s, F::Text, false, 90}};
    perCashier.columns << TakingsColumns(u"折扣金额"_s);
    perCashier.countColumn = u"name"_s;
    perCashier.drillTo = SaleLineDetail::Opening::TakingsCashier;
    perCashier.drillField = u"userid"_s;
    perCashier.gridHint = u"双击查看单据明细"_s;
    all << perCashier;

    Definition staff;
    staff.report = Report::Staff;
    staff.window = u"Tt_yg_yj"_s;
    staff.title = u"员工业绩"_s;
    staff.columns = {
        {u"userid"_s, u"代号"_s, F::Text, false, 60},
        {u"name"_s, u"员工"_s, F::Text, false, 90},
        {u"yysl"_s, u"到店预约"_s, F::Integer, true, 70},
        {u"sysl"_s, u"爽约"_s, F::Integer, true, 60},
        {u"yygs"_s, u"预约工时"_s, F::Money, true, 80},
        {u"gzgs"_s, u"工作工时"_s, F::Money, true, 80},
        {u"zyl"_s, u"占用率"_s, F::Percent, false, 70},
        {u"xsje"_s, u"服务金额"_s, F::Money, true, 90},
        {u"xsjj"_s, u"奖金提成"_s, F::Money, true, 80},
        {u"hkrs"_s, u"30天内再约"_s, F::Integer, true, 80},
    };
    staff.countColumn = u"name"_s;
    staff.openingDays = 7;
    // The staff report drills into the salesperson detail by userid because its service amount
    // comes from the bill lines where the user is the guide (cxyid).
    staff.drillTo = SaleLineDetail::Opening::Salesperson;
    staff.drillField = u"userid"_s;
    staff.gridHint = u"双击查看该员工服务的零售明细"_s;
    staff.chart = Chart::TopItems;
    staff.chartLabel = u"name"_s;
    staff.chartValue = u"xsje"_s;
    staff.chartTitle = u"员工服务金额"_s;
    all << staff;

    return all;
}

// A linear search over the definition's columns. It returns the first match, or -1 when no column
// has that field, including an empty field.
int ColumnIndex(const Definition &d, const QString &field)
{
    for (int i = 0; i < d.columns.size(); ++i)
        if (d.columns.at(i).field == field)
            return i;
    return -1;
}

} // namespace

const QList<Definition> &All()
{
    // A function-local static is built once on first call, and that initialisation is thread-safe
    // in C++11. The list lives for the rest of the program, so references from Of() and pointers
    // from ForWindow() stay valid.
    static const QList<Definition> all = Build();
    return all;
}

const Definition &Of(Report report)
{
    for (const Definition &d : All())
        if (d.report == report)
            return d;
    // An unknown report gets the first definition, not an error. The list is never empty because
    // Build() appends seven.
    return All().first();
}

const Definition *ForWindow(const QString &window)
{
    for (const Definition &d : All())
        if (d.window == window)
            return &d;
    // The caller must handle null; a window with no retail report definition gets nullptr.
    return nullptr;
}

SqlStatement Statement(Report report, const Period &period)
{
    SqlStatement st{Sql(report), {}};
    // Every report binds :a and :b. Only the staff query uses the extra names bound below.
    st.bind(u"a"_s, period.start).bind(u"b"_s, period.end);
    if (report == Report::Staff) {
        st.bind(u"a2"_s, period.start).bind(u"b2"_s, period.end);
        st.bind(u"a3"_s, period.start).bind(u"b3"_s, period.end);
        // The array is indexed by QDate::dayOfWeek(), 1 for Monday through 7 for Sunday, so slot 0
        // stays unused. Both ends of the period count: Monday the 1st through Sunday the 14th
        // gives 2 for each weekday. An invalid start date leaves every count at 0. In the SQL, any
        // xq outside 1–6 takes the Sunday count :w7.
        int days[8] = {};
        for (QDate d = period.start.date(); d.isValid() && d <= period.end.date(); d = d.addDays(1))
            ++days[d.dayOfWeek()];
        for (int w = 1; w <= 7; ++w)
            st.bind(u"w"_s + QString::number(w), days[w]);
    }
    return st;
}

ChartData ChartOf(const Definition &definition, const QList<QVariantList> &rows)
{
    ChartData chart;
    chart.title = definition.chartTitle;
    const int label = ColumnIndex(definition, definition.chartLabel);
    const int value = ColumnIndex(definition, definition.chartValue);
    // When the label or value field is not among the columns, as with a definition that sets no
    // chart fields, the chart keeps only its title and has no bars.
    if (label < 0 || value < 0)
        return chart;

    switch (definition.chart) {
    case Chart::None:
        break;
    case Chart::PerDay: {
        QMap<QDate, double> days;
        for (const QVariantList &row : rows) {
            // The label text is parsed as a date. Rows that do not parse are skipped, and rows
            // with the same day are added together.
            const QDate day = ParseDateTime(row.value(label).toString()).date();
            if (day.isValid())
                days[day] += row.value(value).toDouble();
        }
        // The span is measured in calendar days, not in rows: data on Jan 1 and Jan 31 alone spans
        // 31 days. So a few far-apart days can still switch the chart to monthly bars once the
        // span exceeds kMostDays.
        const bool byMonth =
            !days.isEmpty() && days.firstKey().daysTo(days.lastKey()) + 1 > kMostDays;
        chart.axisTitle = byMonth ? u"月份"_s : u"日期"_s;
        QMap<QDate, double> bars;
        if (byMonth) {
            for (auto it = days.cbegin(); it != days.cend(); ++it)
                bars[QDate(it.key().year(), it.key().month(), 1)] += it.value();
        } else {
            bars = days;
        }
        for (auto it = bars.cbegin(); it != bars.cend(); ++it)
            chart.bars.append({it.key().toString(byMonth ? u"yyyy-MM"_s : u"MM-dd"_s), it.value()});
        break;
    }
    case Chart::TopItems: {
        // goodsid is a column only in the ranking definition, so for the staff chart id is -1 and
        // an empty name stays empty.
        chart.axisTitle = definition.report == Report::Staff ? u"员工"_s : u"商品"_s;
        const int id = ColumnIndex(definition, u"goodsid"_s);
        QList<ChartBar> all;
        all.reserve(rows.size());
        for (const QVariantList &row : rows) {
            QString name = row.value(label).toString();
            // An item with an empty name is labelled with its goods id instead.
            if (name.isEmpty() && id >= 0)
                name = row.value(id).toString();
            all.append({name, row.value(value).toDouble()});
        }
        // Largest first; equal amounts keep the grid's order.
        std::stable_sort(all.begin(), all.end(), [](const ChartBar &x, const ChartBar &y) {
            return x.value > y.value;
        });
        // mid() takes at most kTopItems bars, or all of them when there are fewer rows.
        chart.bars = all.mid(0, kTopItems);
        break;
    }
    }
    return chart;
}

} // namespace mv::RetailStats
