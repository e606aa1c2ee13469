/*
 * Reads and writes the cashier settings row t_jbsz and works out the shop's name. Loading maps
 * each column of the lowest-rowid row onto a CashierSettings. A null point number becomes empty
 * text; other point numbers become their shortest text. Saving builds the column list of one tab
 * and parses that tab's numbers before any write. Then, in one transaction, it adds the row when
 * there is none and updates only those columns of the lowest-rowid row. ShopUnitName uses the
 * configured name first and falls back to the row's unit name.
 */
#include "core/pos/cashiersettings.h"

#include "core/data/config.h"
#include "core/data/db.h"
#include "core/fielderror.h"
#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv {

bool HasCashierSettings(Db &db)
{
    // Tests only whether a row exists, so any number of rows counts as true.
    return Query(db, u"select 1 from t_jbsz limit 1"_s).first();
}

CashierSettings LoadCashierSettings(Db &db)
{
    CashierSettings s;
    // Ordering by rowid picks the same row that SaveCashierSettings updates (min(rowid)) and that
    // ShopUnitName reads.
    Query q(db, u"select * from t_jbsz order by rowid limit 1"_s);
    // With no row, every field keeps its member default: switches false and texts empty.
    if (!q.first())
        return s;
    // A null number shows as an empty box rather than a figure. On save, an empty box reads as 0
    // again, so an untouched null is written back as 0.
    const auto number = [&](const QString &column) {
        return q.value(column).isNull() ? QString() : PlainNumber(q.real(column));
    };
    s.printer = q.text(u"DAYINJI"_s);
    s.parallel = q.boolean(u"BINGKOU"_s);
    s.parallelDevice = q.text(u"BINGKOUJIEKOU"_s);
    s.usb = q.boolean(u"USBKOU"_s);
    s.usbDevice = q.text(u"USBKOUJIEKOU"_s);
    s.displayOn = q.boolean(u"QIYONGGUXIAN"_s);
    s.displayPort = q.text(u"GUXIANJIEKOU"_s);
    s.displayBaud = q.text(u"BOTELV"_s);
    s.drawerPort = q.text(u"QIANXIANGJIEKOU"_s);
    s.drawerViaPrinter = q.boolean(u"QIANXIANGJIEKOUONE"_s);
    s.drawerViaPort = q.boolean(u"QIANXIANGJIEKOUTWO"_s);
    s.maleVoice = q.boolean(u"YUNYINNAN"_s);
    s.femaleVoice = q.boolean(u"YUNYINNV"_s);
    s.voiceDigits = q.text(u"YUNYINWEISHU"_s);
    s.wholeBillPoints = q.boolean(u"ZHENGDAN"_s);
    s.wholeBillStep = number(u"ZHENGDANJIFEN"_s);
    s.wholeBillTimes = number(u"ZHENGDANBEISHU"_s);
    s.itemPoints = q.boolean(u"DANPIN"_s);
    s.itemTimes = number(u"DANPINBEISHU"_s);
    s.scannerMode = q.boolean(u"TIAOMAQIANG"_s);
    s.cursorToCheckout = q.boolean(u"GUANGBIAO"_s);
    s.header1 = q.text(u"TAITOUONE"_s);
    s.header2 = q.text(u"TAITOUTWO"_s);
    s.footer1 = q.text(u"YEWEIONE"_s);
    s.footer2 = q.text(u"YEWEITWO"_s);
    s.footer3 = q.text(u"YEWEITHREE"_s);
    s.footer4 = q.text(u"YEWEIFOUR"_s);
    s.feed = q.text(u"ZOUZHI"_s);
    s.printBillNumber = q.boolean(u"BSEQID"_s);
    s.showOffer = q.boolean(u"YOUHUI"_s);
    s.showReduction = q.boolean(u"ZHERANG"_s);
    s.unitName = q.text(u"DANWEIMINGCHEN"_s);
    s.address = q.text(u"ADDRESS"_s);
    s.manager = q.text(u"FUZEREN"_s);
    s.phone = q.text(u"DIANHUA"_s);
    s.fax = q.text(u"CHUANZHEN"_s);
    s.bank = q.text(u"KAIHUHANG"_s);
    s.bankAccount = q.text(u"KAIHUZHANGHAO"_s);
    s.accountHolder = q.text(u"KAIHUMINGCHENG"_s);
    return s;
}

