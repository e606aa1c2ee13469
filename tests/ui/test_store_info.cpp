#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTableView>
#include <QTest>

#include "builders.h"
#include "core/admin/users.h"
#include "core/data/config.h"
#include "core/reports/billdetail.h"
#include "core/reports/reporttemplate.h"
#include "memberrows.h"
#include "modal.h"
#include "scripted.h"
#include "ui/context/appcontext.h"
#include "ui/context/windowregistry.h"
#include "ui/finance/f_qxjb_detail.h"
#include "ui/finance/f_sz_detail.h"
#include "ui/reports/f_bill_detail.h"
#include "ui/reports/f_store_info.h"
#include "ui/widgets/datagrid.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

const QDate kToday(2026, 3, 9);

// Today: a cash sale to member V001 (two lines), a sale settled by points, a return and a
// member top-up, all handed over at 20:00 but the top-up; yesterday: one sale.
struct StoreInfoFixture : test::WindowFixture
{
    StoreInfoFixture()
        : WindowFixture(QDateTime(kToday, QTime(21, 0)))
    {}

    void SetUp() override
    {
        Db &db = ctx.db();
        ctx.session().userId = 1;
        ctx.session().userName = u"系统管理员"_s;
        RegisterWindow<Tt_store_info>(ctx.windows(), u"Tt_store_info"_s);
        RegisterWindow<Tt_bill_detail>(ctx.windows(), u"Tt_bill_detail"_s);
        test::AddItem(db, {1, u"洗剪吹"_s, u"xjc"_s, {}, u"690001"_s, {}, 30});
        test::AddItem(db, {2, u"烫发"_s, u"tf"_s, {}, u"690002"_s, {}, 200});
        const QDateTime at(kToday, QTime(10, 0));
        test::AddBill(db, 1, u"零售出库"_s, at, 1, {{1, 1, 30}, {2, 1, 200}});
        test::AddBill(db, 2, u"零售出库"_s, at.addSecs(600), 1, {{1, 1, 30}});
        test::AddBill(db, 3, u"零售退回"_s, at.addSecs(1200), 1, {{2, -1, 200}});
        test::AddBill(db, 4, u"会员充值"_s, at.addSecs(1800), 1, {{1, 1, 100}});
        test::AddBill(db, 5, u"零售出库"_s, at.addDays(-1), 1, {{2, 1, 200}});
        db.exec(u"update t_bill_header set card='V001', zdzk=90, zkje=23, ssje=250, zlje=43 "
                "where bseqid=1"_s);
        db.exec(u"update t_bill_header set jfjs=30 where bseqid=2"_s);
        db.exec(u"update t_bill_header set qxjb=1, qxfsrq='2026-03-09 20:00:00' "
                "where bseqid in (1, 2, 3)"_s);
        test::InsertMember(db,
                           {.memberid = 1, .card = u"V001"_s, .member = u"张小花"_s, .jf = 500});
        db.exec(u"update t_jbsz set BINGKOU=1, BINGKOUJIEKOU='/dev/usb/lp0', USBKOU=0, BSEQID=1, "
                "ZHERANG=1, TAITOUONE='', TAITOUTWO='', YEWEIONE='', YEWEITWO='', YEWEITHREE='', "
                "YEWEIFOUR='', ZOUZHI='0'"_s);
    }

    std::unique_ptr<Tt_store_info> open(int mode = 1, QWidget *parent = nullptr)
    {
        auto w = std::make_unique<Tt_store_info>(ctx, mode, parent);
        w->show();
        return w;
    }

    static QList<qint64> Bills(const QueryWindow &w)
    {
        QList<qint64> out;
        for (int row = 0; row < w.grid()->rowCount(); ++row)
            out << w.grid()->value(row, u"bseqid"_s).toLongLong();
        std::sort(out.begin(), out.end());
        return out;
    }

    static void Select(QueryWindow &w, qint64 bseqid)
    {
        for (int row = 0; row < w.grid()->rowCount(); ++row)
            if (w.grid()->value(row, u"bseqid"_s).toLongLong() == bseqid)
                w.grid()->setCurrentRow(row);
        ASSERT_EQ(w.grid()->currentValue(u"bseqid"_s).toLongLong(), bseqid);
    }

