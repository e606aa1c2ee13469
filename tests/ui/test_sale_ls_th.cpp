#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTableView>
#include <QTest>

#include "builders.h"
#include "clicks.h"
#include "core/data/config.h"
#include "core/error.h"
#include "core/pos/slip.h"
#include "golden.h"
#include "memberrows.h"
#include "modal.h"
#include "ui/catalogue/f_goods_info.h"
#include "ui/catalogue/f_xg.h"
#include "ui/context/windowregistry.h"
#include "ui/members/f_member.h"
#include "ui/pos/f_sale.h"
#include "ui/pos/f_sale_ls_th.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/f_reason.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

// A window the return window opens by name: records the mode and closes at once.
class StandIn : public QDialog
{
public:
    StandIn(QStringList &log, QString name, int mode, QWidget *parent)
        : QDialog(parent)
        , m_log(log)
        , m_entry(name + u' ' + QString::number(mode))
    {}
    int exec() override
    {
        m_log << m_entry;
        return Rejected;
    }

private:
    QStringList &m_log;
    QString m_entry;
};

class FailingDrawer : public CashDrawer
{
public:
    void kick() override
    {
        throw Error(u"钱箱端口打不开"_s);
    }
};

class FailingPrinter : public ReceiptOutput
{
public:
    void print(ReceiptRoute, const QString &device, const QByteArray &) override
    {
        throw Error(device + u": 没有那个设备"_s);
    }
};

using test::ExpectGolden;

// A shop with a comb (stock 10 at cost 3, one point a unit), hair wax, a stopped item and a
// member with 120 points; receipts go to the parallel route.
struct ReturnWindow : test::WindowFixture
{
    QStringList opened;

    void SetUp() override
    {
        RegisterWindow<Tt_goods_info>(ctx.windows(), u"Tt_goods_info"_s);
        RegisterWindow<Tt_member>(ctx.windows(), u"Tt_member"_s);
        RegisterWindow<Tt_sale_ls_th>(ctx.windows(), u"Tt_sale_ls_th"_s);

        Db &db = ctx.db();
        db.exec(u"insert into t_user_info(userid, userbh, name) values(2, '2', '李四')"_s);
        ctx.session() = Session{2, u"李四"_s, home.dataFile()};
        test::AddItem(db, {11, u"梳子"_s, u"sz"_s, u"全部"_s, u"6901"_s, {}, 10.00});
        test::AddItem(db, {12, u"发蜡"_s, u"fl"_s, u"全部"_s, u"6902"_s, {}, 25.50});
        test::AddItem(db, {13, u"旧款剪刀"_s, u"jj"_s, u"全部"_s, u"6903"_s, {}, 30.00});
        db.exec(u"update t_goods_info set dpjfqy=1, dpjf=1 where goodsid=11"_s);
        db.exec(u"update t_goods_info set ty=1 where goodsid=13"_s);
        db.exec(u"insert into t_store(goodsid, store, price, total, amount) "
                "values(11, '', 3, 10, 30)"_s);
        db.exec(u"insert into t_member_dj(hydj, djzk, zkqy) values('金卡', 85, 1)"_s);
        test::InsertMember(db,
                           {.memberid = 1,
                            .card = u"A1"_s,
                            .member = u"张三"_s,
                            .hydj = u"金卡"_s,
                            .djzk = 85,
                            .jf = 120,
                            .dzqb = 0,
                            .xfcs = 0});
        db.exec(u"delete from t_jbsz"_s);
        db.exec(u"insert into t_jbsz(DANPIN, DANPINBEISHU, BINGKOU, BINGKOUJIEKOU, TAITOUONE, "
                "YEWEIONE, BSEQID) values(1, 1, 1, '/dev/usb/lp0', '欢迎光临', '谢谢惠顾', 1)"_s);
        ctx.config().ini().writeString(u"DATAZOLT"_s, u"DANWEIMINGCHENG"_s, u"丽发沙龙"_s);
        // These tests post without the reason's question (Tt_reason has its own test).
        ctx.config().setAskReturnReason(false);
    }

