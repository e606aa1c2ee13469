#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QStringDecoder>

#include "builders.h"
#include "core/admin/session.h"
#include "core/data/db.h"
#include "core/error.h"
#include "core/pos/posting.h"
#include "core/pos/receipt.h"
#include "core/pos/reprint.h"
#include "core/usererror.h"
#include "engines.h"
#include "fakedevices.h"
#include "golden.h"
#include "memberrows.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

QByteArray Gbk(const QString &s)
{
    QStringEncoder e("GBK");
    return e.encode(s);
}

using test::ExpectGolden;

// A shop with two items whose names sit at the 14-byte edge, a member, and the receipt settings
// of the settings row; bills are posted by the posting engine.
class ReceiptTest : public test::EngineTest
{
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        if (IsSkipped())
            return;
        session.userId = 1;
        session.userName = u"系统管理员"_s;
        addItem(1, u"洗剪吹造型护理"_s);  // 7 characters: 14 bytes
        addItem(2, u"A烫发染发护理套"_s); // 15 bytes, the ASCII letter first
        test::InsertMember(db,
                           {.memberid = 1,
                            .card = u"V001"_s,
                            .member = u"张小花"_s,
                            .jf = 120,
                            .dzqb = 0,
                            .kycs = 0,
                            .xfcs = 0});
        Query(db,
              u"update t_jbsz set TAITOUONE='欢迎光临', TAITOUTWO='', YEWEIONE='谢谢惠顾',"
              " YEWEITWO='', YEWEITHREE='电话:12345678', YEWEIFOUR='', BSEQID=1, ZHERANG=0,"
              " ZOUZHI='', BINGKOU=1, BINGKOUJIEKOU='/dev/usb/lp0', USBKOU=0,"
              " USBKOUJIEKOU='/dev/usb/lp1'"_s)
            .exec();
    }

    void addItem(qint64 id, const QString &name)
    {
        test::ItemRow row;
        row.goodsid = id;
        row.goods = name;
        test::AddItem(db, row);
    }
    void addLine(const QString &table, qint64 id, double total, double price)
    {
        Query(db,
              u"insert into "_s + table
                  + u"(goodsid, goods, price, total, amount) values(:g, 'x', :p, :t, :a)"_s)
            .bind(u"g"_s, id)
            .bind(u"p"_s, price)
            .bind(u"t"_s, total)
            .bind(u"a"_s, price * total)
            .exec();
    }
    void set(const QString &assignment)
    {
        db.exec(u"update t_jbsz set "_s + assignment);
    }
    // Every row of a table as text, in the order of its key.
    QString tableText(const QString &table)
    {
        Query q(db, u"select * from "_s + table + u" order by 1, 2"_s);
        q.exec();
        QString out;
        while (q.next()) {
            for (int i = 0; i < q.raw().record().count(); ++i)
                out += q.raw().value(i).toString() + u'|';
            out += u'\n';
        }
        return out;
    }

    // Quantity 12 of the 14-byte name at 2.50 and 1.5 of the 15-byte one at 10.00: 45.00,
    // discount 90 %, paid 50 by the member V001.
    ReceiptInput postSale()
    {
        addLine(u"t_sale"_s, 1, 12, 2.5);
        addLine(u"t_sale"_s, 2, 1.5, 10);
        CheckoutInput in;
        in.slip.card = u"V001"_s;
        in.discount = 90;
        in.tendered = 50;
        const PostingResult r = PostCheckout(db, session, clock, in);
        // Every figure from the stored bill, as the till prints it after the posting.
        ReceiptInput rin = BillReceipt(db, r.bseqid, false).value();
        EXPECT_EQ(rin.memberName, u"张小花"_s);
        rin.memberPoints = u"0"_s;
        rin.operatorName = session.userName;
        rin.unitName = u"美好时光美发店"_s;
        rin.when = QDateTime(QDate(2026, 5, 1), QTime(9, 30, 15));
        return rin;
    }

    ReceiptInput postReturn(const QString &card)
    {
        addLine(u"t_sale_ls_th"_s, 1, 2, 2.5);
        addLine(u"t_sale_ls_th"_s, 2, 1, 10);
        SlipOptions slip;
        slip.card = card;
        const PostingResult r = PostRetailReturn(db, session, clock, slip);
        ReceiptInput rin = BillReceipt(db, r.bseqid, false).value();
        EXPECT_TRUE(rin.isReturn);
        rin.memberName = u"张小花"_s; // the return window's member field
        rin.memberPoints = u"88"_s;
        rin.operatorName = u"收银员"_s;
        rin.unitName = u"美好时光美发店"_s;
        rin.when = QDateTime(QDate(2026, 5, 2), QTime(18, 5, 0));
        return rin;
    }

    Session session;
    test::FakeClock clock{QDateTime(QDate(2026, 5, 1), QTime(9, 30, 15))};
};
INSTANTIATE_TEST_SUITE_P(Engines, ReceiptTest, test::AllEngines(), test::EngineName);