    // Space on a focused button or box, as the keyboard presses it.
    template <typename W> static void Press(QWidget &w, const QString &name)
    {
        auto *control = w.findChild<W *>(name);
        ASSERT_NE(control, nullptr) << name.toStdString();
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Space);
    }

    static QString Decoded(const QByteArray &bytes)
    {
        QStringDecoder gbk("GBK");
        return gbk.decode(bytes);
    }
};

TEST_F(StoreInfoFixture, OpensOnTodayFromTheMainWindowAndTheTill)
{
    auto main = open(BillCatalogue::FromMainWindow);
    EXPECT_EQ(main->windowTitle(), u"单据目录"_s);
    EXPECT_EQ(Bills(*main), (QList<qint64>{1, 2, 3, 4})); // every business type
    EXPECT_EQ(main->grid()->footerText(u"card"_s), u"记录:4"_s);
    EXPECT_EQ(main->grid()->footerText(u"amount"_s), u"160.00"_s);
    EXPECT_EQ(main->grid()->footerText(u"jfjs"_s), u"30"_s);
    EXPECT_EQ(main->period().start, QDateTime(kToday, QTime(0, 0)));
    EXPECT_EQ(main->period().end, QDateTime(kToday, QTime(23, 59, 59)));

    auto till = open(BillCatalogue::FromSale);
    EXPECT_EQ(Bills(*till), (QList<qint64>{1, 2, 3})); // retail only
    EXPECT_EQ(till->grid()->footerText(u"amount"_s), u"60.00"_s);
    EXPECT_TRUE(prompt->done());
}

TEST_F(StoreInfoFixture, BoxesAndSearchModesByKeyboard)
{
    auto w = open();
    QLineEdit *box = w->searchStrip()->textBox();
    const auto search = [&] {
        QTest::keyClick(box, Qt::Key_Return);
        return Bills(*w);
    };
    Press<QCheckBox>(*w, u"cxchckbx1"_s); // 现金结算: sales without points or counts, no returns
    EXPECT_EQ(search(), (QList<qint64>{1}));
    Press<QCheckBox>(*w, u"cxchckbx5"_s); // or 零售退回
    EXPECT_EQ(search(), (QList<qint64>{1, 3}));
    Press<QCheckBox>(*w, u"cxchckbx1"_s);
    Press<QCheckBox>(*w, u"cxchckbx2"_s); // 积分结算 or 零售退回
    EXPECT_EQ(search(), (QList<qint64>{2, 3}));

    // "按[流水号]": digits only; an empty number lists the boxes' bills of the period.
    auto *modes = w->findChild<QComboBox *>(u"cbb2"_s);
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->currentText(), u"按[往来单位]"_s);
    modes->setFocus();
    QTest::keyClick(modes, Qt::Key_Down);
    EXPECT_EQ(modes->currentText(), u"按[流水号]"_s);
    EXPECT_EQ(ctx.config().lookupMode(QString::fromUtf16(Config::LookupKey::BillCatalogue)),
              u"按[流水号]"_s);
    QTest::keyClicks(box, u"3x"_s);
    EXPECT_EQ(box->text(), u"3"_s);
    EXPECT_EQ(search(), (QList<qint64>{3}));
    box->clear();
    EXPECT_EQ(search(), (QList<qint64>{2, 3}));
    EXPECT_EQ(w->grid()->footerText(u"card"_s), u"记录:2"_s);
    EXPECT_TRUE(prompt->done());
}

TEST_F(StoreInfoFixture, DoubleClickOpensTheBillsLinesBehindItsRight)
{
    auto w = open();
    Select(*w, 1);
    int lines = -1;
    Period period;
    test::AnswerNextModal<Tt_bill_detail>([&](Tt_bill_detail *detail) {
        lines = detail->grid()->rowCount();
        period = detail->period();
    });
    QTest::keyClick(w->grid()->view(), Qt::Key_Return);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(period.start, w->period().start);

    // An operator without the right reads why nothing opens.
    ctx.db().exec(u"insert into t_user_info(userid, name) values(2, '小李')"_s);
    ctx.session().userId = 2;
    prompt->expect(Kind::Info, u"提示"_s, u"您没有[单据明细]权限，请联系系统管理赋予权限"_s);
    QTest::keyClick(w->grid()->view(), Qt::Key_Return);
    EXPECT_TRUE(prompt->done());
}