    void standIn(const QString &name)
    {
        ctx.windows().add(
            name, [this, name](AppContext &, const WindowOpening &opening, QWidget *parent) {
                const int mode = opening.mode;
                return std::make_unique<StandIn>(opened, name, mode, parent);
            });
    }
    void grant(const QString &right)
    {
        Query(ctx.db(), u"insert into t_user_qx(userid, qxmc) values(2, :a)"_s)
            .bind(u"a"_s, right)
            .exec();
    }
    std::unique_ptr<Tt_sale_ls_th> open()
    {
        auto w = std::make_unique<Tt_sale_ls_th>(ctx, Tt_sale_ls_th::Standard);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        backTo(w.get());
        return w;
    }
    template <typename T = QLineEdit> static T *find(QWidget &w, const QString &name)
    {
        T *child = w.findChild<T *>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    static QString text(QWidget &w, const QString &name)
    {
        if (auto *l = w.findChild<QLabel *>(name))
            return l->text();
        return find(w, name)->text();
    }
    // The offscreen platform gives a window the activation back only when told (see the sale
    // window's tests); the F-keys need it.
    static void backTo(QWidget *w)
    {
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    int slipLines()
    {
        return ctx.db().scalar(u"select count(*) from t_sale_ls_th"_s).toInt();
    }

    // Enter in the member box, Enter in the member list's grid: the member 张三.
    static void pickMember(QWidget &w)
    {
        test::AnswerNextModal<Tt_member>([](Tt_member *list) {
            EXPECT_EQ(list->mode(), Tt_member::ReturnPicker);
            QTest::keyClick(list->grid()->view(), Qt::Key_Return);
        });
        QTest::keyClick(find(w, u"edtMember"_s), Qt::Key_Return);
        backTo(&w);
    }
    // Types `code` and Enter; Enter in the catalogue picks its first row; then the quantity
    // (when given) and Enter through the price to the add button.
    static void returnItem(QWidget &w, const QString &code, const QString &quantity = {})
    {
        test::AnswerNextModal<Tt_goods_info>([](Tt_goods_info *list) {
            EXPECT_EQ(list->mode(), Tt_goods_info::ReturnPicker);
            QTest::keyClick(list->grid()->view(), Qt::Key_Return);
        });
        QLineEdit *codeBox = find(w, u"edtCode"_s);
        QTest::keyClicks(codeBox, code);
        QTest::keyClick(codeBox, Qt::Key_Return);
        backTo(&w);
        QLineEdit *quantityBox = find(w, u"edtQuantity"_s);
        if (!quantity.isEmpty())
            QTest::keyClicks(quantityBox, quantity);
        QTest::keyClick(quantityBox, Qt::Key_Return);
        QTest::keyClick(find(w, u"edtPrice"_s), Qt::Key_Return);
        QTest::keyClick(find<QPushButton>(w, u"btnAdd"_s), Qt::Key_Return);
    }
};

// From the sale window with F6, by keyboard: a member, two items, an edit, a delete, F8 posts
// the return with negative figures, prints its receipt and opens the drawer; the window stays
// for the next return and nothing reaches the customer display or the voice.
TEST_F(ReturnWindow, AWholeReturnFromTheSaleWindowByKeyboard)
{
    grant(u"销售退回"_s);
    Tt_sale sale(ctx, 0);
    sale.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sale));
    backTo(&sale);
    const QStringList displayBefore = display->calls;