namespace {

using Columns = QList<std::pair<QString, QVariant>>;

// The three point numbers are parsed here, and SaveCashierSettings calls this before it opens its
// transaction. A refused box therefore throws before anything is written, including the empty row.
Columns CashierColumns(const CashierSettings &s)
{
    // An empty box counts as 0, as the row's defaults do; anything else must be a number.
    const double step = ReadNumberBox(s.wholeBillStep, u"wholeBillStep"_s, u"整单积分比例"_s, 0.0);
    const double times =
        ReadNumberBox(s.wholeBillTimes, u"wholeBillTimes"_s, u"整单积分倍数"_s, 0.0);
    const double itemTimes = ReadNumberBox(s.itemTimes, u"itemTimes"_s, u"单品积分倍数"_s, 0.0);
    // The step must be positive only while whole-bill points are on. For example, ZHENGDAN ticked
    // with an empty step box reads 0.0 and throws, but with ZHENGDAN off the 0 is stored.
    if (s.wholeBillPoints && step <= 0)
        throw FieldError(u"wholeBillStep"_s, u"启用整单积分时，积分比例(元积1分)必须大于0"_s);
    // The point columns get the parsed doubles, not the typed text. Device names and ports go in
    // as given, untrimmed, unlike the texts of the other two tabs.
    return {
        {u"DAYINJI"_s, s.printer},
        {u"BINGKOU"_s, s.parallel},
        {u"BINGKOUJIEKOU"_s, s.parallelDevice},
        {u"USBKOU"_s, s.usb},
        {u"USBKOUJIEKOU"_s, s.usbDevice},
        {u"QIYONGGUXIAN"_s, s.displayOn},
        {u"GUXIANJIEKOU"_s, s.displayPort},
        {u"BOTELV"_s, s.displayBaud},
        {u"QIANXIANGJIEKOU"_s, s.drawerPort},
        {u"QIANXIANGJIEKOUONE"_s, s.drawerViaPrinter},
        {u"QIANXIANGJIEKOUTWO"_s, s.drawerViaPort},
        {u"YUNYINNAN"_s, s.maleVoice},
        {u"YUNYINNV"_s, s.femaleVoice},
        {u"YUNYINWEISHU"_s, s.voiceDigits},
        {u"ZHENGDAN"_s, s.wholeBillPoints},
        {u"ZHENGDANJIFEN"_s, step},
        {u"ZHENGDANBEISHU"_s, times},
        {u"DANPIN"_s, s.itemPoints},
        {u"DANPINBEISHU"_s, itemTimes},
        {u"TIAOMAQIANG"_s, s.scannerMode},
        {u"GUANGBIAO"_s, s.cursorToCheckout},
    };
}

// Header, footer and feed texts are trimmed before writing; the three switches are written as they
// stand.
Columns ReceiptColumns(const CashierSettings &s)
{
    return {
        {u"TAITOUONE"_s, s.header1.trimmed()},
        {u"TAITOUTWO"_s, s.header2.trimmed()},
        {u"YEWEIONE"_s, s.footer1.trimmed()},
        {u"YEWEITWO"_s, s.footer2.trimmed()},
        {u"YEWEITHREE"_s, s.footer3.trimmed()},
        {u"YEWEIFOUR"_s, s.footer4.trimmed()},
        {u"ZOUZHI"_s, s.feed.trimmed()},
        {u"BSEQID"_s, s.printBillNumber},
        {u"YOUHUI"_s, s.showOffer},
        {u"ZHERANG"_s, s.showReduction},
    };
}

// Every unit text is trimmed. A name typed as blanks is stored empty, and ShopUnitName then
// returns "".
Columns UnitColumns(const CashierSettings &s)
{
    return {
        {u"DANWEIMINGCHEN"_s, s.unitName.trimmed()},
        {u"ADDRESS"_s, s.address.trimmed()},
        {u"FUZEREN"_s, s.manager.trimmed()},
        {u"DIANHUA"_s, s.phone.trimmed()},
        {u"CHUANZHEN"_s, s.fax.trimmed()},
        {u"KAIHUHANG"_s, s.bank.trimmed()},
        {u"KAIHUZHANGHAO"_s, s.bankAccount.trimmed()},
        {u"KAIHUMINGCHENG"_s, s.accountHolder.trimmed()},
    };
}

} // namespace

void SaveCashierSettings(Db &db, const CashierSettings &s, SettingsTab tab)
{
    Columns columns;
    switch (tab) {
    case SettingsTab::Cashier:
        columns = CashierColumns(s);
        break;
    case SettingsTab::Receipt:
        columns = ReceiptColumns(s);
        break;
    case SettingsTab::Unit:
        columns = UnitColumns(s);
        break;
    // These tabs add no columns, but saving them still creates the row when it is missing.
    case SettingsTab::Reminder:
    case SettingsTab::Colours:
        break;
    }

    Transaction t(db);
    // The existence check and the insert share the transaction, so the new row, filled with the
    // table's defaults, is committed together with the update.
    if (!HasCashierSettings(db))
        Query(db, u"insert into t_jbsz default values"_s).exec();
    if (!columns.isEmpty()) {
        // The column names come from the lists above, never from input; the values are bound.
        QStringList sets;
        // Placeholders are numbered by position, so each value binds to its own column. For
        // example, the receipt tab yields "TAITOUONE = :v0, …, ZHERANG = :v9".
        for (int i = 0; i < columns.size(); ++i)
            sets << u"%1 = :v%2"_s.arg(columns[i].first).arg(i);
        // Only the min(rowid) row is updated. With several rows, the edit lands on the row that
        // LoadCashierSettings reads.
        Query q(db,
                u"update t_jbsz set %1 where rowid = (select min(rowid) from t_jbsz)"_s.arg(
                    sets.join(u", "_s)));
        for (int i = 0; i < columns.size(); ++i)
            q.bind(u"v%1"_s.arg(i), columns[i].second);
        q.exec();
    }
    t.commit();
}

QString ShopUnitName(Db &db, const Config &config)
{
    // The configured name is trimmed, so a config value of blanks falls through to the settings
    // row.
    const QString configured = config.unitName().trimmed();
    if (!configured.isEmpty())
        return configured;
    Query q(db, u"select DANWEIMINGCHEN from t_jbsz order by rowid limit 1"_s);
    // With no settings row the result is "".
    return q.first() ? q.text(u"DANWEIMINGCHEN"_s).trimmed() : QString();
}

} // namespace mv