TEST(ReceiptItemName, FitsFourteenBytesWithoutCuttingACharacter)
{
    const struct
    {
        QString name;
        QString printed;
    } cases[] = {
        {u"洗剪吹造型护理"_s, u"洗剪吹造型护理"_s},    // exactly 14 bytes: whole
        {u"A烫发染发护理套"_s, u"A烫发染发护理 "_s},   // 15 bytes: 13 and a space
        {u"烫发染发护理套A"_s, u"烫发染发护理  "_s},   // 15: byte 13 is half a character
        {u"烫发染发护理套餐"_s, u"烫发染发护理套"_s},  // 16 bytes: the first 14
        {u"烫发染发护理套A餐"_s, u"烫发染发护理  "_s}, // 17: 13 would cut 套
        {u"洗发"_s, u"洗发          "_s},              // short: padded
        {u"abcdefghijklmnop"_s, u"abcdefghijklmn"_s},  // plain letters: 14
        {QString(), QString(14, u' ')},
    };
    for (const auto &c : cases) {
        const QByteArray got = ReceiptItemName(c.name);
        EXPECT_EQ(got.size(), 14) << c.name.toStdString();
        EXPECT_EQ(got, Gbk(c.printed)) << c.name.toStdString();
    }
}

TEST_P(ReceiptTest, SaleOnTheParallelRoute)
{
    // Member line with the points after this bill, bill number, feed of two blank lines.
    ExpectGolden(BuildReceipt(db, postSale(), ReceiptRoute::Parallel), u"sale_parallel.txt"_s);
}

TEST_P(ReceiptTest, SaleOnTheUsbRouteWithAllowanceNoBillNumberAndFiveFeedLines)
{
    set(u"ZHERANG=1, BSEQID=0, ZOUZHI='5', TAITOUTWO='美发 美容 养生'"_s);
    ExpectGolden(BuildReceipt(db, postSale(), ReceiptRoute::Usb), u"sale_usb.txt"_s);
}