    bool answered = false;
    test::AnswerNextModal<Tt_sale_ls_th>([&](Tt_sale_ls_th *w) {
        backTo(w);
        EXPECT_EQ(text(*w, u"lblTitle"_s), u"丽发沙龙-POS零售退回单"_s);
        QLineEdit *code = find(*w, u"edtCode"_s);
        EXPECT_TRUE(code->hasFocus());
        pickMember(*w);
        EXPECT_EQ(text(*w, u"edtCard"_s), u"A1"_s);
        EXPECT_EQ(text(*w, u"edtPoints"_s), u"120"_s);

        // The pinyin mode is the return window's own remembered choice.
        test::ChooseByKey(find<QComboBox>(*w, u"cbbLookup"_s), 1);
        EXPECT_EQ(ctx.config().returnLookup(), u"按[拼音码]模糊查询"_s);
        EXPECT_TRUE(ctx.config().saleLookup().isEmpty());

        // The picked item at its own price (no member discount), quantity 1 selected.
        test::AnswerNextModal<Tt_goods_info>([](Tt_goods_info *list) {
            QTest::keyClick(list->grid()->view(), Qt::Key_Return);
        });
        QTest::keyClicks(code, u"sz"_s);
        QTest::keyClick(code, Qt::Key_Return);
        backTo(w);
        EXPECT_EQ(text(*w, u"lblPicked"_s), u"正在入库商品：[11]梳子..."_s);
        EXPECT_EQ(text(*w, u"edtPrice"_s), u"10"_s);
        QLineEdit *quantity = find(*w, u"edtQuantity"_s);
        EXPECT_TRUE(quantity->hasFocus());
        EXPECT_EQ(quantity->selectedText(), u"1"_s);
        QTest::keyClicks(quantity, u"3"_s);
        QTest::keyClick(quantity, Qt::Key_Return);
        QTest::keyClick(find(*w, u"edtPrice"_s), Qt::Key_Return);
        QTest::keyClick(find<QPushButton>(*w, u"btnAdd"_s), Qt::Key_Return);
        ASSERT_EQ(slipLines(), 1);
        EXPECT_TRUE(code->hasFocus());

        returnItem(*w, u"fl"_s);
        ASSERT_EQ(slipLines(), 2);
        EXPECT_EQ(text(*w, u"lblTotal"_s), u"55.50"_s);
        EXPECT_EQ(text(*w, u"lblCount"_s), u"4.00"_s);

        // F9 on the current (last) line: the line editor in its return mode; quantity 2.
        DataGrid *grid = w->findChild<DataGrid *>(u"slipGrid"_s);
        ASSERT_EQ(grid->currentRow(), 1);
        grid->setCurrentRow(0);
        prompt->expect(Kind::Info, u"提示"_s, u"修改成功！"_s);
        test::AnswerNextModal<Tt_xg>([](Tt_xg *editor) {
            EXPECT_EQ(editor->findChild<QLabel *>(u"lblRemark"_s)->text(), u"备注"_s);
            QLineEdit *total = editor->findChild<QLineEdit *>(u"edtTotal"_s);
            total->setFocus();
            total->selectAll();
            QTest::keyClicks(total, u"2"_s);
            QPushButton *save = editor->findChild<QPushButton *>(u"btnSave"_s);
            save->setFocus();
            QTest::keyClick(save, Qt::Key_Space);
        });
        QTest::keyClick(code, Qt::Key_F9);
        backTo(w);
        EXPECT_EQ(text(*w, u"lblTotal"_s), u"45.50"_s);

        // F10 asks; the wax goes.
        grid->setCurrentRow(1);
        prompt->expect(
            Kind::Question, u"小提示"_s, u"确定删除品种:发蜡吗？"_s, Prompt::Answer::Yes);
        QTest::keyClick(code, Qt::Key_F10);
        ASSERT_EQ(slipLines(), 1);
        EXPECT_EQ(text(*w, u"lblTotal"_s), u"20.00"_s);

        // Enter on an empty code with lines goes to "退回结算(F8)"; F8 posts.
        code->setFocus();
        QTest::keyClick(code, Qt::Key_Return);
        QPushButton *post = find<QPushButton>(*w, u"btn_退回结算(F8)"_s);
        EXPECT_TRUE(post->hasFocus());
        QTest::keyClick(post, Qt::Key_F8);

        EXPECT_EQ(slipLines(), 0);
        EXPECT_EQ(text(*w, u"lblTotal"_s), u"0"_s);
        EXPECT_EQ(text(*w, u"lblCount"_s), u"0"_s);
        EXPECT_EQ(text(*w, u"edtMember"_s), QString());
        EXPECT_EQ(text(*w, u"edtCard"_s), QString());
        EXPECT_EQ(text(*w, u"edtPoints"_s), u"0"_s);
        EXPECT_TRUE(find(*w, u"edtMember"_s)->hasFocus());
        EXPECT_TRUE(w->isVisible()); // open for the next return
        answered = true;
        QTest::keyClick(find(*w, u"edtMember"_s), Qt::Key_Escape);
    });
    QTest::keyClick(find(sale, u"edtCode"_s), Qt::Key_F6);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(prompt->done());

