/*
 * These tests check that NextId and NextPackNo draw numbers on every engine. An id is the largest
 * existing number of its kind plus one, so gaps are never refilled, and a deleted top row frees
 * its number again. Pack numbers instead come from a counter row per goods id, kept in a separate
 * table for each pack kind.
 */
#include <gtest/gtest.h>

#include "core/data/db.h"
#include "core/data/ids.h"
#include "engines.h"
#include "memberrows.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

class IdsTest : public test::EngineTest
{
protected:
};
INSTANTIATE_TEST_SUITE_P(Engines, IdsTest, test::AllEngines(), test::EngineName);

// On an empty file each kind starts at 1. Users start at 2 only because of the administrator row.
TEST_P(IdsTest, EveryKindStartsAtOneOnAnEmptyFile)
{
    // The shipped file holds the administrator (user 1), so users continue at 2.
    EXPECT_EQ(NextId(db, IdKind::User), 2);
    for (IdKind k :
         {IdKind::Customer, IdKind::Bill, IdKind::Settlement, IdKind::Member, IdKind::Item})
        EXPECT_EQ(NextId(db, k), 1) << static_cast<int>(k);
}

TEST_P(IdsTest, NextIdIsLargestPlusOneAndLeavesGaps)
{
    for (int id : {1, 2, 7}) {
        test::InsertMember(
            db, {.memberid = id, .card = u"C"_s + QString::number(id), .member = u"会员"_s});
        Query(db, u"insert into t_goods_info(goodsid, goods) values(:a, :b)"_s)
            .bind(u"a"_s, id)
            .bind(u"b"_s, u"洗剪吹"_s)
            .exec();
    }
    // With ids 1, 2 and 7 present, both kinds give 7 + 1 = 8, not the first gap 3.
    EXPECT_EQ(NextId(db, IdKind::Member), 8);
    EXPECT_EQ(NextId(db, IdKind::Item), 8);

    db.exec(u"delete from t_user_info"_s);
    EXPECT_EQ(NextId(db, IdKind::User), 1);
}

TEST_P(IdsTest, BillNumbersFollowTheHeaders)
{
    for (int id : {1, 2, 7})
        Query(db, u"insert into t_bill_header(bseqid, ywlx, fsrq) values(:a, '零售', :b)"_s)
            .bind(u"a"_s, id)
            .bind(u"b"_s, QDateTime(QDate(2025, 1, id), QTime(9, 0)))
            .exec();
    EXPECT_EQ(NextId(db, IdKind::Bill), 8);
    db.exec(u"delete from t_bill_header where bseqid=7"_s);
    // Once the header numbered 7 is deleted, the largest is 2, so 3 is drawn. A freed top number
    // is reused.
    EXPECT_EQ(NextId(db, IdKind::Bill), 3);
}

TEST_P(IdsTest, PackNumbers)
{
    EXPECT_EQ(NextPackNo(db, 5, PackKind::Sale), 1);
    EXPECT_EQ(NextPackNo(db, 5, PackKind::Return), 1);
    // Sales are counted in t_packthno, returns in t_packno.
    db.exec(u"insert into t_packthno(goodsid, packthno) values(5, 4)"_s);
    db.exec(u"insert into t_packno(goodsid, packno) values(5, 9)"_s);
    // Each pack number is the stored counter plus one: 4 + 1 = 5 for a sale and 9 + 1 = 10 for a
    // return. Goods 6 has no counter row, so it starts at 1.
    EXPECT_EQ(NextPackNo(db, 5, PackKind::Sale), 5);
    EXPECT_EQ(NextPackNo(db, 5, PackKind::Return), 10);
    EXPECT_EQ(NextPackNo(db, 6, PackKind::Sale), 1);
}

} // namespace