// The paper feed as the data file holds it, whatever wrote it there: the settings window's range
// of 1 to 9 lines, 2 for a text that is no number.
TEST_P(ReceiptTest, FeedLinesStayInTheSettingsWindowsRange)
{
    const ReceiptInput in = postSale();
    const auto feedOf = [&](const QString &setting) {
        Query(db, u"update t_jbsz set ZOUZHI=:a"_s).bind(u"a"_s, setting).exec();
        const QByteArray bytes = BuildReceipt(db, in, ReceiptRoute::Parallel);
        // A fed line is a blank: " \r\n".
        int blanks = 0;
        for (qsizetype end = bytes.size(); end >= 3 && bytes.mid(end - 3, 3) == " \r\n"; end -= 3)
            ++blanks;
        return blanks;
    };
    const struct
    {
        const char16_t *setting;
        int lines;
    } cases[] = {
        {u"5", 5},
        {u"29999999", 9},
        {u"99999999999999999999", 9},
        {u"-3", 1},
        {u"0", 1},
        {u"", 2},
        {u"abc", 2},
        {u"nan", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(feedOf(QString::fromUtf16(c.setting)), c.lines)
            << QString::fromUtf16(c.setting).toStdString();
}

TEST_P(ReceiptTest, WalkInSaleHasNoMemberLine)
{
    ReceiptInput in = postSale();
    in.memberCard = u"NOSUCH"_s; // the window still shows a name, but the card finds nobody
    const QByteArray bytes = BuildReceipt(db, in, ReceiptRoute::Parallel);
    EXPECT_FALSE(bytes.contains(Gbk(u"会员:"_s)));
    EXPECT_TRUE(bytes.contains(Gbk(u"实收:      50:找零:   9.50\r\n"_s)));
}

TEST_P(ReceiptTest, ReturnReceiptOnBothRoutes)
{
    const ReceiptInput in = postReturn(u"V001"_s);
    ExpectGolden(BuildReceipt(db, in, ReceiptRoute::Parallel), u"return_parallel.txt"_s);
    ExpectGolden(BuildReceipt(db, in, ReceiptRoute::Usb), u"return_usb.txt"_s);
}

TEST_P(ReceiptTest, ReturnWithAnUnknownCardPrintsTheWindowsPointsOnTheUsbRouteOnly)
{
    ReceiptInput in = postReturn(QString());
    in.memberCard = u"GONE"_s;
    const QByteArray line = Gbk(u"会员:  张小花:积分:     88\r\n"_s);
    EXPECT_TRUE(BuildReceipt(db, in, ReceiptRoute::Usb).contains(line));
    EXPECT_FALSE(BuildReceipt(db, in, ReceiptRoute::Parallel).contains(Gbk(u"会员:"_s)));
}

class ThrowingReceipts : public ReceiptOutput
{
public:
    test::RecordingReceipts inner;
    void print(ReceiptRoute route, const QString &device, const QByteArray &bytes) override
    {
        if (route == ReceiptRoute::Parallel)
            throw Error(u"小票打印机["_s + device + u"]无法打印：No such device"_s);
        inner.print(route, device, bytes);
    }
};

TEST_P(ReceiptTest, PrintRunsEachRouteAndKeepsOutputTxt)
{
    const ReceiptInput in = postSale();
    const QString output = home.file(u"output.txt"_s);

    // Neither route: nothing printed, output.txt untouched.
    set(u"BINGKOU=0, USBKOU=0"_s);
    {
        QFile f(output);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier receipt");
    }
    test::RecordingReceipts none;
    PrintReceipt(db, none, in, home.path());
    EXPECT_TRUE(none.printed.isEmpty());
    EXPECT_EQ(test::ReadAll(output), "earlier receipt"_ba);

    // Parallel only: its bytes to BINGKOUJIEKOU and in output.txt.
    set(u"BINGKOU=1"_s);
    test::RecordingReceipts one;
    PrintReceipt(db, one, in, home.path());
    ASSERT_EQ(one.printed.size(), 1);
    EXPECT_EQ(one.printed[0].device, u"/dev/usb/lp0"_s);
    EXPECT_EQ(one.printed[0].bytes, BuildReceipt(db, in, ReceiptRoute::Parallel));
    EXPECT_EQ(test::ReadAll(output), one.printed[0].bytes);

    // Both: parallel first, to the USB route's device; then the Usb text; output.txt keeps the
    // last one written.
    set(u"USBKOU=1"_s);
    test::RecordingReceipts both;
    PrintReceipt(db, both, in, home.path());
    ASSERT_EQ(both.printed.size(), 2);
    EXPECT_EQ(both.printed[0].route, ReceiptRoute::Parallel);
    EXPECT_EQ(both.printed[0].device, u"/dev/usb/lp1"_s);
    EXPECT_EQ(both.printed[1].route, ReceiptRoute::Usb);
    EXPECT_EQ(both.printed[1].bytes, BuildReceipt(db, in, ReceiptRoute::Usb));
    EXPECT_EQ(test::ReadAll(output), both.printed[1].bytes);
}

TEST_P(ReceiptTest, AFailingRouteIsReportedAfterTheOtherHasPrinted)
{
    const ReceiptInput in = postSale();
    set(u"USBKOU=1"_s);
    ThrowingReceipts out;
    try {
        PrintReceipt(db, out, in, home.path());
        FAIL() << "no error";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.message().contains(u"/dev/usb/lp1"_s)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u"No such device"_s));
    }
    ASSERT_EQ(out.inner.printed.size(), 1);
    EXPECT_EQ(out.inner.printed[0].route, ReceiptRoute::Usb);
    // The bill stays posted.
    EXPECT_EQ(db.scalar(u"select count(*) from t_bill_header"_s).toInt(), 1);
}

TEST_P(ReceiptTest, UnwritableHomeFolderIsReported)
{
    const ReceiptInput in = postSale();
    test::RecordingReceipts out;
    EXPECT_THROW(PrintReceipt(db, out, in, home.file(u"no/such/folder"_s)), UserError);
    EXPECT_TRUE(out.printed.isEmpty());
}

