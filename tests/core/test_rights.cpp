#include <gtest/gtest.h>

#include "core/admin/rights.h"
#include "core/data/db.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

TEST(Rights, HeldOnlyByTheExactNameAndUser)
{
    test::TestHome home;
    Db db;
    home.openData(db);
    Query(db, u"insert into t_user_info(userid, userbh, name) values(2, '2', '李四')"_s).exec();
    Query(db, u"insert into t_user_qx(userid, qxmc) values(2, '单据明细')"_s).exec();

    EXPECT_TRUE(HasRight(db, 1, u"单据目录"_s)); // the shipped administrator holds every right
    EXPECT_TRUE(HasRight(db, 2, u"单据明细"_s));
    EXPECT_FALSE(HasRight(db, 2, u"单据目录"_s));
    EXPECT_FALSE(HasRight(db, 2, u"单据"_s));      // no prefix match
    EXPECT_FALSE(HasRight(db, 2, u"单据明细 "_s)); // nor a trimmed one
    EXPECT_FALSE(HasRight(db, 3, u"单据明细"_s));  // another user's right does not count
}

TEST(Rights, RefusalTexts)
{
    EXPECT_EQ(RefusalText(RefusalWording::Manager, u"单据目录"_s),
              u"您没有[单据目录]权限，请联系系统管理赋予权限"_s);
    EXPECT_EQ(RefusalText(RefusalWording::Administrator, u"销售退回"_s),
              u"您没有[销售退回]权限，请联系系统管理员赋予权限"_s);
}

} // namespace
