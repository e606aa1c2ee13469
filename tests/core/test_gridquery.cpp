#include <gtest/gtest.h>

#include <QSqlRecord>

#include "core/data/db.h"
#include "core/reports/gridquery.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

struct GridQueryFixture : test::EngineTest
{
    void SetUp() override
    {
        test::EngineTest::SetUp();
        if (IsSkipped())
            return;
        db.exec(
            u"create table t_lines(k text, \"odd\"\"name\" text, amount double precision, n integer)"_s);
        db.exec(u"insert into t_lines values('a', 'x', 1.5, 1), ('b', 'y', 2.25, 2), "
                "('a', 'z', 10, 3), (null, 'w', 4, 4)"_s);
    }
    QList<qint64> column(const SqlStatement &st, const QString &field)
    {
        Query q(db, st.sql);
        for (const auto &[name, value] : st.binds)
            q.bind(name, value);
        q.exec();
        QList<qint64> out;
        while (q.next())
            out << q.integer(field);
        return out;
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, GridQueryFixture, test::AllEngines(), test::EngineName);

const QList<ColumnSpec> kColumns = {{u"k"_s, u"键"_s},
                                    {u"odd\"name"_s, u"名"_s},
                                    {u"amount"_s, u"金额"_s, ColumnFormat::Money, true},
                                    {u"n"_s, u"序"_s, ColumnFormat::Integer, true}};

// The count and sums come from one aggregate over the statement, its binds passed on; groups
// are keyed by their value with null apart from the empty text.
TEST_P(GridQueryFixture, TotalsOverTheStatementAndPerGroup)
{
    const SqlStatement st{u"select * from t_lines where n >= :from"_s, {{u"from"_s, 2}}};
    const GridQuery query(kColumns, u"k"_s);
    const GridTotals all = query.totals(db, st);
    EXPECT_EQ(all.count, 3);
    EXPECT_EQ(all.sums, (QList<double>{0, 0, 16.25, 9}));

    const QHash<QString, GridTotals> groups = query.groupTotals(db, st);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups.value(u"a"_s).count, 1);
    EXPECT_EQ(groups.value(u"b"_s).sums.at(2), 2.25);
    EXPECT_EQ(groups.value(GridQuery::groupKey(QVariant())).count, 1);
    EXPECT_NE(GridQuery::groupKey(QVariant()), GridQuery::groupKey(QString()));

    EXPECT_TRUE(GridQuery(kColumns, {}).groupTotals(db, st).isEmpty());
    const GridTotals none = query.totals(db, {u"select * from t_lines where 1 = 0"_s, {}});
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.sums, (QList<double>{0, 0, 0, 0}));
}

// The shown order: the group first, then the clicked column either way; a quoted field name
// stays one identifier.
TEST_P(GridQueryFixture, OrderedByGroupThenColumn)
{
    const SqlStatement st{u"select * from t_lines where n <= :to"_s, {{u"to"_s, 3}}};
    EXPECT_EQ(GridQuery(kColumns, {}).ordered(st, -1, true).sql, st.sql);
    EXPECT_EQ(column(GridQuery(kColumns, {}).ordered(st, 2, false), u"n"_s),
              (QList<qint64>{3, 2, 1}));
    EXPECT_EQ(column(GridQuery(kColumns, u"k"_s).ordered(st, 3, false), u"n"_s),
              (QList<qint64>{3, 1, 2}));
    EXPECT_EQ(column(GridQuery(kColumns, {}).ordered(st, 1, true), u"n"_s),
              (QList<qint64>{1, 2, 3})); // x, y, z
    EXPECT_EQ(GridQuery::quoted(u"odd\"name"_s), u"\"odd\"\"name\""_s);
}

// The grid reads only the fields it keeps that the statement has, spelled as the result spells
// them; a field the statement lacks is left out rather than failing the statement.
TEST_P(GridQueryFixture, SelectsOnlyTheKeptFieldsTheResultHas)
{
    const SqlStatement st{u"select * from t_lines where n <= :to"_s, {{u"to"_s, 3}}};
    const QStringList result = GridQuery::resultFields(db, st);
    // The file's driver gives names without their double quotes; the server's as they are.
    const QString odd = db.isServer() ? u"odd\"name"_s : u"oddname"_s;
    EXPECT_EQ(result, (QStringList{u"k"_s, odd, u"amount"_s, u"n"_s}));
    const QStringList kept =
        GridQuery::presentFields({u"N"_s, u"missing"_s, u"AMOUNT"_s, u"n"_s}, result);
    EXPECT_EQ(kept, (QStringList{u"n"_s, u"amount"_s}));

    Query q(db, GridQuery(kColumns, {}).ordered(st, 2, false, kept));
    q.exec();
    EXPECT_EQ(q.raw().record().count(), 2);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(u"n"_s), 3);
    EXPECT_EQ(q.real(u"amount"_s), 10.0);
    // Without a sort the fields are still narrowed.
    EXPECT_NE(GridQuery(kColumns, {}).ordered(st, -1, true, kept).sql, st.sql);
}

} // namespace
