#include <gtest/gtest.h>

#include "core/admin/rights.h"
#include "core/admin/session.h"
#include "core/data/db.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

class Rights : public test::EngineTest
{};
INSTANTIATE_TEST_SUITE_P(Engines, Rights, test::AllEngines(), test::EngineName);

TEST_P(Rights, HeldOnlyByTheExactNameAndUser)
{
    Query(db, u"insert into t_user_info(userid, userbh, name) values(2, '2', '李四')"_s).exec();
    Query(db, u"insert into t_user_qx(userid, qxmc) values(2, '单据明细')"_s).exec();

    EXPECT_TRUE(HasRight(db, 1, u"单据目录"_s)); // the shipped administrator holds every right
    EXPECT_TRUE(HasRight(db, 2, u"单据明细"_s));
    EXPECT_FALSE(HasRight(db, 2, u"单据目录"_s));
    EXPECT_FALSE(HasRight(db, 2, u"单据"_s));      // no prefix match
    EXPECT_FALSE(HasRight(db, 2, u"单据明细 "_s)); // nor a trimmed one
    EXPECT_FALSE(HasRight(db, 3, u"单据明细"_s));  // another user's right does not count
}

// The administrator is known by name and passes only the rights editor's right without a row;
// anyone else, and the administrator for any other right, needs the row.
TEST_P(Rights, MayUseAppliesTheAdministratorRuleToTheRightsEditorOnly)
{
    Query(db, u"insert into t_user_info(userid, userbh, name) values(2, '2', '李四')"_s).exec();
    Query(db, u"delete from t_user_qx"_s).exec();
    Query(db, u"insert into t_user_qx(userid, qxmc) values(2, '会员管理')"_s).exec();
    const Session admin{1, u"系统管理员"_s, {}};
    const Session clerk{2, u"李四"_s, {}};
    const Session namedLikeAdmin{2, u"系统管理员 "_s, {}}; // not the administrator

    const struct
    {
        const Session &session;
        QString right;
        bool expected;
    } cases[] = {
        {admin, kRightsRight, true},
        {admin, u"会员管理"_s, false},
        {admin, {}, true},
        {clerk, kRightsRight, false},
        {clerk, u"会员管理"_s, true},
        {clerk, u"会员跟踪"_s, false},
        {namedLikeAdmin, kRightsRight, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MayUse(db, c.session, c.right), c.expected)
            << c.session.userName.toStdString() << " / " << c.right.toStdString();
}

TEST(RightsRefusal, Texts)
{
    EXPECT_EQ(RefusalText(RefusalWording::Manager, u"单据目录"_s),
              u"您没有[单据目录]权限，请联系系统管理赋予权限"_s);
    EXPECT_EQ(RefusalText(RefusalWording::Administrator, u"销售退回"_s),
              u"您没有[销售退回]权限，请联系系统管理员赋予权限"_s);
}

} // namespace