// Reprints: every figure from the stored bill, the member's points and the operator as they are
// now. The member has earned and spent points since the bill.
TEST_P(ReceiptTest, ReprintOfASaleOnBothRoutes)
{
    const ReceiptInput sold = postSale();
    db.exec(u"update t_member set jf=300 where card='V001'"_s);
    set(u"ZHERANG=1"_s);
    clock.advance(86400);
    const std::optional<ReceiptInput> in =
        StoredReceipt(db, sold.billNo.toLongLong(), u"收银员"_s, u"美好时光美发店"_s);
    ASSERT_TRUE(in);
    ExpectGolden(BuildReceipt(db, *in, ReceiptRoute::Parallel), u"reprint_sale_parallel.txt"_s);
    ExpectGolden(BuildReceipt(db, *in, ReceiptRoute::Usb), u"reprint_sale_usb.txt"_s);

    // A settlement by points or use counts stores no discount: its reprint shows none.
    db.exec(u"update t_bill_header set zdzk=null, zkje=null"_s);
    const std::optional<ReceiptInput> settled =
        StoredReceipt(db, sold.billNo.toLongLong(), u"收银员"_s, u"美好时光美发店"_s);
    ASSERT_TRUE(settled);
    EXPECT_DOUBLE_EQ(settled->discount, 100);
    EXPECT_DOUBLE_EQ(settled->allowance, 0);
    EXPECT_TRUE(BuildReceipt(db, *settled, ReceiptRoute::Parallel)
                    .contains(Gbk(u"打折:   100.0:折让:    0.0"_s)));
}

TEST_P(ReceiptTest, ReprintOfAReturnWithoutBillNumber)
{
    const ReceiptInput returned = postReturn(u"V001"_s);
    db.exec(u"update t_member set jf=75.5 where card='V001'"_s);
    set(u"BSEQID=0"_s);
    const std::optional<ReceiptInput> in =
        StoredReceipt(db, returned.billNo.toLongLong(), u"店长"_s, u"美好时光美发店"_s);
    ASSERT_TRUE(in);
    const QByteArray bytes = BuildReceipt(db, *in, ReceiptRoute::Parallel);
    ExpectGolden(bytes, u"reprint_return_parallel.txt"_s);
    EXPECT_TRUE(bytes.contains(Gbk(u"店长       单号:   \r\n"_s)));
    // A card that no longer finds its member prints no member line, on either route.
    db.exec(u"update t_member set card='V009'"_s);
    const std::optional<ReceiptInput> gone =
        StoredReceipt(db, returned.billNo.toLongLong(), u"店长"_s, QString());
    for (ReceiptRoute route : {ReceiptRoute::Parallel, ReceiptRoute::Usb})
        EXPECT_FALSE(BuildReceipt(db, *gone, route).contains(Gbk(u"会员:"_s)));
}

TEST_P(ReceiptTest, ReprintWritesNothingToTheDataFile)
{
    const qint64 sale = postSale().billNo.toLongLong();
    set(u"USBKOU=1"_s);
    // A bill without lines, a bill of another business type.
    db.exec(u"insert into t_bill_header(bseqid, ywlx, amount, fsrq) "
            "values(90, '零售出库', 10, '2026-05-01 10:00:00')"_s);
    test::AddBill(db, 91, u"会员充值"_s, clock.now(), 1, {{1, 1, 10}});
    // The data file's own bytes, and its count of changed rows: the server has neither.
    const bool file = !db.isServer();
    const QString data = home.dataFile();
    QByteArray before;
    qint64 changes = 0;
    if (file) {
        db.exec(u"pragma wal_checkpoint(truncate)"_s);
        before = test::ReadAll(data) + test::ReadAll(data + u"-wal"_s);
        changes = db.scalar(u"select total_changes()"_s).toLongLong();
    }
    const QString bills = tableText(u"t_bill_header"_s) + tableText(u"t_bill_detail"_s);

    test::RecordingReceipts out;
    EXPECT_TRUE(ReprintReceipt(db, out, sale, u"收银员"_s, QString(), home.path()));
    ASSERT_EQ(out.printed.size(), 2);
    EXPECT_EQ(out.printed[0].route, ReceiptRoute::Parallel);
    EXPECT_EQ(out.printed[1].route, ReceiptRoute::Usb);
    EXPECT_EQ(test::ReadAll(home.file(u"output.txt"_s)), out.printed[1].bytes);
    for (qint64 nothing : {90, 91, 404})
        EXPECT_FALSE(ReprintReceipt(db, out, nothing, u"收银员"_s, QString(), home.path()))
            << nothing;
    EXPECT_EQ(out.printed.size(), 2);

    EXPECT_EQ(tableText(u"t_bill_header"_s) + tableText(u"t_bill_detail"_s), bills);
    if (file) {
        EXPECT_EQ(db.scalar(u"select total_changes()"_s).toLongLong(), changes);
        EXPECT_EQ(test::ReadAll(data) + test::ReadAll(data + u"-wal"_s), before);
    }
}

} // namespace
