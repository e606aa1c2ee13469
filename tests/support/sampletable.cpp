/*
 * Builds a fixed five-column retail sales table in the shape a grid hands to export and print. It
 * has four set rows, any number of identical extra rows, and the category column as the group
 * column on request.
 */
#include "sampletable.h"

using namespace Qt::StringLiterals;

namespace mv::test {

TableData SampleSales(bool grouped, const QString &specialName, int extraRows)
{
    TableData t;
    t.title = u"零售出库明细"_s;
    t.columns = {
        {u"fsrq"_s, u"日期"_s, ColumnFormat::Date},
        {u"goods"_s, u"商品名称"_s, ColumnFormat::Text},
        {u"class"_s, u"类别"_s, ColumnFormat::Text},
        {u"sl"_s, u"数量"_s, ColumnFormat::Integer, true},
        {u"je"_s, u"金额"_s, ColumnFormat::Money, true},
    };
    t.rows = {
        {u"2026-05-01 09:15:00"_s, u"洗发水"_s, u"洗护"_s, 2, 36.5},
        {u"2026-05-02 10:00:00"_s, u"剪发"_s, u"美发"_s, 1, 30},
        {u"2026-05-02 11:30:00"_s, u"护发素"_s, u"洗护"_s, -1, -18.25},
        {u"2026-05-03 16:45:00"_s, specialName, u"美发"_s, 1, 199.999},
    };
    // Extra rows are numbered from 1 in their names.
    for (int i = 0; i < extraRows; ++i)
        t.rows.append({u"2026-05-04 08:00:00"_s, u"护理%1"_s.arg(i + 1), u"洗护"_s, 1, 10});
    // Column index 2 is the category; -1 means no grouping.
    t.groupColumn = grouped ? 2 : -1;
    return t;
}

} // namespace mv::test
