/*
 * Drives the initialisation window, whose buttons each clear or zero one kind of data after a Yes,
 * with the clock fixed at 2026-03-09 14:05:07 and the operator set to user 1. Each button's result
 * is checked through the prompts it raises, the row it adds to t_log and the window's log grid.
 * The four range buttons take their limits from the date pickers dtp1 to dtp8, in pairs. A last
 * test makes deletes abort and checks that a failure leaves tables and log unchanged.
 */
#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QPushButton>

#include "scripted.h"
#include "testhome.h"
#include "ui/admin/f_csh.h"
#include "ui/context/appcontext.h"
#include "ui/context/helpboard.h"
#include "ui/widgets/datagrid.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

using Kind = test::ScriptedPrompt::Kind;
using Answer = Prompt::Answer;

const QDate kToday(2026, 3, 9);

// Records each show and hide with its caption, so the order of the window's calls can be compared.
struct RecordingHelpBoard : HelpBoard
{
    QStringList events;
    void showHelp(const QString &caption) override
    {
        events << u"show "_s + caption;
    }
    void hideHelp(const QString &caption) override
    {
        events << u"hide "_s + caption;
    }
};

struct InitWindow : test::WindowFixture
{
    InitWindow()
        : WindowFixture(QDateTime(kToday, QTime(14, 5, 7)))
    {}

    void SetUp() override
    {
        // The log grid shows this name for entries by user 1.
        ctx.session().userId = 1;
        ctx.session().userName = u"系统管理员"_s;
    }

    std::unique_ptr<Tt_csh> open()
    {
        auto w = std::make_unique<Tt_csh>(ctx);
        w->show();
        return w;
    }

    // Matches the visible text exactly, leading spaces included, since several captions begin with
    // spaces.
    static QPushButton *Button(const Tt_csh &w, const QString &caption)
    {
        for (QPushButton *b : w.findChildren<QPushButton *>())
            if (b->text() == caption)
                return b;
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }

    qint64 count(const QString &table)
    {
        // The table name is pasted into the SQL, so only names written in the tests go here.
        return ctx.db().scalar(u"select count(*) from "_s + table).toLongLong();
    }
};

TEST_F(InitWindow, OpensOnTodayWithTheLogAndTheHelpBox)
{
    RecordingHelpBoard board;
    ctx.setHelpBoard(&board);
    ctx.db().exec(u"insert into t_log(czrq, userid, czzy) "
                  "values('2026-03-01 10:00:00', 1, '[商品信息初始化]')"_s);
    {
        auto w = open();
        // Pickers come in pairs, odd for the start and even for the end, each pair defaulting to
        // the whole of today.
        for (int i = 1; i <= 8; i += 2) {
            const auto *from = w->findChild<QDateTimeEdit *>(u"dtp"_s + QString::number(i));
            const auto *to = w->findChild<QDateTimeEdit *>(u"dtp"_s + QString::number(i + 1));
            ASSERT_TRUE(from && to);
            EXPECT_EQ(from->dateTime(), QDateTime(kToday, QTime(0, 0))) << i;
            EXPECT_EQ(to->dateTime(), QDateTime(kToday, QTime(23, 59, 59))) << i;
        }
        DataGrid *log = w->logGrid();
        ASSERT_EQ(log->rowCount(), 1);
        EXPECT_EQ(log->value(0, u"name"_s).toString(), u"系统管理员"_s);
        EXPECT_EQ(log->value(0, u"czzy"_s).toString(), u"[商品信息初始化]"_s);
        // Opening shows the help box under the window's caption; closing hides it.
        EXPECT_EQ(board.events, QStringList{u"show 系统初始"_s});
        w->close();
    }
    EXPECT_EQ(board.events, (QStringList{u"show 系统初始"_s, u"hide 系统初始"_s}));
    // The board lives on this stack, so the context must stop pointing at it.
    ctx.setHelpBoard(nullptr);
}