    Query bill(ctx.db(), u"select ywlx, card, amount, xjje, ssje, jfamount from t_bill_header"_s);
    ASSERT_TRUE(bill.first());
    EXPECT_EQ(bill.text(u"ywlx"_s), u"零售退回"_s);
    EXPECT_EQ(bill.text(u"card"_s), u"A1"_s);
    EXPECT_DOUBLE_EQ(bill.real(u"amount"_s), -20);
    EXPECT_DOUBLE_EQ(bill.real(u"xjje"_s), -20);
    EXPECT_DOUBLE_EQ(bill.real(u"ssje"_s), -20);
    EXPECT_DOUBLE_EQ(bill.real(u"jfamount"_s), -2);
    bill.finish();
    Query line(ctx.db(), u"select goodsid, price, total, amount from t_bill_detail"_s);
    ASSERT_TRUE(line.first());
    EXPECT_EQ(line.integer(u"goodsid"_s), 11);
    EXPECT_DOUBLE_EQ(line.real(u"price"_s), 10);
    EXPECT_DOUBLE_EQ(line.real(u"total"_s), -2);
    EXPECT_DOUBLE_EQ(line.real(u"amount"_s), -20);
    EXPECT_FALSE(line.next());
    line.finish();
    Query member(ctx.db(), u"select jf, xfcs from t_member where card='A1'"_s);
    ASSERT_TRUE(member.first());
    EXPECT_DOUBLE_EQ(member.real(u"jf"_s), 118);
    EXPECT_EQ(member.integer(u"xfcs"_s), 1);
    member.finish();
    // The comb came back into stock at its cost.
    EXPECT_DOUBLE_EQ(ctx.db().scalar(u"select total from t_store where goodsid=11"_s).toDouble(),
                     12);

    ASSERT_EQ(receipts->printed.size(), 1);
    EXPECT_EQ(receipts->printed[0].route, ReceiptRoute::Parallel);
    EXPECT_EQ(receipts->printed[0].device, u"/dev/usb/lp0"_s);
    ExpectGolden(receipts->printed[0].bytes, u"return_window.txt"_s);
    EXPECT_EQ(drawer->kicks, 1);
    EXPECT_TRUE(announcer->announced.isEmpty());
    EXPECT_EQ(display->calls, displayBefore);
}

// F5, 票据查询, 会员跟踪 and 会员消费 test the sale window's rights; granted, each opens its
// window in the mode that names this window. F6 in the sale window is refused without its right.
TEST_F(ReturnWindow, RightsAndTheModesOfTheWindowsItOpens)
{
    for (const QString &name :
         {u"Tt_rxs_ls_detail"_s, u"Tt_store_info"_s, u"Tt_member_gz"_s, u"Tt_member_xs_detail"_s})
        standIn(name);
    {
        Tt_sale sale(ctx, 0);
        sale.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sale));
        backTo(&sale);
        prompt->expect(Kind::Info, u"提示"_s, u"您没有[销售退回]权限，请联系系统管理员赋予权限"_s);
        QTest::keyClick(find(sale, u"edtCode"_s), Qt::Key_F6);
        EXPECT_TRUE(prompt->done());
    }

    auto w = open();
    QLineEdit *code = find(*w, u"edtCode"_s);
    const auto press = [&](const QString &caption) {
        QPushButton *b = find<QPushButton>(*w, u"btn_"_s + caption);
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    };
    prompt->expect(Kind::Info, u"提示"_s, u"您没有[顾客消费日统计]权限，请联系系统管理赋予权限"_s)
        .expect(Kind::Info, u"提示"_s, u"您没有[票据查询]权限，请联系系统管理员赋予权限"_s)
        .expect(Kind::Info, u"提示"_s, u"您没有[会员跟踪]权限，请联系系统管理员赋予权限"_s)
        .expect(Kind::Info, u"提示"_s, u"您没有[会员消费明细]权限，请联系系统管理员赋予权限"_s);
    QTest::keyClick(code, Qt::Key_F5);
    press(u"票据查询"_s);
    press(u"会员跟踪"_s);
    press(u"会员消费"_s);
    EXPECT_TRUE(prompt->done());
    EXPECT_TRUE(opened.isEmpty());

    for (const QString &right :
         {u"顾客消费日统计"_s, u"单据目录"_s, u"会员跟踪"_s, u"会员消费明细"_s})
        grant(right);
    QTest::keyClick(code, Qt::Key_F5);
    press(u"票据查询"_s);
    press(u"会员跟踪"_s);
    press(u"会员消费"_s);
    EXPECT_EQ(opened,
              (QStringList{u"Tt_rxs_ls_detail 0"_s,
                           u"Tt_store_info 3"_s,
                           u"Tt_member_gz 4"_s,
                           u"Tt_member_xs_detail 5"_s}));
}

