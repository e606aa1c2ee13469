#include <gtest/gtest.h>

#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "builders.h"
#include "core/audit/journal.h"
#include "core/data/config.h"
#include "core/pos/draweropen.h"
#include "core/pos/posting.h"
#include "core/pos/slip.h"
#include "fakedevices.h"
#include "modal.h"
#include "scripted.h"
#include "ui/admin/f_rzjy.h"
#include "ui/context/windowregistry.h"
#include "ui/reports/f_yysj.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/f_reason.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

const QDate kToday(2026, 12, 14);

struct JournalWindows : test::WindowFixture
{
    JournalWindows()
        : WindowFixture(QDateTime(kToday, QTime(18, 0)))
    {}
    void SetUp() override
    {
        // The verification also reads the heads kept beside the backups: the test's own folder,
        // not the default one in the user's home.
        ctx.config().setBackupFolder(home.file(u"backups"_s));
        ctx.session().userId = 1;
        ctx.session().userName = u"系统管理员"_s;
        RegisterWindow<Tt_yysj_detail>(ctx.windows(), u"Tt_yysj_detail"_s);
        test::AddItem(ctx.db(), {1, u"洗剪吹"_s, u"xjc"_s, u"全部"_s, u"690001"_s, {}, 30});
        // A sale, a line deleted from the next slip and the drawer opened without a sale.
        AddSlipLine(ctx.db(), SlipKind::Sale, {1, 1, 30, {}, {}, true});
        CheckoutInput in;
        in.tendered = 30;
        PostCheckout(ctx.db(), ctx.session(), ctx.clock(), in);
        const SlipLine gone = AddSlipLine(ctx.db(), SlipKind::Sale, {1, 2, 30, {}, {}, true});
        DeleteSlipLine(ctx.db(), ctx.session(), ctx.clock(), SlipKind::Sale, gone.id);
        OpenDrawerWithoutSale(ctx.db(), ctx.session(), ctx.clock(), *drawer, u"换零钱"_s);
    }
};

// The verification window: clean at first; after a bill was changed behind the program's back it
// names the bill, in red, and the shop goes on.
TEST_F(JournalWindows, VerificationShowsACleanJournalThenTheChangedBill)
{
    Tt_rzjy w(ctx);
    w.show();
    QTest::qWait(0);
    auto *result = w.findChild<QLabel *>(u"lblResult"_s);
    auto *report = w.findChild<QPlainTextEdit *>(u"reportBox"_s);
    ASSERT_TRUE(result && report);
    QTRY_VERIFY(!result->text().isEmpty());
    EXPECT_TRUE(result->text().startsWith(u"校验通过"_s)) << result->text().toStdString();
    EXPECT_TRUE(report->toPlainText().contains(u"共 3 条"_s))
        << report->toPlainText().toStdString();
    // The head's hash is shown elided, whole in its tooltip, and copied whole.
    auto *head = w.findChild<QLabel *>(u"lblHead"_s);
    const QString hash = CurrentJournalHead(ctx.db()).hash;
    ASSERT_EQ(hash.size(), 64);
    EXPECT_TRUE(head->text().contains(u"第 3 条"_s));
    EXPECT_TRUE(head->text().contains(hash.left(16) + u'…' + hash.right(16)))
        << head->text().toStdString();
    EXPECT_EQ(head->toolTip(), hash);
    QGuiApplication::clipboard()->clear();
    w.findChild<QPushButton *>(u"btnCopyHead"_s)->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), hash);
    const QString shots = qEnvironmentVariable("MORVIQUE_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QTest::qWait(50); // the layout's resize to the new texts
        w.grab().toImage().save(shots + u"/verification-window.png"_s);
    }

    ctx.db().exec(u"update t_bill_header set amount = 3 where bseqid = 1"_s);
    w.findChild<QPushButton *>(u"btnVerify"_s)->click();
    EXPECT_TRUE(result->text().startsWith(u"发现 1 处问题"_s)) << result->text().toStdString();
    EXPECT_TRUE(report->toPlainText().contains(u"单据 1 被改动"_s));
}

// The audit: one row per operator; a double click lists the operator's audited entries.
TEST_F(JournalWindows, AuditShowsTheOperatorAndListsTheEntries)
{
    Tt_yysj w(ctx, 1);
    w.show();
    QTRY_COMPARE(w.grid()->rowCount(), 1);
    EXPECT_EQ(w.grid()->value(0, u"username"_s).toString(), u"系统管理员"_s);
    EXPECT_EQ(w.grid()->value(0, u"scs"_s).toInt(), 1);
    EXPECT_DOUBLE_EQ(w.grid()->value(0, u"scje"_s).toDouble(), 60);
    EXPECT_EQ(w.grid()->value(0, u"kxs"_s).toInt(), 1);
    // The chart counts entries: its value axis says so.
    auto *view = w.findChild<QChartView *>();
    ASSERT_NE(view, nullptr);
    QTRY_VERIFY(!view->chart()->axes(Qt::Vertical).isEmpty());
    EXPECT_EQ(view->chart()->axes(Qt::Vertical).first()->titleText(), u"次数"_s);

    bool opened = false;
    test::AnswerNextModal<Tt_yysj_detail>([&](Tt_yysj_detail *detail) {
        opened = true;
        ASSERT_EQ(detail->grid()->rowCount(), 2);
        EXPECT_EQ(detail->grid()->value(0, u"kind"_s).toString(), u"删除商品行"_s);
        EXPECT_EQ(detail->grid()->value(1, u"reason"_s).toString(), u"换零钱"_s);
    });
    w.grid()->setCurrentRow(0);
    QTest::keyClick(w.grid()->view(), Qt::Key_Return);
    EXPECT_TRUE(opened);
}

// The reason's question: a common reason or free text; cancelling gives none, an empty reason is
// refused.
TEST_F(JournalWindows, ReasonDialogGivesTheChosenOrTypedReason)
{
    EXPECT_TRUE(ctx.config().askDrawerReason());
    EXPECT_TRUE(ctx.config().askReturnReason());
    ctx.config().setCommonReasons({u"换零钱"_s, u"找零有误"_s});

    test::AnswerNextModal<Tt_reason>([](Tt_reason *dialog) {
        auto *box = dialog->findChild<QComboBox *>(u"cbbReason"_s);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->count(), 2);
        box->setCurrentIndex(1);
        dialog->findChild<QPushButton *>(u"btnOk"_s)->click();
    });
    EXPECT_EQ(AskReason(ctx, nullptr, u"原因"_s), std::optional<QString>(u"找零有误"_s));

    prompt->expect(test::ScriptedPrompt::Kind::Info, u"提示"_s, u"请选择或输入原因"_s);
    test::AnswerNextModal<Tt_reason>([](Tt_reason *dialog) {
        auto *box = dialog->findChild<QComboBox *>(u"cbbReason"_s);
        dialog->findChild<QPushButton *>(u"btnOk"_s)->click(); // nothing chosen yet
        EXPECT_TRUE(dialog->isVisible());
        box->setEditText(u" 洗发水过敏 "_s);
        dialog->findChild<QPushButton *>(u"btnOk"_s)->click();
    });
    EXPECT_EQ(AskReason(ctx, nullptr, u"原因"_s), std::optional<QString>(u"洗发水过敏"_s));
    EXPECT_TRUE(prompt->done());

    test::AnswerNextModal<Tt_reason>([](Tt_reason *dialog) {
        dialog->findChild<QPushButton *>(u"btnCancel"_s)->click();
    });
    EXPECT_EQ(AskReason(ctx, nullptr, u"原因"_s), std::nullopt);
}

} // namespace
