/*
 * Builds till receipts as GBK bytes for a 32-byte-wide printer and sends them out. Settings come
 * from the first t_jbsz row; the figures come from a posting's ReceiptInput or, through
 * BillReceipt, from a stored bill header, and the item lines from the bill's t_detail rows.
 * PrintReceipt builds one receipt per enabled route, writes each to output.txt in the home
 * directory, hands it to the ReceiptOutput, and after trying every route reports all failures at
 * once. Widths count encoded bytes, so a Chinese character takes two columns.
 */
#include "core/pos/receipt.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QStringEncoder>

#include "core/data/db.h"
#include "core/data/safefile.h"
#include "core/pos/checkout.h"
#include "core/text/numbers.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv {
namespace {

constexpr int kWidth = 32;
constexpr int kUsbUnitWidth = 30;
constexpr int kNameWidth = 14;
constexpr int kDefaultFeed = 2;
constexpr int kMinFeed = 1;
constexpr int kMaxFeed = 9;
const QByteArray kEol = "\r\n"_ba;

QByteArray Gbk(QStringView text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QByteArray Spaces(qsizetype n)
{
    // Zero or negative counts give no padding, which lets an over-long field print whole.
    return n > 0 ? QByteArray(n, ' ') : QByteArray();
}

// Right-aligned in `width` bytes; a longer text is written whole.
QByteArray Field(const QString &text, int width)
{
    const QByteArray bytes = Gbk(text);
    return Spaces(width - bytes.size()) + bytes;
}

QByteArray Centred(const QString &text, int width)
{
    const QByteArray bytes = Gbk(text);
    // Pads on the left only: a 10-byte title in 32 bytes gets 11 spaces; an odd remainder rounds
    // down.
    return Spaces((width - bytes.size()) / 2) + bytes;
}

} // namespace

QByteArray ReceiptItemName(const QString &name)
{
    QByteArray out;
    const qsizetype total = Gbk(name).size();
    // A name of at most 14 GBK bytes fits whole; a longer one is cut at 14 bytes when its byte
    // count is even and at 13 when odd. Example: eight two-byte characters (16 bytes) keep seven.
    const qsizetype room = total <= kNameWidth ? kNameWidth : (total % 2 ? 13 : kNameWidth);
    for (qsizetype i = 0; i < name.size();) {
        // A surrogate pair is encoded together, so a character outside the basic plane is never
        // split.
        const qsizetype len = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QByteArray ch = Gbk(QStringView(name).mid(i, len));
        // Stops at the first character that would overflow; the result is then padded with spaces
        // to 14 bytes.
        if (out.size() + ch.size() > room)
            break;
        out += ch;
        i += len;
    }
    return out + Spaces(kNameWidth - out.size());
}

namespace {

int FeedLines(const QString &setting)
{
    bool ok = false;
    const double n = setting.trimmed().toDouble(&ok);
    if (!ok || std::isnan(n))
        return kDefaultFeed; // empty, or something that is no number
    // The settings window offers 1 to 9; whatever else the file holds is brought into that range.
    return int(std::clamp(std::trunc(n), double(kMinFeed), double(kMaxFeed)));
}

// The member's points when the card finds the member.
std::optional<QString> MemberPoints(Db &db, const QString &card)
{
    const QString c = card.trimmed();
    if (c.isEmpty())
        return std::nullopt;
    Query q(db, u"select jf from t_member where card = :a"_s);
    q.bind(u"a"_s, c);
    if (!q.first())
        return std::nullopt;
    // An unknown card yields nullopt above; a found member's points print as PlainNumber text.
    return PlainNumber(q.real(u"jf"_s));
}

class Writer
{
public:
    void line(const QByteArray &bytes)
    {
        m_out += bytes + kEol;
    }
    void line(const QString &text)
    {
        line(Gbk(text));
    }
    void blank()
    {
        // A blank line holds a single space rather than nothing.
        line(" "_ba);
    }
    QByteArray take()
    {
        return std::move(m_out);
    }

private:
    QByteArray m_out;
};

} // namespace

ReceiptSettings ReadReceiptSettings(Db &db)
{
    ReceiptSettings s;
    Query q(db, u"select * from t_jbsz"_s);
    // Without a settings row the ReceiptSettings defaults apply; only the first row is read.
    if (!q.first())
        return s;
    s.parallel = q.boolean(u"BINGKOU"_s);
    s.parallelDevice = q.text(u"BINGKOUJIEKOU"_s).trimmed();
    s.usb = q.boolean(u"USBKOU"_s);
    s.usbDevice = q.text(u"USBKOUJIEKOU"_s).trimmed();
    s.header1 = q.text(u"TAITOUONE"_s);
    s.header2 = q.text(u"TAITOUTWO"_s);
    s.footers[0] = q.text(u"YEWEIONE"_s);
    s.footers[1] = q.text(u"YEWEITWO"_s);
    s.footers[2] = q.text(u"YEWEITHREE"_s);
    s.footers[3] = q.text(u"YEWEIFOUR"_s);
    s.printBillNo = q.boolean(u"BSEQID"_s);
    s.printAllowance = q.boolean(u"ZHERANG"_s);
    s.feedLines = q.text(u"ZOUZHI"_s);
    return s;
}

QByteArray BuildReceipt(Db &db, const ReceiptInput &in, ReceiptRoute route)
{
    return BuildReceipt(db, ReadReceiptSettings(db), in, route);
}

QByteArray
BuildReceipt(Db &db, const ReceiptSettings &settings, const ReceiptInput &in, ReceiptRoute route)
{
    const bool usb = route == ReceiptRoute::Usb;
    const QByteArray dashes(29, '-');
    Writer w;

    if (!settings.header1.isEmpty())
        w.line(Centred(settings.header1, kWidth));
    if (!settings.header2.isEmpty()) {
        w.line(Centred(settings.header2, kWidth));
        w.blank();
    }
    w.line(Centred(in.unitName, usb ? kUsbUnitWidth : kWidth));
    w.blank();
    // The USB route uses its own captions only on a fresh print; reprints use the plain ones.
    const bool usbCaptions = usb && !in.reprint;
    const QString dateCaption = !usbCaptions  ? u"日期:"_s
                                : in.isReturn ? u"退回日期:"_s
                                              : u"销售日期:"_s;
    w.line(dateCaption + in.when.toString(u"yy-MM-dd HH:mm:ss"_s));
    w.line(dashes);
    w.line(usbCaptions ? u"商品名称      数量 单价 金额"_s : u"商品名称       数量 单价 金额"_s);
    w.line(dashes);

    // printedSum adds the amounts of the printed lines to six decimals; only a fresh return prints
    // it.
    double printedSum = 0;
    Query lines(
        db, u"select goods, total, price, amount from t_detail where bseqid = :a order by id"_s);
    // A bill number that does not parse as an integer reads as 0.
    lines.bind(u"a"_s, in.billNo.trimmed().toLongLong());
    lines.exec();
    while (lines.next()) {
        const double amount = lines.real(u"amount"_s);
        printedSum = Round6(printedSum + amount);
        w.line(ReceiptItemName(lines.text(u"goods"_s))
               + Field(PlainNumber(lines.real(u"total"_s)), 2)
               + Field(Fixed(lines.real(u"price"_s), 2), 6) + Field(Fixed(amount, 1), 6));
    }
    w.line(dashes);

    // Four layouts: reprint of a return, reprint of a sale, fresh return, fresh sale; reprints
    // show one decimal throughout.
    if (in.reprint && in.isReturn) {
        w.line(Gbk(u"退款:") + Field(Fixed(in.total, 1), 6));
    } else if (in.reprint) {
        w.line(Gbk(u"合计:") + Field(Fixed(in.total, 1), 6));
        QByteArray discount = Gbk(u"打折:") + Field(Fixed(in.discount, 1), 8);
        if (settings.printAllowance)
            discount += Gbk(u":折让:") + Field(Fixed(in.allowance, 1), 7);
        w.line(discount);
        w.line(Gbk(u"实收:") + Field(Fixed(in.tendered, 1), 8) + Gbk(u":找零:")
               + Field(Fixed(in.change, 1), 7));
    } else if (in.isReturn) {
        w.line(Gbk(u"退款:") + Field(Fixed(printedSum, 1), 8));
    } else {
        // As the checkout dialog showed them: 合计 and 找零 with two decimals, the others as
        // their shortest text.
        w.line(Gbk(u"合计:") + Field(TotalText(in.total), 8) + Gbk(u":应收:")
               + Field(ReceivableText(in.receivable), 7));
        QByteArray discount = Gbk(u"打折:") + Field(PlainNumber(in.discount), 8);
        if (settings.printAllowance)
            discount += Gbk(u":折让:") + Field(Fixed(in.allowance, 2), 7);
        w.line(discount);
        w.line(Gbk(u"实收:") + Field(PlainNumber(in.tendered), 8) + Gbk(u":找零:")
               + Field(ChangeText(in.change), 7));
    }

    if (!in.memberName.isEmpty()) {
        std::optional<QString> points = MemberPoints(db, in.memberCard);
        // A return's card that is no longer found still prints on the Usb route, with the
        // points the window showed.
        if (!points && in.isReturn && usb && !in.reprint)
            points = in.memberPoints;
        // The member line needs both a name and points.
        if (points)
            w.line(Gbk(u"会员:") + Field(in.memberName, 8) + Gbk(u":积分:") + Field(*points, 7));
    }

    QByteArray op = Gbk(in.operatorName);
    // The operator is padded to 10 bytes; a longer name pushes the bill number right.
    op += Spaces(10 - op.size());
    // With bill numbers switched off the caption stays and the number is left blank.
    w.line(op + Gbk(settings.printBillNo ? u" 单号:"_s + in.billNo : u" 单号:   "_s));

    for (const QString &footer : settings.footers)
        if (!footer.isEmpty())
            w.line(Field(footer, 16));
    for (int i = FeedLines(settings.feedLines); i > 0; --i)
        w.blank();
    return w.take();
}

bool HasTillReceipt(const QString &ywlx)
{
    return ywlx == u"零售出库"_s || ywlx == u"零售退回"_s;
}

std::optional<ReceiptInput> BillReceipt(Db &db, qint64 bseqid, bool reprint)
{
    Query bill(db,
               u"select ywlx, card, amount, zdzk, zkje, ssje, zlje, fsrq from t_bill_header "
               "where bseqid = :a"_s);
    bill.bind(u"a"_s, bseqid);
    if (!bill.first())
        return std::nullopt;
    const QString ywlx = bill.text(u"ywlx"_s);
    if (!HasTillReceipt(ywlx))
        return std::nullopt;

    ReceiptInput in;
    in.reprint = reprint;
    in.isReturn = ywlx == u"零售退回"_s;
    in.billNo = QString::number(bseqid);
    in.total = bill.real(u"amount"_s);
    // A settlement by points or use counts stores no whole-bill discount: it had none.
    in.discount = bill.isNull(u"zdzk"_s) ? 100.0 : bill.real(u"zdzk"_s);
    in.allowance = bill.real(u"zkje"_s);
    // zkje was booked as 合计 (to the cent) - 应收.
    in.receivable = RoundCents(RoundCents(in.total) - in.allowance);
    in.tendered = bill.real(u"ssje"_s);
    in.change = bill.real(u"zlje"_s);
    in.when = bill.dateTime(u"fsrq"_s);
    const QString card = bill.text(u"card"_s).trimmed();
    bill.finish();

    if (reprint) {
        Query lines(db, u"select 1 from t_bill_detail where bseqid = :a limit 1"_s);
        lines.bind(u"a"_s, bseqid);
        // A reprint of a bill with no detail rows yields nothing.
        if (!lines.first())
            return std::nullopt;
    }
    // The name is set only when the card still finds a member; the card is kept either way for the
    // points lookup.
    if (!card.isEmpty()) {
        Query member(db, u"select member from t_member where card = :a"_s);
        member.bind(u"a"_s, card);
        if (member.first())
            in.memberName = member.text(u"member"_s);
    }
    in.memberCard = card;
    return in;
}

void PrintReceipt(Db &db, ReceiptOutput &out, const ReceiptInput &in, const QString &homeDir)
{
    const ReceiptSettings settings = ReadReceiptSettings(db);
    QStringList failures;
    // Each route is built and sent on its own; an Error from one is collected and the other still
    // runs.
    const auto run = [&](ReceiptRoute route, const QString &device) {
        try {
            const QByteArray bytes = BuildReceipt(db, settings, in, route);
            // Both routes write the same file, so after two routes it holds the last route's
            // bytes.
            WriteFileAtomically(homeDir + u"/output.txt"_s, bytes);
            out.print(route, device, bytes);
        } catch (const Error &e) {
            failures << e.message();
        }
    };
    if (settings.parallel)
        run(ReceiptRoute::Parallel, settings.usb ? settings.usbDevice : settings.parallelDevice);
    if (settings.usb)
        run(ReceiptRoute::Usb, QString());
    // Every collected message is shown, one per line, after both routes were tried.
    if (!failures.isEmpty())
        throw UserError(u"打印小票出错：\n"_s + failures.join(u'\n'));
}

} // namespace mv
