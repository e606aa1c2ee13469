/*
 * Checks MemberPrice on every engine: each case writes the level "金卡" and one member carrying a
 * level, then prices a retail amount by card. The level's discount applies only while the member's
 * level exists and its switch is on; otherwise retail stands with the non-discount remark.
 */
#include <gtest/gtest.h>

#include "core/data/db.h"
#include "core/members/pricerule.h"
#include "engines.h"
#include "memberrows.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

struct PriceCase
{
    const char *label;
    const char *levelOfMember; // hydj the member carries
    int discount;              // djzk of the level "金卡"
    bool discountOn;           // zkqy of the level "金卡"
    double retail;
    double price;
    const char16_t *remark;
};

class MemberPriceRule : public test::EngineTest
{};
INSTANTIATE_TEST_SUITE_P(Engines, MemberPriceRule, test::AllEngines(), test::EngineName);

TEST_P(MemberPriceRule, FollowsTheMembersLevel)
{
    const PriceCase cases[] = {
        {"85 % of 10.00", "金卡", 85, true, 10.00, 8.50, u"会员85折扣"},
        {"85 % of 9.99 in cents", "金卡", 85, true, 9.99, 8.49, u"会员85折扣"},
        {"discount switched off", "金卡", 85, false, 10.00, 10.00, u"非折扣会员"},
        {"level deleted or renamed", "银卡", 85, true, 10.00, 10.00, u"非折扣会员"},
        {"0 % sells at nothing", "金卡", 0, true, 12.30, 0.00, u"会员0折扣"},
        {"100 % is the retail price", "金卡", 100, true, 12.30, 12.30, u"会员100折扣"},
    };
    for (const PriceCase &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case inserts member 1 and the level again, so every case starts from fresh data.
        freshData();
        Query level(db, u"insert into t_member_dj(hydj, djzk, zkqy) values('金卡', :k, :q)"_s);
        level.bind(u":k"_s, c.discount);
        level.bind(u":q"_s, c.discountOn);
        level.exec();
        // The member row's own djzk of 50 never sets the price: the first case expects 85 % of
        // 10.00 = 8.50, so the level's djzk wins.
        Query member(db,
                     u"insert into t_member(memberid, card, member, hydj, djzk) "
                     u"values(1, 'A001', '张三', :l, 50)"_s);
        member.bind(u":l"_s, QString::fromUtf8(c.levelOfMember));
        member.exec();

        // The card has spaces around it, so it must still find 'A001'.
        const MemberPriceResult r = MemberPrice(db, u" A001 "_s, c.retail);
        EXPECT_DOUBLE_EQ(r.price, c.price);
        EXPECT_EQ(r.remark, QString::fromUtf16(c.remark));
    }
}

TEST_P(MemberPriceRule, NoCardOrUnknownCardPaysRetailWithoutRemark)
{
    db.exec(u"insert into t_member_dj(hydj, djzk, zkqy) values('金卡', 85, 1)"_s);
    test::InsertMember(db,
                       {.memberid = 1, .card = u"A001"_s, .member = u"张三"_s, .hydj = u"金卡"_s});

    // Empty, blank, unknown and quote-laden cards must all find nobody.
    for (const QString &card : {u""_s, u"   "_s, u"B002"_s, u"A001' or '1'='1"_s}) {
        const MemberPriceResult r = MemberPrice(db, card, 10.0);
        EXPECT_DOUBLE_EQ(r.price, 10.0) << card.toStdString();
        EXPECT_TRUE(r.remark.isEmpty()) << card.toStdString();
    }
}

} // namespace