// Lines left from an earlier run come back and F11 empties them without a question; the options
// are the return window's own; the picker refuses a stopped item and picks nothing.
TEST_F(ReturnWindow, LeftoverLinesVoidOptionsAndAStoppedItem)
{
    Config &config = ctx.config();
    config.setReturnDrawer(false);
    config.setSaleDrawer(true);
    config.setReturnLookup(u"按[商品代号]精确查询"_s);
    ctx.db().exec(u"insert into t_sale_ls_th(goodsid, goods, price, total, amount) "
                  "values(12, '发蜡', 25.5, 2, 51)"_s);
    auto w = open();
    EXPECT_EQ(text(*w, u"lblTotal"_s), u"51.00"_s);
    EXPECT_FALSE(find<QCheckBox>(*w, u"chkDrawer"_s)->isChecked());
    EXPECT_TRUE(find<QCheckBox>(*w, u"chkPrint"_s)->isChecked());
    QTest::mouseClick(find<QCheckBox>(*w, u"chkVoice"_s), Qt::LeftButton);
    EXPECT_FALSE(config.returnVoice());
    EXPECT_TRUE(config.saleVoice());

    QLineEdit *code = find(*w, u"edtCode"_s);
    QTest::keyClick(code, Qt::Key_F11);
    EXPECT_EQ(slipLines(), 0);
    EXPECT_EQ(text(*w, u"lblTotal"_s), u"0"_s);
    EXPECT_TRUE(code->hasFocus());

    // The id mode: the stopped item 13 is listed, refused when picked, and nothing is taken.
    bool answered = false;
    test::AnswerNextModal<Tt_goods_info>([&](Tt_goods_info *list) {
        ASSERT_EQ(list->grid()->rowCount(), 1);
        prompt->expect(Kind::Info, u"提示"_s, u"商品:旧款剪刀已停用"_s);
        QTest::keyClick(list->grid()->view(), Qt::Key_Return);
        EXPECT_TRUE(list->isVisible());
        answered = true;
    });
    QTest::keyClicks(code, u"13"_s);
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_TRUE(answered);
    backTo(w.get());
    EXPECT_FALSE(find<QLabel>(*w, u"lblPicked"_s)->isVisible());
    prompt->expect(Kind::Info, u"提示"_s, u"请重新选择商品信息！"_s);
    QPushButton *add = find<QPushButton>(*w, u"btnAdd"_s);
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Return);
    EXPECT_EQ(slipLines(), 0);
    // F8 on an empty slip does nothing.
    QTest::keyClick(code, Qt::Key_F8);
    EXPECT_EQ(ctx.db().scalar(u"select count(*) from t_bill_header"_s).toInt(), 0);
    EXPECT_TRUE(prompt->done());
}

