// Searches find the same rows on the data file and on the server: LIKE ignores the case of ASCII
// letters on every column, and an escaped wildcard matches itself.
#include <algorithm>
#include <gtest/gtest.h>

#include "builders.h"
#include "core/catalogue/goods.h"
#include "core/data/db.h"
#include "core/data/dialect.h"
#include "core/data/sqltext.h"
#include "engines.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

class SearchCase : public test::EngineTest
{
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        if (IsSkipped())
            return;
        // goods is a case-blind column on the server, spec a plain text one.
        const std::pair<const char16_t *, const char16_t *> items[] = {
            {u"ABC洗发水", u"Big Bottle"},
            {u"abc护理", u"big bottle"},
            {u"洗剪吹", u"短发"},
            {u"满50%折扣", u"50% off"},
            {u"满50元", u"50 yuan"},
            {u"a_b", u"a_b"},
            {u"axb", u"axb"},
        };
        qint64 id = 0;
        for (const auto &[goods, spec] : items) {
            test::ItemRow item;
            item.goodsid = ++id;
            item.goods = QString::fromUtf16(goods);
            test::AddItem(db, item);
            Query(db, u"update t_goods_info set spec=:s where goodsid=:g"_s)
                .bind(u"s"_s, QString::fromUtf16(spec))
                .bind(u"g"_s, id)
                .exec();
        }
    }
    // The ids a search statement finds, in id order.
    QList<qint64> found(const SqlStatement &st)
    {
        Query q(db, st);
        q.exec();
        QList<qint64> ids;
        while (q.next())
            ids << q.integer(u"goodsid"_s);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The form of every fuzzy search builder, on any column.
    QList<qint64> contains(const QString &column, const QString &text)
    {
        RequireIdentifier(column);
        return found(SqlStatement{
            u"select goodsid from t_goods_info where "_s + column + u" like :a escape '\\'"_s,
            {}}.bind(u"a"_s, u'%' + LikeEscaped(text) + u'%'));
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, SearchCase, test::AllEngines(), test::EngineName);

TEST_P(SearchCase, LikeIgnoresAsciiCaseAndKeepsEscapedWildcards)
{
    const struct
    {
        const char16_t *text;
        QList<qint64> goods; // found by the item name
        QList<qint64> spec;  // found by the item's size and model (spec column)
    } cases[] = {
        {u"abc", {1, 2}, {}},
        {u"ABC", {1, 2}, {}},
        {u"aBc洗", {1}, {}},
        {u"BIG", {}, {1, 2}},
        {u"big bottle", {}, {1, 2}},
        {u"洗", {1, 3}, {}},
        {u"短发", {}, {3}},
        {u"50%", {4}, {4}},
        {u"50", {4, 5}, {4, 5}},
        {u"a_b", {6}, {6}},
        {u"A_B", {6}, {6}},
        {u"x", {7}, {7}},
        {u"%", {4}, {4}},
        {u"_", {6}, {6}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(contains(u"goods"_s, text), c.goods);
        EXPECT_EQ(contains(u"spec"_s, text), c.spec);
    }
    // The catalogue's own search strip, by name.
    EXPECT_EQ(found(GoodsList::Search(2, u"ABC"_s, false)), (QList<qint64>{1, 2}));
    EXPECT_EQ(found(GoodsList::Search(2, u"50%"_s, false)), (QList<qint64>{4}));
}

TEST(ServerSql, LikeBecomesIlikeOutsideLiteralsNamesAndComments)
{
    const struct
    {
        const char16_t *in;
        const char16_t *out;
    } cases[] = {
        {u"select 1 where a like :a", u"select 1 where a ilike :a"},
        {u"select 1 where a LIKE :a escape '\\'", u"select 1 where a ilike :a escape '\\'"},
        {u"where a not like 'x' or b like\n'y'", u"where a not ilike 'x' or b ilike\n'y'"},
        {u"where a ilike :a", u"where a ilike :a"},
        {u"select 'like it''s like' as t", u"select 'like it''s like' as t"},
        {u"select \"like\" from t", u"select \"like\" from t"},
        {u"select unlike, like_x, xlike from t -- like\nwhere a like :b",
         u"select unlike, like_x, xlike from t -- like\nwhere a ilike :b"},
        {u"select /* like */ a from t where (a)like(:b)",
         u"select /* like */ a from t where (a)ilike(:b)"},
        {u"select count(*) from t_sale", u"select count(*) from t_sale"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ServerSql(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));
}

// Letters beyond ASCII: the file folds ASCII letters only, the server folds every letter its
// character type knows (the test server's C.UTF-8, as a shop's UTF-8 server): a full-width
// "ＡＢＣ" is found by "ａｂｃ" there, and also by an equal comparison on a case-blind column.
// README states the difference.
TEST_P(SearchCase, FullWidthLettersFoldOnlyOnTheServer)
{
    test::ItemRow item;
    item.goodsid = 8;
    item.goods = u"ＡＢＣ全角"_s;
    test::AddItem(db, item);
    const bool server = GetParam() == Engine::Server;
    const QList<qint64> folded = server ? QList<qint64>{8} : QList<qint64>{};
    EXPECT_EQ(contains(u"goods"_s, u"ａｂｃ"_s), folded);
    EXPECT_EQ(contains(u"goods"_s, u"ＡＢＣ"_s), (QList<qint64>{8}));
    EXPECT_EQ(found(SqlStatement{u"select goodsid from t_goods_info where goods = :a"_s, {}}.bind(
                  u"a"_s, u"ａｂｃ全角"_s)),
              folded);
    // ASCII letters fold on both, next to the full-width ones.
    EXPECT_EQ(contains(u"goods"_s, u"abc洗"_s), (QList<qint64>{1}));
}

} // namespace
