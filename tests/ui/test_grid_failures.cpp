#include <functional>
#include <gtest/gtest.h>

#include <QDialog>

#include "scripted.h"
#include "ui/admin/f_csh.h"
#include "ui/admin/f_rc.h"
#include "ui/admin/f_user_info.h"
#include "ui/context/appcontext.h"
#include "ui/widgets/datagrid.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

struct GridFailures : test::WindowFixture
{
    void SetUp() override
    {
        ctx.session().userId = 1;
        ctx.session().userName = u"系统管理员"_s;
    }
};

// Grids a window's form places (rather than the query frame) tell the cashier when a sort
// fails, as every other grid does, and keep the rows they show. Each case takes away what its
// grid reads; the log view reads the users too, so it goes first.
TEST_F(GridFailures, GridsPlacedByAFormReportAFailedSort)
{
    const struct
    {
        const char *window;
        std::function<std::unique_ptr<QDialog>(AppContext &)> open;
        QString grid;
        QString drop;
    } cases[] = {
        {"Tt_csh",
         [](AppContext &app) {
             return std::make_unique<Tt_csh>(app);
         },
         u"logGrid"_s,
         u"drop view t_log_detail"_s},
        {"Tt_user_info",
         [](AppContext &app) {
             return std::make_unique<Tt_user_info>(app, Tt_user_info::Manage);
         },
         u"usersGrid"_s,
         u"drop table t_user_info"_s},
        {"Tt_rc",
         [](AppContext &app) {
             return std::make_unique<Tt_rc>(app, Tt_rc::Today);
         },
         u"grid"_s,
         u"drop table t_rc"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        const std::unique_ptr<QDialog> w = c.open(ctx);
        w->show();
        auto *grid = w->findChild<DataGrid *>(c.grid);
        ASSERT_NE(grid, nullptr);
        const int rows = grid->rowCount();
        ctx.db().exec(c.drop);
        prompt->expect(
            test::ScriptedPrompt::Kind::Error,
            u"提示"_s,
            u"排序没有完成，列表仍按原来的顺序显示。请重试，如果仍然失败，请联系技术支持。"_s);
        grid->sortBy(grid->columns().first().field, Qt::DescendingOrder);
        EXPECT_TRUE(prompt->done());
        EXPECT_EQ(grid->rowCount(), rows);
    }
}

} // namespace
