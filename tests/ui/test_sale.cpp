/*
 * Drives the till window Tt_sale through real key presses on the offscreen platform: scanning and
 * picking items, choosing a member, checking out through Tt_lsjs, settling by points or uses
 * through Tt_jfjs, holding and retrieving slips, rights refusals and the F4 drawer. Local doubles
 * stand in for the sound player, for windows opened by name, and for a drawer and a printer that
 * fail. The fixture's display, announcer, receipts and drawer doubles record what the till sends
 * them. Each modal is scripted with AnswerNextModal, and each expected prompt is queued on
 * `prompt`, before the key that opens it. backTo then hands activation back to the till, and
 * results are read from t_sale (the open slip), t_bill_header and the widgets.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "builders.h"
#include "clicks.h"
#include "core/admin/password.h"
#include "core/data/config.h"
#include "core/pos/slip.h"
#include "golden.h"
#include "memberrows.h"
#include "modal.h"
#include "ui/catalogue/f_goods_info.h"
#include "ui/catalogue/f_xg.h"
#include "ui/context/windowregistry.h"
#include "ui/members/f_member.h"
#include "ui/pos/f_jcsz.h"
#include "ui/pos/f_jfjs.h"
#include "ui/pos/f_lsjs.h"
#include "ui/pos/f_sale.h"
#include "ui/pos/f_sale_gdqd.h"
#include "ui/reports/f_store_info.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/f_reason.h"
#include "ui/widgets/formwait.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;
using namespace mv;
using Kind = test::ScriptedPrompt::Kind;

namespace {

// Keeps only the file name of each path it is asked to play. isStopped answers true at every call,
// so no sound is ever reported as still playing.
class RecordingPlayer : public SoundPlayer
{
public:
    QStringList played;
    void play(const QString &path) override
    {
        // section with -1 keeps the text after the last slash, so "/a/b/TIMENOW.wav" is recorded
        // as "TIMENOW.wav".
        played << path.section(u'/', -1);
    }
    bool isStopped() const override
    {
        return true;
    }
};

// A window the sale window opens by name: records the mode and closes at once.
class StandIn : public QDialog
{
public:
    // The log entry is the window name, a space and the opening mode, for example "Tt_sale_ls_th
    // 1", which is the form RightsRefusalsAndWindowsNotInstalled compares against.
    StandIn(QStringList &log, QString name, int mode, QWidget *parent)
        : QDialog(parent)
        , m_log(log)
        , m_entry(name + u' ' + QString::number(mode))
    {}
    // Records the entry and returns Rejected without showing anything, so the till's call returns
    // at once.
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
        // The thrown message is the one the drawer-failure test expects the rollback to follow.
        throw Error(u"钱箱端口打不开"_s);
    }
};

class FailingPrinter : public ReceiptOutput
{
public:
    void print(ReceiptRoute, const QString &device, const QByteArray &) override
    {
        // The message begins with the device, so the expected prompt reads "/dev/usb/lp0: 没有那个设备".
        throw Error(device + u": 没有那个设备"_s);
    }
};

// Fixture with a logged-in user, two items, one member at level discount 85, and a single t_jbsz
// settings row.
struct SaleWindow : test::WindowFixture
{
    RecordingPlayer *player = nullptr;
    QStringList opened;

    void SetUp() override
    {
        // The raw pointer is kept after ownership moves into ctx, so the played list can be read
        // for as long as ctx holds the player.
        auto p = std::make_unique<RecordingPlayer>();
        player = p.get();
        ctx.setSoundPlayer(std::move(p));
        RegisterWindow<Tt_goods_info>(ctx.windows(), u"Tt_goods_info"_s);
        RegisterWindow<Tt_member>(ctx.windows(), u"Tt_member"_s);

        Db &db = ctx.db();
        // User 2 becomes the session user. Rights added by grant are attached to this userid.
        db.exec(u"insert into t_user_info(userid, userbh, name) values(2, '2', '李四')"_s);
        ctx.session() = Session{2, u"李四"_s, home.dataFile()};
        // Item 11 costs 10.00 and item 12 costs 25.00, with barcodes 6901 and 6902. At the
        // member's 85 discount, 10.00 becomes 8.50.
        test::AddItem(db, {11, u"梳子"_s, u"sz"_s, u"全部"_s, u"6901"_s, {}, 10.00});
        test::AddItem(db, {12, u"发蜡"_s, u"fl"_s, u"全部"_s, u"6902"_s, {}, 25.00});
        db.exec(u"insert into t_member_dj(hydj, djzk, zkqy) values('金卡', 85, 1)"_s);
        test::InsertMember(db,
                           {.memberid = 1,
                            .card = u"A1"_s,
                            .member = u"张三"_s,
                            .hydj = u"金卡"_s,
                            .djzk = 85,
                            .jf = 0,
                            .dzqb = 0});
        // The table is emptied first so exactly one settings row exists. The tests later see its
        // 9600 rate in the display's init call and the /dev/usb/lp0 device on the Parallel receipt
        // route. TIAOMAQIANG starts at 0, and tests set it to 1 where Enter on a barcode should
        // add the line.
        db.exec(u"delete from t_jbsz"_s);
        db.exec(u"insert into t_jbsz(TIAOMAQIANG, QIYONGGUXIAN, GUXIANJIEKOU, BOTELV, BINGKOU, "
                "BINGKOUJIEKOU) values(0, 1, 'COM1', '9600', 1, '/dev/usb/lp0')"_s);
    }

    void standIn(const QString &name)
    {
        // Each opening of this name builds a StandIn, so the name and mode go into `opened` and
        // nothing is shown.
        ctx.windows().add(
            name, [this, name](AppContext &, const WindowOpening &opening, QWidget *parent) {
                const int mode = opening.mode;
                return std::make_unique<StandIn>(opened, name, mode, parent);
            });
    }
    void grant(const QString &right)
    {
        // The right is bound as a parameter, so captions with any characters can be inserted.
        Query(ctx.db(), u"insert into t_user_qx(userid, qxmc) values(2, :a)"_s)
            .bind(u"a"_s, right)
            .exec();
    }

    std::unique_ptr<Tt_sale> open()
    {
        // The window must be exposed and active before the tests send keys, or QTest's key clicks
        // would not reach its shortcuts.
        auto w = std::make_unique<Tt_sale>(ctx, 0);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        backTo(w.get());
        return w;
    }
    template <typename T = QLineEdit> static T *find(QWidget &w, const QString &name)
    {
        // A missing child is reported as a test failure naming the object, and null is returned.
        T *child = w.findChild<T *>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    static QString text(QWidget &w, const QString &name)
    {
        // A QLabel is tried first and a QLineEdit otherwise, so one helper reads either kind of
        // widget by object name.
        if (auto *l = w.findChild<QLabel *>(name))
            return l->text();
        return find(w, name)->text();
    }
    // When a modal window closes, the window manager gives the till the activation back; the
    // offscreen platform has none, so the test does it. The till's F-keys work once it is the
    // active window again.
    static void backTo(QWidget *w)
    {
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    int slipLines()
    {
        // Rows in t_sale are the lines of the open slip.
        return ctx.db().scalar(u"select count(*) from t_sale"_s).toInt();
    } // F2 holds the slip, F3 opens the held slips and Enter there takes the slip back.
    void holdAndRetrieve()
    {
        // The real held-slips list is registered so that F3 opens it.
        RegisterWindow<Tt_sale_gdqd>(ctx.windows(), u"Tt_sale_gdqd"_s);
        ctx.db().exec(u"update t_jbsz set TIAOMAQIANG=1"_s);
        auto w = open();
        QLineEdit *code = find(*w, u"edtCode"_s);
        test::AnswerNextModal<Tt_member>([](Tt_member *list) {
            QTest::keyClick(list->grid()->view(), Qt::Key_Return);
        });
        QTest::keyClick(find(*w, u"edtMember"_s), Qt::Key_Return);
        backTo(w.get());
        QTest::keyClicks(code, u"6901"_s);
        QTest::keyClick(code, Qt::Key_Return);
        ASSERT_EQ(slipLines(), 1);

        // Holding empties the slip and the member fields, and lblHeld appears with a count of 1.
        QTest::keyClick(code, Qt::Key_F2);
        EXPECT_EQ(slipLines(), 0);
        EXPECT_EQ(text(*w, u"edtCard"_s), QString());
        EXPECT_EQ(text(*w, u"lblTotal"_s), u"0"_s);
        QLabel *held = find<QLabel>(*w, u"lblHeld"_s);
        EXPECT_TRUE(held->isVisible());
        EXPECT_EQ(held->text(), u"您有1条挂单商品,请即时销单！"_s);

        // Enter on the list's current row takes the slip back, and reject then closes the list.
        test::AnswerNextModal<Tt_sale_gdqd>([](Tt_sale_gdqd *list) {
            QTest::keyClick(list->list()->view(), Qt::Key_Return);
            list->reject();
        });
        QTest::keyClick(code, Qt::Key_F3);
        backTo(w.get());
        EXPECT_EQ(slipLines(), 1);
        EXPECT_EQ(text(*w, u"edtCard"_s), u"A1"_s);
        // The retrieved line keeps the member's price: 10.00 at 85 is 8.50.
        EXPECT_EQ(text(*w, u"lblTotal"_s), u"8.50"_s);
        EXPECT_FALSE(held->isVisible());
    }
};

TEST_F(SaleWindow, ScannerSaleWithAMemberFromScanToPostedBill)
{
    // In this mode, Enter on a known barcode adds the line straight away.
    ctx.db().exec(u"update t_jbsz set TIAOMAQIANG=1"_s);
    auto w = open();
    QLineEdit *code = find(*w, u"edtCode"_s);
    ASSERT_TRUE(code->hasFocus());

    // Enter in the member box opens the member list; Enter in its grid picks the member.
    test::AnswerNextModal<Tt_member>([](Tt_member *list) {
        QTest::keyClick(list->grid()->view(), Qt::Key_Return);
    });
    QTest::keyClick(find(*w, u"edtMember"_s), Qt::Key_Return);
    backTo(w.get());
    EXPECT_EQ(text(*w, u"edtCard"_s), u"A1"_s);
    EXPECT_EQ(text(*w, u"edtLevel"_s), u"金卡"_s);
    EXPECT_EQ(text(*w, u"edtDiscount"_s), u"85"_s);
    EXPECT_TRUE(code->hasFocus());

    // An unknown barcode adds nothing and says nothing; a known one is added at 85 %.
    QTest::keyClicks(code, u"0000"_s);
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(slipLines(), 0);
    QTest::keyClicks(code, u"6901"_s);
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_EQ(slipLines(), 1);
    // total holds the quantity (1) and price holds the discounted 8.50. bz records the discount
    // that was applied.
    Query line(ctx.db(), u"select price, total, amount, bz from t_sale"_s);
    ASSERT_TRUE(line.first());
    EXPECT_DOUBLE_EQ(line.real(u"price"_s), 8.50);
    EXPECT_DOUBLE_EQ(line.real(u"total"_s), 1);
    EXPECT_EQ(line.text(u"bz"_s), u"会员85折扣"_s);
    line.finish();
    EXPECT_EQ(text(*w, u"lblTotal"_s), u"8.50"_s);
    EXPECT_EQ(text(*w, u"lblCount"_s), u"1.00"_s);
    EXPECT_TRUE(code->text().isEmpty());

    // F8: the checkout opens on the total; 10 tendered, Enter to "结算(F2)", Enter posts.
    bool answered = false;
    // The tendered box opens focused with the due amount selected, so typing "10" replaces it. The
    // change is then 10 − 8.50 = 1.50.
    test::AnswerNextModal<Tt_lsjs>([&](Tt_lsjs *dlg) {
        backTo(dlg);
        QLineEdit *tendered = find(*dlg, u"edtTendered"_s);
        EXPECT_TRUE(tendered->hasFocus());
        EXPECT_EQ(tendered->selectedText(), u"8.50"_s);
        QTest::keyClicks(tendered, u"10"_s);
        EXPECT_EQ(text(*dlg, u"edtChange"_s), u"1.50"_s);
        QTest::keyClick(tendered, Qt::Key_Return);
        QPushButton *post = find<QPushButton>(*dlg, u"btnPost"_s);
        EXPECT_TRUE(post->hasFocus());
        QTest::keyClick(post, Qt::Key_Return);
        answered = true;
    });
    QTest::keyClick(code, Qt::Key_F8);
    ASSERT_TRUE(answered);
    backTo(w.get());

    // bseqid 1 shows this is the first bill, and ssje and zlje keep the tendered amount and the
    // change.
    Query bill(ctx.db(), u"select bseqid, card, amount, ssje, zlje, xjje from t_bill_header"_s);
    ASSERT_TRUE(bill.first());
    EXPECT_EQ(bill.integer(u"bseqid"_s), 1);
    EXPECT_EQ(bill.text(u"card"_s), u"A1"_s);
    EXPECT_DOUBLE_EQ(bill.real(u"amount"_s), 8.50);
    EXPECT_DOUBLE_EQ(bill.real(u"ssje"_s), 10);
    EXPECT_DOUBLE_EQ(bill.real(u"zlje"_s), 1.50);
    bill.finish();
    EXPECT_EQ(slipLines(), 0);

    // The window is ready for the next customer.
    EXPECT_EQ(text(*w, u"lblLastTotal"_s), u"8.5"_s);
    EXPECT_EQ(text(*w, u"lblLastChange"_s), u"1.50"_s);
    EXPECT_EQ(text(*w, u"lblTotal"_s), u"0"_s);
    EXPECT_EQ(text(*w, u"lblCount"_s), u"0"_s);
    EXPECT_EQ(text(*w, u"edtMember"_s), QString());
    EXPECT_EQ(text(*w, u"edtCard"_s), QString());
    EXPECT_EQ(text(*w, u"edtPoints"_s), u"0"_s);
    EXPECT_EQ(text(*w, u"edtDiscount"_s), u"0"_s);
    EXPECT_TRUE(code->hasFocus());

    // The announcer gets exactly one pair, the tendered amount as typed followed by the change.
    ASSERT_EQ(announcer->announced.size(), 1);
    EXPECT_EQ(announcer->announced[0], (QPair<QString, QString>{u"10"_s, u"1.50"_s}));
    ASSERT_EQ(receipts->printed.size(), 1);
    EXPECT_EQ(receipts->printed[0].route, ReceiptRoute::Parallel);
    EXPECT_EQ(receipts->printed[0].device, u"/dev/usb/lp0"_s);
    EXPECT_EQ(drawer->kicks, 1);

    // Escape closes the till. The display calls below end with the reset that the close sends.
    QTest::keyClick(code, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    // The display in the order of the sale, its port from the settings, reset at the close.
    EXPECT_EQ(display->calls,
              (QStringList{u"init 1 9600"_s,
                           u"send 0 0.00"_s,
                           u"send 1 8.50"_s,
                           u"send 2 8.50"_s,
                           u"send 3 10"_s,
                           u"send 4 1.50"_s,
                           u"send 0 0.00"_s,
                           u"reset"_s}));
}

// 1.5 x 9.99 is 14.985 on the slip: the dialog shows, the bill books, the display shows, the
// voice speaks and the receipt prints the same 14.99 due and 5.01 change.
TEST_F(SaleWindow, DialogBillReceiptDisplayAndVoiceAgreeToTheCent)
{
    // With the drawer option off, posting does not kick the drawer.
    ctx.config().setSaleDrawer(false);
    // 1.5 × 9.99 = 14.985, which the till shows as 14.99. Tendering 20 then gives 5.01 change.
    AddSaleLine(ctx.db(), {11, 1.5, 9.99, {}, {}, true});
    auto w = open();
    QLineEdit *code = find(*w, u"edtCode"_s);
    EXPECT_EQ(text(*w, u"lblTotal"_s), u"14.99"_s);

    bool answered = false;
    test::AnswerNextModal<Tt_lsjs>([&](Tt_lsjs *dlg) {
        backTo(dlg);
        EXPECT_EQ(text(*dlg, u"edtTotal"_s), u"14.99"_s);
        EXPECT_EQ(text(*dlg, u"edtReceivable"_s), u"14.99"_s);
        EXPECT_EQ(text(*dlg, u"edtChange"_s), u"0.00"_s);
        QLineEdit *tendered = find(*dlg, u"edtTendered"_s);
        QTest::keyClicks(tendered, u"20"_s);
        EXPECT_EQ(text(*dlg, u"edtChange"_s), u"5.01"_s);
        // F2 inside the tendered box posts without going through the post button.
        QTest::keyClick(tendered, Qt::Key_F2);
        answered = true;
    });
    QTest::keyClick(code, Qt::Key_F8);
    ASSERT_TRUE(answered);
    backTo(w.get());

    EXPECT_DOUBLE_EQ(ctx.db().scalar(u"select zlje from t_bill_header"_s).toDouble(), 5.01);
    EXPECT_DOUBLE_EQ(ctx.db().scalar(u"select xjje from t_bill_header"_s).toDouble(), 14.99);
    EXPECT_EQ(text(*w, u"lblLastTotal"_s), u"14.99"_s);
    EXPECT_EQ(text(*w, u"lblLastChange"_s), u"5.01"_s);
    EXPECT_TRUE(display->calls.contains(u"send 4 5.01"_s));
    ASSERT_EQ(announcer->announced.size(), 1);
    EXPECT_EQ(announcer->announced[0], (QPair<QString, QString>{u"20"_s, u"5.01"_s}));
    ASSERT_EQ(receipts->printed.size(), 1);
    // Receipt bytes are GBK, so they are decoded before the labelled lines are matched, including
    // their padding and CRLF endings.
    QStringDecoder gbk("GBK");
    const QString receipt = gbk.decode(receipts->printed[0].bytes);
    EXPECT_TRUE(receipt.contains(u"合计:   14.99:应收:  14.99\r\n"_s)) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(u"实收:      20:找零:   5.01\r\n"_s)) << receipt.toStdString();
}

// Hostile figures in the till's number boxes are refused on their box; nothing is written.
TEST_F(SaleWindow, HostileFiguresAreRefusedAndNothingIsWritten)
{
    AddSaleLine(ctx.db(), {11, 1, 10, {}, {}, true});
    auto w = open();
    // Each case gives the box to type in, the text typed, and the refusal expected on F2.
    const struct
    {
        QString box, typed, message;
    } cases[] = {
        {u"edtTendered"_s, u"1e308"_s, u"实收超出范围，不能超过1000000000"_s},
        {u"edtTendered"_s, u"-100"_s, u"实收不能是负数"_s},
        {u"edtTendered"_s, u"nan"_s, u"实收必须是数字"_s},
        {u"edtTendered"_s, u"inf"_s, u"实收必须是数字"_s},
        {u"edtTendered"_s, u"10.0000001"_s, u"实收最多只能有6位小数"_s},
        {u"edtBank"_s, u"99999999999"_s, u"银联卡超出范围，不能超过1000000000"_s},
        {u"edtWallet"_s, u"-1000"_s, u"充值卡不能是负数"_s},
        {u"edtRoundOff"_s, u"1000"_s, u"手动抹零金额不能超过应收金额"_s},
    };
    // Each case opens a fresh checkout, replaces the box's text, presses F2, expects the dialog to
    // stay with focus on that box, and then rejects it. After all eight cases, no bill exists and
    // the one slip line is still there.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box.toStdString() + " " + c.typed.toStdString());
        bool answered = false;
        test::AnswerNextModal<Tt_lsjs>([&](Tt_lsjs *dlg) {
            backTo(dlg);
            QLineEdit *box = find(*dlg, c.box);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, c.typed);
            prompt->expect(Kind::Info, u"提示"_s, c.message);
            QTest::keyClick(box, Qt::Key_F2);
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_TRUE(box->hasFocus());
            answered = true;
            dlg->reject();
        });
        QTest::keyClick(find(*w, u"edtCode"_s), Qt::Key_F8);
        ASSERT_TRUE(answered);
        EXPECT_TRUE(prompt->done());
        backTo(w.get());
    }
    EXPECT_EQ(ctx.db().scalar(u"select count(*) from t_bill_header"_s).toInt(), 0);
    EXPECT_EQ(slipLines(), 1);
}

TEST_F(SaleWindow, PickerPathEnterRulesAndTheLineCommands)
{
    auto w = open();
    QLineEdit *code = find(*w, u"edtCode"_s);
    // Toolbar buttons are named "btn_" followed by their caption.
    QPushButton *checkoutButton = find<QPushButton>(*w, u"btn_现金结算(F8)"_s);

    // Enter on an empty code and an empty slip stays in the code box.
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_TRUE(code->hasFocus());

    // Adding before an item was picked.
    QPushButton *add = find<QPushButton>(*w, u"btnAdd"_s);
    // Add with no item picked gives this prompt and sends focus back to the code box.
    prompt->expect(Kind::Info, u"提示"_s, u"请重新选择商品信息！"_s);
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Return);
    EXPECT_TRUE(code->hasFocus());

    // Pinyin mode: the catalogue opens on "sz"; Enter in its grid picks the comb.
    test::ChooseByKey(find<QComboBox>(*w, u"cbbLookup"_s), 1);
    EXPECT_EQ(ctx.config().saleLookup(), u"按[拼音码]模糊查询"_s);
    // Typing "sz" opens the catalogue filtered to the single matching item, and Enter on its grid
    // picks it.
    const auto pickComb = [&] {
        test::AnswerNextModal<Tt_goods_info>([](Tt_goods_info *list) {
            EXPECT_EQ(list->grid()->rowCount(), 1);
            QTest::keyClick(list->grid()->view(), Qt::Key_Return);
        });
        QTest::keyClicks(code, u"sz"_s);
        QTest::keyClick(code, Qt::Key_Return);
        backTo(w.get());
    };
    pickComb();
    QLineEdit *quantity = find(*w, u"edtQuantity"_s);
    EXPECT_EQ(text(*w, u"lblPicked"_s), u"正在销售商品：[11]梳子..."_s);
    EXPECT_EQ(text(*w, u"edtPrice"_s), u"10.00"_s);
    EXPECT_TRUE(quantity->hasFocus());
    // The quantity box takes focus with "1" selected, so the next typing replaces it.
    EXPECT_EQ(quantity->selectedText(), u"1"_s);

    // Quantity text that is no number is refused, nothing written.
    QTest::keyClicks(quantity, u"x"_s);
    prompt->expect(Kind::Info, u"提示"_s, u"数量必须是数字"_s);
    QTest::keyClick(quantity, Qt::Key_Return);
    QTest::keyClick(find(*w, u"edtPrice"_s), Qt::Key_Return);
    QTest::keyClick(add, Qt::Key_Return);
    EXPECT_EQ(slipLines(), 0);
    EXPECT_TRUE(quantity->hasFocus());

    // Quantity "0" is added as 1: Enter, Enter, Enter from the quantity.
    quantity->selectAll();
    QTest::keyClicks(quantity, u"0"_s);
    QTest::keyClick(quantity, Qt::Key_Return);
    QTest::keyClick(find(*w, u"edtPrice"_s), Qt::Key_Return);
    EXPECT_TRUE(add->hasFocus());
    QTest::keyClick(add, Qt::Key_Return);
    ASSERT_EQ(slipLines(), 1);
    EXPECT_DOUBLE_EQ(ctx.db().scalar(u"select total from t_sale"_s).toDouble(), 1);
    EXPECT_FALSE(find<QLabel>(*w, u"lblPicked"_s)->isVisible());
    EXPECT_TRUE(code->hasFocus());
    // A second comb line brings the slip to 2 × 10.00 = 20.00.
    pickComb();
    QTest::keyClick(quantity, Qt::Key_Return);
    QTest::keyClick(find(*w, u"edtPrice"_s), Qt::Key_Return);
    QTest::keyClick(add, Qt::Key_Return);
    ASSERT_EQ(slipLines(), 2);
    EXPECT_EQ(text(*w, u"lblTotal"_s), u"20.00"_s);

    // Enter on an empty code with lines goes to the checkout button.
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_TRUE(checkoutButton->hasFocus());

    // F9: the line editor on the current (last) line; quantity 3 and save.
    DataGrid *grid = w->findChild<DataGrid *>(u"slipGrid"_s);
    ASSERT_EQ(grid->currentRow(), 1);
    prompt->expect(Kind::Info, u"提示"_s, u"修改成功！"_s);
    // Setting the last line's quantity to 3 gives 1 + 3 = 4 items and 40.00.
    test::AnswerNextModal<Tt_xg>([](Tt_xg *editor) {
        QLineEdit *total = editor->findChild<QLineEdit *>(u"edtTotal"_s);
        ASSERT_NE(total, nullptr);
        total->setFocus();
        total->selectAll();
        QTest::keyClicks(total, u"3"_s);
        QPushButton *save = editor->findChild<QPushButton *>(u"btnSave"_s);
        save->setFocus();
        QTest::keyClick(save, Qt::Key_Space);
    });
    QTest::keyClick(code, Qt::Key_F9);
    backTo(w.get());
    EXPECT_EQ(text(*w, u"lblTotal"_s), u"40.00"_s);
    EXPECT_EQ(text(*w, u"lblCount"_s), u"4.00"_s);

    // The context menu's "设为赠品" (its last entry) on the current line.
    // The menu key reaches a widget as a keyboard context-menu event.
    grid->view()->setFocus();
    // A keyboard-reason context-menu event at a point inside the view opens the menu, which is
    // then found as the active popup.
    QContextMenuEvent menuKey(
        QContextMenuEvent::Keyboard, QPoint(20, 20), grid->view()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(grid->view(), &menuKey);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // With no entry active, Up selects the last entry.
    QTest::keyClick(menu, Qt::Key_Up);
    EXPECT_EQ(menu->activeAction()->text(), u"设为赠品"_s);
    QTest::keyClick(menu, Qt::Key_Return);
    // Ordering by descending id takes the newest line, which was the current one. As a gift its
    // amount is 0, so the total drops from 40.00 to 10.00.
    Query gift(ctx.db(), u"select price, amount, dpzk, bz from t_sale order by id desc"_s);
    ASSERT_TRUE(gift.first());
    EXPECT_DOUBLE_EQ(gift.real(u"amount"_s), 0);
    EXPECT_EQ(gift.integer(u"dpzk"_s), 0);
    EXPECT_EQ(gift.text(u"bz"_s), u"赠品"_s);
    gift.finish();
    EXPECT_EQ(text(*w, u"lblTotal"_s), u"10.00"_s);

    // F10 asks, and deletes only on Yes; F11 voids the slip but keeps the guide.
    find(*w, u"edtGuide"_s)->setText(u"王导购"_s);
    // The answer No keeps both lines. The same question answered Yes then deletes the current
    // line.
    prompt->expect(Kind::Question, u"小提示"_s, u"确定删除品种:梳子吗？"_s, Prompt::Answer::No);
    QTest::keyClick(code, Qt::Key_F10);
    EXPECT_EQ(slipLines(), 2);
    prompt->expect(Kind::Question, u"小提示"_s, u"确定删除品种:梳子吗？"_s, Prompt::Answer::Yes);
    QTest::keyClick(code, Qt::Key_F10);
    EXPECT_EQ(slipLines(), 1);
    prompt->expect(Kind::Question, u"小提示"_s, u"确定作废本次零售单据吗？"_s, Prompt::Answer::Yes);
    // Voiding empties the slip and the total, but the guide's name stays.
    QTest::keyClick(code, Qt::Key_F11);
    EXPECT_EQ(slipLines(), 0);
    EXPECT_EQ(text(*w, u"lblTotal"_s), u"0"_s);
    EXPECT_EQ(text(*w, u"edtGuide"_s), u"王导购"_s);

    // F8 and F9 on an empty slip do nothing.
    QTest::keyClick(code, Qt::Key_F8);
    QTest::keyClick(code, Qt::Key_F9);
    // done() confirms that neither key raised a prompt.
    EXPECT_TRUE(prompt->done());
}

TEST_F(SaleWindow, RightsRefusalsAndWindowsNotInstalled)
{
    for (const QString &name : {u"Tt_rxs_ls_detail"_s,
                                u"Tt_sale_ls_th"_s,
                                u"Tt_store_info"_s,
                                u"Tt_member_gz"_s,
                                u"Tt_member_xs_detail"_s})
        standIn(name);
    auto w = open();
    QLineEdit *code = find(*w, u"edtCode"_s);
    const auto press = [&](const QString &caption) {
        QPushButton *b = find<QPushButton>(*w, u"btn_"_s + caption);
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    };

    // The refusals are queued in the same order as the five presses that follow.
    prompt->expect(Kind::Info, u"提示"_s, u"您没有[顾客消费日统计]权限，请联系系统管理赋予权限"_s)
        .expect(Kind::Info, u"提示"_s, u"您没有[销售退回]权限，请联系系统管理员赋予权限"_s)
        .expect(Kind::Info, u"提示"_s, u"您没有[票据查询]权限，请联系系统管理员赋予权限"_s)
        .expect(Kind::Info, u"提示"_s, u"您没有[会员跟踪]权限，请联系系统管理员赋予权限"_s)
        .expect(Kind::Info, u"提示"_s, u"您没有[会员消费明细]权限，请联系系统管理员赋予权限"_s);
    QTest::keyClick(code, Qt::Key_F5);
    QTest::keyClick(code, Qt::Key_F6);
    press(u"票据查询"_s);
    press(u"会员跟踪"_s);
    press(u"会员消费"_s);
    EXPECT_TRUE(prompt->done());
    EXPECT_TRUE(opened.isEmpty());

    // F5 tests the right the main window's statistics command tests.
    for (const QString &right :
         {u"顾客消费日统计"_s, u"销售退回"_s, u"单据目录"_s, u"会员跟踪"_s, u"会员消费明细"_s})
        grant(right);
    QTest::keyClick(code, Qt::Key_F5);
    QTest::keyClick(code, Qt::Key_F6);
    press(u"票据查询"_s);
    press(u"会员跟踪"_s);
    press(u"会员消费"_s);
    // Each window receives its own opening mode, recorded in press order.
    EXPECT_EQ(opened,
              (QStringList{u"Tt_rxs_ls_detail 0"_s,
                           u"Tt_sale_ls_th 1"_s,
                           u"Tt_store_info 2"_s,
                           u"Tt_member_gz 2"_s,
                           u"Tt_member_xs_detail 4"_s}));

    // Windows this build does not have are shown as such.
    for (const QString &caption : {u"取单(F3)"_s, u"无码销售"_s, u"会员赠品"_s, u"收银设置"_s}) {
        QPushButton *b = find<QPushButton>(*w, u"btn_"_s + caption);
        EXPECT_FALSE(b->isEnabled()) << caption.toStdString();
        EXPECT_EQ(b->toolTip(), kUnavailableTip);
    }
    QTest::keyClick(code, Qt::Key_F2); // nothing opens, nothing is said
    EXPECT_TRUE(prompt->done());
}

TEST_F(SaleWindow, CheckoutRefusalsKeepTheDialogAndTheSlip)
{
    ctx.db().exec(u"update t_jbsz set TIAOMAQIANG=1"_s);
    // The failing drawer throws during posting, so this test can check that the posting rolls
    // back.
    ctx.setDrawer(std::make_unique<FailingDrawer>());
    auto w = open();
    QLineEdit *code = find(*w, u"edtCode"_s);
    QTest::keyClicks(code, u"6902"_s);
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_EQ(slipLines(), 1);

    bool answered = false;
    test::AnswerNextModal<Tt_lsjs>([&](Tt_lsjs *dlg) {
        backTo(dlg);
        QLineEdit *tendered = find(*dlg, u"edtTendered"_s);
        QPushButton *post = find<QPushButton>(*dlg, u"btnPost"_s);
        // Short: the amount still due, the tendered box selected again.
        QTest::keyClicks(tendered, u"20"_s);
        // 20 is short of the 25.00 due, so the due amount is quoted and the dialog stays open.
        prompt->expect(Kind::Info, u"提示"_s, u"应收金额:25.00,实收金额不足，请重新输入！"_s);
        QTest::keyClick(tendered, Qt::Key_F2);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(tendered->hasFocus());
        // After the refusal, "20" stays selected, so the "abc" typed next replaces it.
        EXPECT_EQ(tendered->selectedText(), u"20"_s);
        // Text that is no amount.
        QTest::keyClicks(tendered, u"abc"_s);
        prompt->expect(Kind::Info, u"提示"_s, u"实收必须是数字"_s);
        QTest::keyClick(tendered, Qt::Key_F2);
        // Stored value without a member.
        tendered->selectAll();
        QTest::keyClicks(tendered, u"30"_s);
        QLineEdit *wallet = find(*dlg, u"edtWallet"_s);
        wallet->setFocus();
        wallet->selectAll();
        QTest::keyClicks(wallet, u"5"_s);
        prompt->expect(
            Kind::Info, u"提示"_s, u"您选择的的是会员充值卡付款,请回到销售窗口选择一个会员"_s);
        QTest::keyClick(wallet, Qt::Key_F2);
        EXPECT_TRUE(wallet->hasFocus());
        wallet->selectAll();
        QTest::keyClicks(wallet, u"0"_s);
        // The drawer fails inside the posting: everything rolls back.
        EXPECT_TRUE(find<QCheckBox>(*w, u"chkDrawer"_s)->isChecked());
        prompt->expect(Kind::Info, u"提示"_s, u"零售失败"_s);
        post->setFocus();
        QTest::keyClick(post, Qt::Key_Return);
        EXPECT_TRUE(dlg->isVisible());
        answered = true;
        // Escape closes the dialog after the failed posting.
        QTest::keyClick(tendered, Qt::Key_Escape);
    });
    QTest::keyClick(code, Qt::Key_F8);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(prompt->done());
    EXPECT_EQ(slipLines(), 1);
    EXPECT_EQ(ctx.db().scalar(u"select count(*) from t_bill_header"_s).toInt(), 0);
    EXPECT_EQ(text(*w, u"lblLastTotal"_s), u"0"_s);
    // Nothing posted, so no change was shown; the closed dialog clears the display.
    EXPECT_TRUE(display->calls.filter(u"send 4"_s).isEmpty());
    EXPECT_TRUE(display->calls.contains(u"send 2 25.00"_s));
    EXPECT_EQ(display->calls.last(), u"send 0 0.00"_s);
}

TEST_F(SaleWindow, APrinterThatFailsLeavesTheSalePosted)
{
    ctx.db().exec(u"update t_jbsz set TIAOMAQIANG=1"_s);
    // The printer fails after posting. The sale still counts, and the prompt adds the device error
    // to the message.
    ctx.setReceipts(std::make_unique<FailingPrinter>());
    ctx.config().setSaleDrawer(false);
    ctx.config().setSaleVoice(false);
    auto w = open();
    EXPECT_FALSE(find<QCheckBox>(*w, u"chkDrawer"_s)->isChecked());
    QLineEdit *code = find(*w, u"edtCode"_s);
    QTest::keyClicks(code, u"6901"_s);
    QTest::keyClick(code, Qt::Key_Return);
    prompt->expect(
        Kind::Info,
        u"提示"_s,
        u"本单已结算成功，小票没有打印出来。\n打印小票出错：\n/dev/usb/lp0: 没有那个设备"_s);
    test::AnswerNextModal<Tt_lsjs>([&](Tt_lsjs *dlg) {
        backTo(dlg);
        // F2 with the tendered box as shown posts the exact due amount, so the change is 0.00.
        QTest::keyClick(find(*dlg, u"edtTendered"_s), Qt::Key_F2);
    });
    QTest::keyClick(code, Qt::Key_F8);
    EXPECT_TRUE(prompt->done());
    EXPECT_EQ(ctx.db().scalar(u"select count(*) from t_bill_header"_s).toInt(), 1);
    EXPECT_EQ(slipLines(), 0);
    EXPECT_EQ(text(*w, u"lblLastChange"_s), u"0.00"_s);
    EXPECT_EQ(drawer->kicks, 0);
    EXPECT_TRUE(announcer->announced.isEmpty()); // 语音报价 off
}

// A new owner types the shop's name on the settings' unit tab: the till's title and the next
// receipt's first line carry it.
TEST_F(SaleWindow, TheNameTypedInTheSettingsHeadsTheTillAndTheReceipt)
{
    {
        // This till is destroyed at the end of its scope, before the settings window saves.
        auto w = open();
        EXPECT_EQ(text(*w, u"lblTitle"_s), u"您的单位名称-POS零售出库单"_s);
    }
    {
        // The settings window is shown on its Unit tab, the name is inserted into edtUnit1, and
        // Save is expected to confirm with a prompt.
        Tt_jcsz settings(ctx, 0, nullptr);
        settings.show();
        settings.tabs()->setCurrentIndex(static_cast<int>(SettingsTab::Unit));
        find(settings, u"edtUnit1"_s)->insert(u"丽发沙龙"_s);
        prompt->expect(Kind::Info, u"提示"_s, u"收银设置保存成功！"_s);
        find<QPushButton>(settings, u"btnSave"_s)->click();
        EXPECT_TRUE(prompt->done());
    }

    ctx.db().exec(u"update t_jbsz set TIAOMAQIANG=1"_s);
    auto w = open();
    EXPECT_EQ(text(*w, u"lblTitle"_s), u"丽发沙龙-POS零售出库单"_s);
    QLineEdit *code = find(*w, u"edtCode"_s);
    QTest::keyClicks(code, u"6902"_s);
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_EQ(slipLines(), 1);
    test::AnswerNextModal<Tt_lsjs>([&](Tt_lsjs *dlg) {
        backTo(dlg);
        // The checkout's captions as the shop knows them.
        QStringList captions;
        // Every label caption in the checkout is collected, so the failure message can list what
        // was there.
        for (const QLabel *label : dlg->findChildren<QLabel *>())
            captions << label->text();
        EXPECT_TRUE(captions.contains(u"整单折扣"_s)) << captions.join(u' ').toStdString();
        QLineEdit *tendered = find(*dlg, u"edtTendered"_s);
        QTest::keyClicks(tendered, u"30"_s);
        QTest::keyClick(tendered, Qt::Key_F2);
    });
    QTest::keyClick(code, Qt::Key_F8);
    ASSERT_EQ(receipts->printed.size(), 1);
    // The receipt bytes are compared with a stored golden file, so the shop name must head the
    // receipt exactly.
    test::ExpectGolden(receipts->printed[0].bytes, u"sale_window_shop_name.txt"_s);
}

TEST_F(SaleWindow, ShowingReadsOptionsHeldSlipsAndLeftoverLines)
{
    Config &config = ctx.config();
    // The unit name in the ini's DATAZOLT section heads the title.
    config.ini().writeString(u"DATAZOLT"_s, u"DANWEIMINGCHENG"_s, u"丽发沙龙"_s);
    config.setSalePrint(false);
    config.setSaleLookup(u"按[商品代号]精确查询"_s);
    // The value 200 is expected to appear as the first component of the head panel's background,
    // rgb(200,255,255).
    config.ini().writeString(u"YANSE"_s, u"HONGSE"_s, u"200"_s);
    // Two held rows make the notice count 2. The leftover t_sale line is loaded on showing, so the
    // total starts at 50.00.
    ctx.db().exec(u"insert into t_sale_gdqd(fsrq, goodsid) values('2026-05-01 07:00:00', 11)"_s);
    ctx.db().exec(u"insert into t_sale_gdqd(fsrq, goodsid) values('2026-05-01 07:00:00', 12)"_s);
    ctx.db().exec(u"insert into t_sale(goodsid, goods, price, total, amount) "
                  "values(12, '发蜡', 25, 2, 50)"_s);
    auto w = open();

    EXPECT_EQ(text(*w, u"lblTitle"_s), u"丽发沙龙-POS零售出库单"_s);
    QLabel *held = find<QLabel>(*w, u"lblHeld"_s);
    EXPECT_TRUE(held->isVisible());
    EXPECT_EQ(held->text(), u"您有2条挂单商品,请即时销单！"_s);
    EXPECT_EQ(text(*w, u"lblTotal"_s), u"50.00"_s);
    EXPECT_EQ(find<QDateEdit>(*w, u"edtDate"_s)->date(), QDate(2026, 5, 1));
    EXPECT_FALSE(find<QCheckBox>(*w, u"chkPrint"_s)->isChecked());
    EXPECT_TRUE(find<QCheckBox>(*w, u"chkVoice"_s)->isChecked());
    EXPECT_TRUE(find<QWidget>(*w, u"panelHead"_s)->styleSheet().contains(u"rgb(200,255,255)"_s));

    // The id mode takes digits only; the option boxes write config.ini at once.
    QLineEdit *code = find(*w, u"edtCode"_s);
    // In the exact-id lookup mode, letters are dropped: typing "1a2" leaves "12".
    QTest::keyClicks(code, u"1a2"_s);
    EXPECT_EQ(code->text(), u"12"_s);
    QCheckBox *print = find<QCheckBox>(*w, u"chkPrint"_s);
    // Clicking the print box stores the option in the config immediately.
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_TRUE(config.salePrint());

    // Member and guide boxes take no typing; Backspace empties the member and its fields.
    QLineEdit *member = find(*w, u"edtMember"_s);
    QTest::keyClicks(member, u"zs"_s);
    EXPECT_EQ(member->text(), QString());
    // The member is set directly. Backspace in the member box then clears the member and resets
    // its wallet and use fields to 0.
    w->showMember(SlipMember{u"张三"_s, u"金卡"_s, u"A1"_s, 12, 85, 30, 2});
    EXPECT_EQ(text(*w, u"edtWallet"_s), u"30"_s);
    member->setFocus();
    QTest::keyClick(member, Qt::Key_Backspace);
    EXPECT_EQ(member->text(), QString());
    EXPECT_EQ(text(*w, u"edtCard"_s), QString());
    EXPECT_EQ(text(*w, u"edtWallet"_s), u"0"_s);
    EXPECT_EQ(text(*w, u"edtUses"_s), u"0"_s);
}

// The till and its checkout fit a 1366x768 screen (with the desktop's panel) with a lined slip;
// with MORVIQUE_SCREENSHOTS set, their pictures are written there to be looked at.
TEST_F(SaleWindow, TillAndCheckoutFitTheSmallestTillScreen)
{
    ctx.db().exec(u"update t_jbsz set TIAOMAQIANG=1"_s);
    ctx.config().ini().writeString(u"DATAZOLT"_s, u"DANWEIMINGCHENG"_s, u"丽发沙龙"_s);
    ctx.db().exec(u"insert into t_sale_gdqd(fsrq, goodsid) values('2026-05-01 07:00:00', 11)"_s);
    auto w = open();
    w->showMember(SlipMember{u"张三"_s, u"金卡"_s, u"A1"_s, 120, 85, 300, 5});
    QLineEdit *code = find(*w, u"edtCode"_s);
    for (const QString &barcode : {u"6901"_s, u"6902"_s, u"6901"_s}) {
        QTest::keyClicks(code, barcode);
        QTest::keyClick(code, Qt::Key_Return);
    }
    ASSERT_EQ(slipLines(), 3);
    // When the variable is empty, the size checks still run but no pictures are saved.
    const QString folder = qEnvironmentVariable("MORVIQUE_SCREENSHOTS");
    // 1366x768 less a panel of 40 pixels.
    const QSize screen(1366, 728);
    const QImage till = w->grab().toImage();
    // frameGeometry includes the window frame, so the whole window must fit within the 728-pixel
    // height.
    EXPECT_LE(w->frameGeometry().width(), screen.width());
    EXPECT_LE(w->frameGeometry().height(), screen.height());
    if (!folder.isEmpty())
        till.save(folder + u"/sale.png"_s);

    test::AnswerNextModal<Tt_lsjs>([&](Tt_lsjs *dlg) {
        backTo(dlg);
        QLineEdit *tendered = find(*dlg, u"edtTendered"_s);
        QTest::keyClicks(tendered, u"50"_s);
        const QImage picture = dlg->grab().toImage();
        EXPECT_LE(dlg->height(), screen.height());
        if (!folder.isEmpty())
            picture.save(folder + u"/checkout.png"_s);
        // Escape closes the checkout without posting, so all three lines stay on the slip.
        QTest::keyClick(tendered, Qt::Key_Escape);
    });
    QTest::keyClick(code, Qt::Key_F8);
    EXPECT_EQ(slipLines(), 3);
}

TEST_F(SaleWindow, TheTimerPlaysTheQueuedTimeWhileOpen)
{
    // The clock is fixed at 14:05 before opening, and the announcement follows that time.
    clock->set(QDateTime(QDate(2026, 5, 1), QTime(14, 5)));
    auto w = open();
    QPushButton *clockButton = find<QPushButton>(*w, u"btn_报时"_s);
    clockButton->setFocus();
    // The first file plays at once on the press. The rest follow on later timer ticks.
    QTest::keyClick(clockButton, Qt::Key_Space);
    EXPECT_EQ(player->played, QStringList{u"TIMENOW.wav"_s});
    // One file a tick, with the pause between them.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return player->played.size() >= 3;
        },
        5000));
    EXPECT_EQ(player->played.mid(0, 3), (QStringList{u"TIMENOW.wav"_s, u"pm.wav"_s, u"t2.wav"_s}));
}

// F2 parks the slip with its member; F3's list brings it back with the member and the guide.
TEST_F(SaleWindow, HoldWithF2AndRetrieveWithF3)
{
    holdAndRetrieve();
}

// A wait notice left over from a window that had none (the automatic backup's) must not take the
// keys away from the till when it shows and hides over it.
TEST_F(SaleWindow, KeysStayWithTheTillAfterAWaitNoticeOfAnotherWindow)
{
    // A parentless wait notice is shown and then hidden before the hold-and-retrieve steps run.
    TFrmWait::showText(nullptr, u"-"_s);
    TFrmWait::showText(nullptr, QString());
    holdAndRetrieve();
}

// "积分结算": the dialog shows the total and the points to deduct; a wrong consumption password
// clears the box and keeps the dialog, the right one posts the slip and resets the window.
TEST_F(SaleWindow, SettlementByPointsWithAWrongThenTheRightPassword)
{
    // The member gets 100 points and a consumption password stored as the hash of "123".
    Query(ctx.db(), u"update t_member set jf = 100, xfmm = :h where card = 'A1'"_s)
        .bind(u"h"_s, HashPassword(u"123"_s))
        .exec();
    // With these settings, the test expects 8 points deducted for the 8.50 slip, leaving 92 of
    // 100.
    ctx.db().exec(u"update t_jbsz set TIAOMAQIANG=1, ZHENGDAN=1, ZHENGDANJIFEN=1, "
                  "ZHENGDANBEISHU=1"_s);
    auto w = open();
    QLineEdit *code = find(*w, u"edtCode"_s);
    test::AnswerNextModal<Tt_member>([](Tt_member *list) {
        QTest::keyClick(list->grid()->view(), Qt::Key_Return);
    });
    QTest::keyClick(find(*w, u"edtMember"_s), Qt::Key_Return);
    backTo(w.get());
    QTest::keyClicks(code, u"6901"_s);
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_EQ(slipLines(), 1);

    bool answered = false;
    test::AnswerNextModal<Tt_jfjs>([&](Tt_jfjs *dlg) {
        backTo(dlg);
        EXPECT_EQ(text(*dlg, u"edtTotal"_s), u"8.50"_s);
        EXPECT_EQ(text(*dlg, u"edtDeducted"_s), u"8"_s);
        QLineEdit *password = find(*dlg, u"edtPassword"_s);
        EXPECT_TRUE(password->hasFocus());
        prompt->expect(
            test::ScriptedPrompt::Kind::Info, u"提示"_s, u"消费密码输入错误，请重新输入"_s);
        QTest::keyClicks(password, u"999"_s);
        QTest::keyClick(password, Qt::Key_Return);
        // The second Enter goes to whichever widget holds focus after the first. Together they
        // produce the single refusal, which empties the password box.
        QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(password->text().isEmpty());
        EXPECT_TRUE(dlg->isVisible());
        backTo(dlg);
        QTest::keyClicks(password, u"123"_s);
        QTest::keyClick(password, Qt::Key_F2);
        answered = true;
    });
    QTest::mouseClick(find<QPushButton>(*w, u"btn_积分结算"_s), Qt::LeftButton);
    ASSERT_TRUE(answered);
    backTo(w.get());

    Query bill(ctx.db(), u"select jfjs, ssje from t_bill_header"_s);
    ASSERT_TRUE(bill.first());
    EXPECT_DOUBLE_EQ(bill.real(u"jfjs"_s), 8);
    // Settling by points takes no cash, so ssje is 0. The bill records the 8 points as jfjs.
    EXPECT_DOUBLE_EQ(bill.real(u"ssje"_s), 0);
    bill.finish();
    Query member(ctx.db(), u"select jf from t_member where card = 'A1'"_s);
    ASSERT_TRUE(member.first());
    EXPECT_DOUBLE_EQ(member.real(u"jf"_s), 92);
    member.finish();
    EXPECT_EQ(slipLines(), 0);
    EXPECT_EQ(text(*w, u"edtCard"_s), QString());
    EXPECT_EQ(text(*w, u"lblLastTotal"_s), u"0"_s);
    // No change is sent to the display and no receipt is printed for a points settlement.
    EXPECT_TRUE(display->calls.filter(u"send 4"_s).isEmpty()) << "nothing shown";
    EXPECT_TRUE(receipts->printed.isEmpty()) << "nothing printed";
}

// "消费次数结算" takes exactly one use for a slip of two lines; a member with one use settles once
// and is refused the next time.
TEST_F(SaleWindow, SettlementByUseCountTakesOneUse)
{
    // The member has exactly one use available, with the password "123".
    Query(ctx.db(), u"update t_member set kycs = 1, xfmm = :h where card = 'A1'"_s)
        .bind(u"h"_s, HashPassword(u"123"_s))
        .exec();
    ctx.db().exec(u"update t_jbsz set TIAOMAQIANG=1"_s);
    auto w = open();
    QLineEdit *code = find(*w, u"edtCode"_s);
    const auto pickMemberAndScan = [&] {
        test::AnswerNextModal<Tt_member>([](Tt_member *list) {
            QTest::keyClick(list->grid()->view(), Qt::Key_Return);
        });
        QTest::keyClick(find(*w, u"edtMember"_s), Qt::Key_Return);
        backTo(w.get());
        for (const QString &barcode : {u"6901"_s, u"6902"_s}) {
            QTest::keyClicks(code, barcode);
            QTest::keyClick(code, Qt::Key_Return);
        }
    };
    pickMemberAndScan();
    ASSERT_EQ(slipLines(), 2);
    bool answered = false;
    test::AnswerNextModal<Tt_jfjs>([&](Tt_jfjs *dlg) {
        backTo(dlg);
        // The use-count settlement is the same Tt_jfjs class under the object name Tt_xfcsjs.
        EXPECT_EQ(dlg->objectName(), u"Tt_xfcsjs"_s);
        // One use is deducted for the whole slip, even though it has two lines.
        EXPECT_EQ(text(*dlg, u"edtDeducted"_s), u"1"_s);
        QLineEdit *password = find(*dlg, u"edtPassword"_s);
        QTest::keyClicks(password, u"123"_s);
        QTest::keyClick(password, Qt::Key_F2);
        answered = true;
    });
    QTest::mouseClick(find<QPushButton>(*w, u"btn_消费次数结算"_s), Qt::LeftButton);
    ASSERT_TRUE(answered);
    backTo(w.get());
    Query member(ctx.db(), u"select kycs, xfcs from t_member where card = 'A1'"_s);
    ASSERT_TRUE(member.first());
    EXPECT_EQ(member.integer(u"kycs"_s), 0);
    EXPECT_EQ(member.integer(u"xfcs"_s), 1);
    member.finish();
    EXPECT_EQ(slipLines(), 0);

    // With kycs now 0, the same steps are refused, and the two new lines stay on the slip.
    pickMemberAndScan();
    prompt->expect(test::ScriptedPrompt::Kind::Info,
                   u"提示"_s,
                   u"您选择的会员可以销售次数不足,请重新选择一个有效会员！"_s);
    QTest::mouseClick(find<QPushButton>(*w, u"btn_消费次数结算"_s), Qt::LeftButton);
    EXPECT_EQ(slipLines(), 2);
}

// "票据查询" opens the real bill catalogue on today's retail bills.
TEST_F(SaleWindow, TicketQueryOpensTodaysRetailBills)
{
    RegisterWindow<Tt_store_info>(ctx.windows(), u"Tt_store_info"_s);
    grant(u"单据目录"_s);
    const QDateTime now = ctx.clock().now();
    // Of the three bills, only bill 1 is both retail and from today. Bill 2 is of another kind and
    // bill 3 is from the day before.
    test::AddBill(ctx.db(), 1, u"零售出库"_s, now, 2, {{11, 1, 10}});
    test::AddBill(ctx.db(), 2, u"会员充值"_s, now, 2, {{11, 1, 10}});
    test::AddBill(ctx.db(), 3, u"零售出库"_s, now.addDays(-1), 2, {{11, 1, 10}});
    auto w = open();
    QPushButton *b = find<QPushButton>(*w, u"btn_票据查询"_s);
    ASSERT_TRUE(b->isEnabled());
    int mode = 0;
    QList<qint64> bills;
    test::AnswerNextModal<Tt_store_info>([&](Tt_store_info *catalogue) {
        mode = catalogue->mode();
        for (int row = 0; row < catalogue->grid()->rowCount(); ++row)
            bills << catalogue->grid()->value(row, u"bseqid"_s).toLongLong();
    });
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Space);
    // The catalogue opens in mode 2 and lists only bseqid 1.
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(bills, QList<qint64>{1});
}

// F4 opens the drawer without a sale only with a reason: the question comes up over the till, a
// cancelled question opens nothing, and the reason given goes into the money journal.
TEST_F(SaleWindow, DrawerWithoutSaleAsksTheReasonOnF4)
{
    // The fixture's config asks for a reason by default. The two common reasons fill the reason
    // dialog's combo box.
    ASSERT_TRUE(ctx.config().askDrawerReason());
    ctx.config().setCommonReasons({u"换零钱"_s, u"找零有误"_s});
    auto w = open();
    QLineEdit *code = find(*w, u"edtCode"_s);

    bool asked = false;
    test::AnswerNextModal<Tt_reason>([&](Tt_reason *dialog) {
        asked = true;
        // Cancelling the reason dialog opens no drawer and writes no journal row.
        dialog->findChild<QPushButton *>(u"btnCancel"_s)->click();
    });
    QTest::keyClick(code, Qt::Key_F4);
    EXPECT_TRUE(asked);
    EXPECT_EQ(drawer->kicks, 0);
    EXPECT_EQ(ctx.db().scalar(u"select count(*) from t_journal"_s).toInt(), 0);

    backTo(w.get());
    test::AnswerNextModal<Tt_reason>([](Tt_reason *dialog) {
        // Index 1 picks the second common reason, which the journal row then records with the
        // session user's name.
        dialog->findChild<QComboBox *>(u"cbbReason"_s)->setCurrentIndex(1);
        dialog->findChild<QPushButton *>(u"btnOk"_s)->click();
    });
    QTest::keyClick(code, Qt::Key_F4);
    EXPECT_EQ(drawer->kicks, 1);
    Query entry(ctx.db(), u"select kind, reason, username from t_journal"_s);
    ASSERT_TRUE(entry.first());
    EXPECT_EQ(entry.text(u"kind"_s), u"开钱箱"_s);
    EXPECT_EQ(entry.text(u"reason"_s), u"找零有误"_s);
    EXPECT_EQ(entry.text(u"username"_s), u"李四"_s);
}

} // namespace