// Every button asks its own question, does nothing on No, and on Yes runs its own operation
// (seen by its log entry; the range buttons with their own pair of pickers) and says so.
TEST_F(InitWindow, EveryButtonAsksRunsItsOperationAndReports)
{
    const struct
    {
        QString caption;
        QString question;
        QString success;
        QString logText;
    } cases[] = {
        {u"  系统数据初始化"_s,
         u"确定进行系统数据初始化操作吗(请慎重操作,系统数据将全部清空！！！)?"_s,
         u"数据初始化成功！"_s,
         u"[系统数据初始化]"_s},
        {u"  商品信息初始化"_s,
         u"确定进行商品信息初始化操作吗(请慎重操作)?"_s,
         u"数据初始化成功！"_s,
         u"[商品信息初始化]"_s},
        {u"  客户信息初始化"_s,
         u"确定进行客户信息初始化操作吗(请慎重操作)?"_s,
         u"数据初始化成功！"_s,
         u"[客户信息初始化]"_s},
        {u"  用户信息初始化"_s,
         u"确定进行用户信息初始化操作吗(请慎重操作)?"_s,
         u"数据初始化成功！"_s,
         u"[用户信息初始化]"_s},
        {u"  会员信息初始化"_s,
         u"确定进行会员信息初始化操作吗(请慎重操作)?"_s,
         u"数据初始化成功！"_s,
         u"[会员信息初始化]"_s},
        {u"  [采购明]细初始化"_s,
         u"确定进行采购记录初始化操作吗(请慎重操作)?"_s,
         u"数据初始化成功！"_s,
         u"[采购记录初始化],起止:2026-03-01 00:00:00-终止2026-03-02 23:59:59"_s},
        {u"  [销售明细]初始化"_s,
         u"确定进行销售记录初始化操作吗(请慎重操作)?"_s,
         u"数据初始化成功！"_s,
         u"[销售记录初始化],起止:2026-03-03 00:00:00-终止2026-03-04 23:59:59"_s},
        {u"  [盈亏明细]初始化"_s,
         u"确定进行盈亏数据初始化操作吗(请慎重操作)?"_s,
         u"数据初始化成功！"_s,
         u"[盈亏记录初始化],起止:2026-03-05 00:00:00-终止2026-03-06 23:59:59"_s},
        {u"  [报溢明细]初始化"_s,
         u"确定进行报溢记录初始化操作吗(请慎重操作)?"_s,
         u"数据初始化成功！"_s,
         u"[报溢记录初始化],起止:2026-03-07 00:00:00-终止2026-03-08 23:59:59"_s},
        {u"  [库存分布]清零"_s,
         u"确定进行[库存分布]清零操作吗(请慎重操作)?"_s,
         u"[库存分布]清零成功！"_s,
         u"[库存分布]清零"_s},
        {u"  [库存状况]清零"_s,
         u"确定进行[库存状况]清零操作吗(请慎重操作)?"_s,
         u"[库存状况]清零成功！"_s,
         u"[库存状况]清零"_s},
        {u" [库存状况]0库存清零"_s,
         u"确定进行[库存状况]0库存清零操作吗(请慎重操作)?"_s,
         u"[库存状况]0库存清零成功！"_s,
         u"[库存状况]0库存清零"_s},
        {u"[库存分布]0库存清零"_s,
         u"确定进行[库存分布]0库存清零操作吗(请慎重操作)?"_s,
         u"[库存分布]0库存清零成功！"_s,
         u"[库存分布]0库存清零"_s},
    };
    auto w = open();
    for (int i = 1; i <= 8; i += 2) {
        // i = 1 gives 2026-03-01 00:00 to 03-02 23:59:59, i = 3 gives 03-03 to 03-04, and so on;
        // these limits reappear in the range buttons' log texts.
        const QDate day = kToday.addDays(i - 9);
        w->findChild<QDateTimeEdit *>(u"dtp"_s + QString::number(i))
            ->setDateTime(QDateTime(day, QTime(0, 0)));
        w->findChild<QDateTimeEdit *>(u"dtp"_s + QString::number(i + 1))
            ->setDateTime(QDateTime(day.addDays(1), QTime(23, 59, 59)));
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        QPushButton *button = Button(*w, c.caption);
        ASSERT_NE(button, nullptr);
        const qint64 before = count(u"t_log"_s);
        // No first: nothing is logged.
        prompt->expect(Kind::Question, u"小提示"_s, c.question, Answer::No);
        button->click();
        EXPECT_EQ(count(u"t_log"_s), before);

        // Yes: the success message, then one log row stamped with the clock.
        prompt->expect(Kind::Question, u"小提示"_s, c.question, Answer::Yes);
        prompt->expect(Kind::Info, u"提示"_s, c.success);
        button->click();
        EXPECT_TRUE(prompt->done());
        // The log page shows the new entry at once, by the operator who ran it.
        DataGrid *log = w->logGrid();
        ASSERT_GT(log->rowCount(), 0);
        EXPECT_EQ(log->value(log->rowCount() - 1, u"czzy"_s).toString(), c.logText);
        EXPECT_EQ(log->value(log->rowCount() - 1, u"name"_s).toString(), u"系统管理员"_s);
        EXPECT_EQ(ctx.db().scalar(u"select czrq from t_log order by id desc limit 1"_s).toString(),
                  u"2026-03-09 14:05:07"_s);
    }
    // The system initialisation came first: the log holds it and everything after it.
    EXPECT_EQ(count(u"t_log"_s), qint64(std::size(cases)));
}

TEST_F(InitWindow, AFailureChangesNothingAndSaysSo)
{
    Db &db = ctx.db();
    db.exec(u"insert into t_goods_info(goodsid, goods) values(1, '洗剪吹')"_s);
    db.exec(u"insert into t_stock(goodsid, total) values(1, 0)"_s);
    // Triggers that abort every delete on both tables make both operations fail.
    for (const QString &t : {u"t_goods_info"_s, u"t_stock"_s})
        db.exec(u"create trigger "_s + t + u"_locked before delete on "_s + t
                + u" begin select raise(abort, 'locked'); end"_s);
    auto w = open();

    prompt->expect(Kind::Question, u"小提示"_s, u"确定进行商品信息初始化操作吗(请慎重操作)?"_s);
    prompt->expect(Kind::Error, u"提示"_s, u"数据初始化失败！"_s);
    Button(*w, u"  商品信息初始化"_s)->click();
    prompt->expect(
        Kind::Question, u"小提示"_s, u"确定进行[库存状况]0库存清零操作吗(请慎重操作)?"_s);
    prompt->expect(Kind::Error, u"提示"_s, u"[库存状况]0库存清零失败！"_s);
    Button(*w, u" [库存状况]0库存清零"_s)->click();

    EXPECT_TRUE(prompt->done());
    EXPECT_EQ(count(u"t_goods_info"_s), 1);
    EXPECT_EQ(count(u"t_stock"_s), 1);
    // A failed operation writes no log row, and the grid shows none.
    EXPECT_EQ(count(u"t_log"_s), 0);
    EXPECT_EQ(w->logGrid()->rowCount(), 0);
}

} // namespace