TEST_F(StoreInfoFixture, ReprintUsesTheStoredBillTheMembersPointsAndTheOperatorNow)
{
    ctx.session().userName = u"晚班收银"_s;
    auto w = open();
    Select(*w, 1);
    Press<QPushButton>(*w, u"btn2"_s);
    ASSERT_EQ(receipts->printed.size(), 1);
    EXPECT_EQ(receipts->printed[0].device, u"/dev/usb/lp0"_s);
    const QString sale = Decoded(receipts->printed[0].bytes);
    EXPECT_TRUE(sale.contains(u"日期:26-03-09 10:00:00\r\n"_s)) << sale.toStdString();
    EXPECT_TRUE(sale.contains(u"合计: 230.0\r\n"_s)) << sale.toStdString();
    EXPECT_TRUE(sale.contains(u"打折:    90.0:折让:   23.0\r\n"_s)) << sale.toStdString();
    EXPECT_TRUE(sale.contains(u"实收:   250.0:找零:   43.0\r\n"_s)) << sale.toStdString();
    EXPECT_TRUE(sale.contains(u"会员:  张小花:积分:    500\r\n"_s)) << sale.toStdString();
    EXPECT_TRUE(sale.contains(u"晚班收银   单号:1\r\n"_s)) << sale.toStdString();

    Select(*w, 3);
    Press<QPushButton>(*w, u"btn2"_s);
    ASSERT_EQ(receipts->printed.size(), 2);
    EXPECT_TRUE(Decoded(receipts->printed[1].bytes).contains(u"退款:-200.0\r\n"_s));

    // Another business type goes to the report named after it.
    SaveTemplate(u"会员充值"_s, u"<p>\n{{#rows}}{{goods}}</p>"_s);
    prompt->expect(Kind::Error,
                   u"温馨提示"_s,
                   u"报表模板“%1”有误，请先在“会员充值设计”中改正：\n"
                   "第2行：“{{#rows}}”缺少结束标签“{{/rows}}”"_s.arg(
                       QDir::toNativeSeparators(TemplatePath(u"会员充值"_s))));
    Select(*w, 4);
    Press<QPushButton>(*w, u"btn2"_s);
    EXPECT_EQ(receipts->printed.size(), 2);
    EXPECT_TRUE(prompt->done());

    // An empty list has no bill to reprint.
    auto *modes = w->findChild<QComboBox *>(u"cbb2"_s);
    modes->setFocus();
    QTest::keyClick(modes, Qt::Key_Down);
    QTest::keyClicks(w->searchStrip()->textBox(), u"99"_s);
    QTest::keyClick(w->searchStrip()->textBox(), Qt::Key_Return);
    ASSERT_EQ(w->grid()->rowCount(), 0);
    Press<QPushButton>(*w, u"btn2"_s);
    EXPECT_EQ(receipts->printed.size(), 2);
    EXPECT_TRUE(prompt->done());
}

TEST_F(StoreInfoFixture, CashBoxHistoryOpensTheBillsOfItsHandover)
{
    RegisterWindow<Tt_qxjb_detail>(ctx.windows(), u"Tt_qxjb_detail"_s);
    ctx.db().exec(
        u"insert into t_qxjb(fsrq, amountsy, userid) values('2026-03-09 20:00:00', 60, 1)"_s);
    ctx.db().exec(
        u"insert into t_qxjb(fsrq, amountsy, userid) values('2026-03-08 20:00:00', 200, 1)"_s);
    Tt_qxjb_detail history(ctx, 1);
    history.show();
    history.setPeriod(DayPeriod(kToday.addDays(-1), kToday));
    history.search();
    ASSERT_EQ(history.grid()->rowCount(), 2);
    for (int row = 0; row < 2; ++row)
        if (history.grid()->value(row, u"fsrq"_s).toString().startsWith(u"2026-03-09"_s))
            history.grid()->setCurrentRow(row);
    QList<qint64> bills;
    test::AnswerNextModal<Tt_store_info>([&](Tt_store_info *catalogue) {
        bills = Bills(*catalogue);
    });
    QTest::keyClick(history.grid()->view(), Qt::Key_Return);
    EXPECT_EQ(bills, (QList<qint64>{1, 2, 3}));
}