// A drawer that fails aborts the return and keeps the slip; a printer that fails after the
// commit is one message and the return stands.
TEST_F(ReturnWindow, DrawerFailureRollsBackPrinterFailureDoesNot)
{
    ctx.setDrawer(std::make_unique<FailingDrawer>());
    auto w = open();
    returnItem(*w, u"6901"_s);
    ASSERT_EQ(slipLines(), 1);
    prompt->expect(Kind::Info, u"提示"_s, u"零售退回失败"_s);
    QTest::keyClick(find(*w, u"edtCode"_s), Qt::Key_F8);
    EXPECT_TRUE(prompt->done());
    EXPECT_EQ(slipLines(), 1);
    EXPECT_EQ(ctx.db().scalar(u"select count(*) from t_bill_header"_s).toInt(), 0);
    EXPECT_DOUBLE_EQ(ctx.db().scalar(u"select total from t_store where goodsid=11"_s).toDouble(),
                     10);

    ctx.setReceipts(std::make_unique<FailingPrinter>());
    QTest::mouseClick(find<QCheckBox>(*w, u"chkDrawer"_s), Qt::LeftButton);
    EXPECT_FALSE(ctx.config().returnDrawer());
    prompt->expect(
        Kind::Info,
        u"提示"_s,
        u"本单已结算成功，小票没有打印出来。\n打印小票出错：\n/dev/usb/lp0: 没有那个设备"_s);
    QTest::keyClick(find(*w, u"edtCode"_s), Qt::Key_F8);
    EXPECT_TRUE(prompt->done());
    EXPECT_EQ(slipLines(), 0);
    EXPECT_EQ(ctx.db().scalar(u"select ywlx from t_bill_header"_s).toString(), u"零售退回"_s);
}

// The return window with a member and two lines fits a 1366x768 screen (with the desktop's
// panel); with MORVIQUE_SCREENSHOTS set, its picture is written there to be looked at.
TEST_F(ReturnWindow, FitsTheSmallestTillScreen)
{
    auto w = open();
    pickMember(*w);
    returnItem(*w, u"6901"_s, u"2"_s);
    returnItem(*w, u"6902"_s);
    ASSERT_EQ(slipLines(), 2);
    find(*w, u"edtGuide"_s)->setText(u"王导购"_s);
    const QSize screen(1366, 728);
    EXPECT_LE(w->frameGeometry().width(), screen.width());
    EXPECT_LE(w->frameGeometry().height(), screen.height());
    const QString folder = qEnvironmentVariable("MORVIQUE_SCREENSHOTS");
    if (!folder.isEmpty())
        w->grab().toImage().save(folder + u"/return.png"_s);
}

// A return without its original bill asks for the reason on F8: cancelled, nothing is posted;
// typed, the return posts and its journal entry keeps the reason.
TEST_F(ReturnWindow, ReturnAsksTheReasonOnF8)
{
    ctx.config().setAskReturnReason(true);
    auto w = open();
    returnItem(*w, u"6901"_s);
    ASSERT_EQ(slipLines(), 1);
    QLineEdit *code = find(*w, u"edtCode"_s);

    test::AnswerNextModal<Tt_reason>([](Tt_reason *dialog) {
        dialog->findChild<QPushButton *>(u"btnCancel"_s)->click();
    });
    QTest::keyClick(code, Qt::Key_F8);
    EXPECT_EQ(slipLines(), 1);
    EXPECT_EQ(ctx.db().scalar(u"select count(*) from t_bill_header"_s).toInt(), 0);

    backTo(w.get());
    test::AnswerNextModal<Tt_reason>([](Tt_reason *dialog) {
        dialog->findChild<QComboBox *>(u"cbbReason"_s)->setEditText(u"顾客过敏"_s);
        dialog->findChild<QPushButton *>(u"btnOk"_s)->click();
    });
    QTest::keyClick(code, Qt::Key_F8);
    EXPECT_EQ(slipLines(), 0);
    Query entry(ctx.db(),
                u"select j.reason, j.bseqid, h.ywlx from t_journal j "
                "join t_bill_header h on h.bseqid = j.bseqid where j.kind = '零售退回'"_s);
    ASSERT_TRUE(entry.first());
    EXPECT_EQ(entry.text(u"reason"_s), u"顾客过敏"_s);
    EXPECT_EQ(entry.text(u"ywlx"_s), u"零售退回"_s);
}

} // namespace