TEST_F(StoreInfoFixture, IncomeExpenseOverviewOpensItsBill)
{
    RegisterWindow<Tt_sz_detail>(ctx.windows(), u"Tt_sz_detail"_s);
    ctx.db().exec(
        u"insert into t_sz_detail(szlb, szxm, amount, sr, zc, bseqid, userid, fsrq, kprq) "
        "values('收入', '收销售款', 30, 30, 0, 5, 1, '2026-03-09 11:00:00', "
        "'2026-03-09 11:00:00')"_s);
    Tt_sz_detail overview(ctx, 1);
    overview.show();
    ASSERT_EQ(overview.grid()->rowCount(), 1);
    overview.grid()->setCurrentRow(0);
    QList<qint64> bills;
    test::AnswerNextModal<Tt_store_info>([&](Tt_store_info *catalogue) {
        bills = Bills(*catalogue);
    });
    QTest::keyClick(overview.grid()->view(), Qt::Key_Return);
    EXPECT_EQ(bills, (QList<qint64>{5})); // yesterday's bill, by its number
}

TEST_F(StoreInfoFixture, BillDetailFromTheMainWindow)
{
    Tt_bill_detail w(ctx, BillLineDetail::FromMainWindow);
    w.show();
    // The first mode is remembered at the first opening.
    EXPECT_EQ(ctx.config().lookupMode(QString::fromUtf16(Config::LookupKey::BillDetail)),
              u"按[拼音码]"_s);
    EXPECT_EQ(w.grid()->rowCount(), 5); // today's lines of every business type
    EXPECT_EQ(w.grid()->footerText(u"amount"_s), u"160.00"_s);
    Press<QCheckBox>(w, u"cxchckbx5"_s); // 零售退回 alone
    QTest::keyClick(w.searchStrip()->textBox(), Qt::Key_Return);
    ASSERT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(w.grid()->value(0, u"bseqid"_s).toLongLong(), 3);
    QTest::keyClicks(w.searchStrip()->textBox(), u"xjc"_s);
    QTest::keyClick(w.searchStrip()->textBox(), Qt::Key_Return);
    EXPECT_EQ(w.grid()->rowCount(), 0);
    EXPECT_TRUE(prompt->done());
}

// The catalogue and the line detail fit a 1366x768 screen (with the desktop's panel); with
// MORVIQUE_SCREENSHOTS set, their pictures and a reprinted receipt's text are written there to be
// looked at.
TEST_F(StoreInfoFixture, FitTheSmallestScreen)
{
    ctx.config().ini().writeString(u"DATAZOLT"_s, u"DANWEIMINGCHENG"_s, u"丽发沙龙"_s);
    auto w = open();
    Tt_bill_detail lines(ctx, BillLineDetail::FromMainWindow);
    lines.show();
    const QSize screen(1366, 728);
    for (const QWidget *window :
         {static_cast<QWidget *>(w.get()), static_cast<QWidget *>(&lines)}) {
        EXPECT_LE(window->frameGeometry().width(), screen.width());
        EXPECT_LE(window->frameGeometry().height(), screen.height());
    }
    const QString folder = qEnvironmentVariable("MORVIQUE_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    lines.grab().save(folder + u"/bill_detail.png"_s);
    Select(*w, 1);
    w->grab().save(folder + u"/store_info.png"_s);
    Press<QPushButton>(*w, u"btn2"_s);
    ASSERT_EQ(receipts->printed.size(), 1);
    QLabel receipt(Decoded(receipts->printed[0].bytes).replace(u"\r\n"_s, u"\n"_s));
    QFont mono(u"Noto Sans Mono CJK SC"_s);
    mono.setPixelSize(14);
    receipt.setFont(mono);
    receipt.setStyleSheet(u"background: white; padding: 8px"_s);
    receipt.adjustSize();
    receipt.grab().save(folder + u"/reprint.png"_s);
}

} // namespace
