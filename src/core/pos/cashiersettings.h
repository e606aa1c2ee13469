#pragma once

#include <QString>

namespace mv {

class Config;
class Db;

// The cashier settings row t_jbsz as the settings window edits it. Numbers the operator types are
// kept as text here and checked when saved; the window shows them as their shortest text.
struct CashierSettings
{
    // Tab "收银设置".
    QString printer;               // DAYINJI: print queue for the drawer
    bool parallel = false;         // BINGKOU: receipt to a port device
    QString parallelDevice;        // BINGKOUJIEKOU
    bool usb = false;              // USBKOU: receipt to the default printer
    QString usbDevice;             // USBKOUJIEKOU
    bool displayOn = false;        // QIYONGGUXIAN
    QString displayPort;           // GUXIANJIEKOU: "COM1" ... "COM6"
    QString displayBaud;           // BOTELV: "2400" or "9600"
    QString drawerPort;            // QIANXIANGJIEKOU
    bool drawerViaPrinter = false; // QIANXIANGJIEKOUONE
    bool drawerViaPort = false;    // QIANXIANGJIEKOUTWO
    bool maleVoice = false;        // YUNYINNAN
    bool femaleVoice = false;      // YUNYINNV
    QString voiceDigits;           // YUNYINWEISHU
    bool wholeBillPoints = false;  // ZHENGDAN
    QString wholeBillStep;         // ZHENGDANJIFEN: so many yuan earn one point
    QString wholeBillTimes;        // ZHENGDANBEISHU
    bool itemPoints = false;       // DANPIN
    QString itemTimes;             // DANPINBEISHU
    bool scannerMode = false;      // TIAOMAQIANG
    bool cursorToCheckout = false; // GUANGBIAO (on the colour tab, saved with this one)

    // Tab "POS小票内容设置".
    QString header1, header2;                   // TAITOUONE, TAITOUTWO
    QString footer1, footer2, footer3, footer4; // YEWEIONE ... YEWEIFOUR
    QString feed;                               // ZOUZHI
    bool printBillNumber = false;               // BSEQID
    bool showOffer = false;                     // YOUHUI
    bool showReduction = false;                 // ZHERANG

    // Tab "单位信息".
    QString unitName;      // DANWEIMINGCHEN
    QString address;       // ADDRESS
    QString manager;       // FUZEREN
    QString phone;         // DIANHUA
    QString fax;           // CHUANZHEN
    QString bank;          // KAIHUHANG
    QString bankAccount;   // KAIHUZHANGHAO
    QString accountHolder; // KAIHUMINGCHENG
};

// The window's tabs in order; saving writes only the columns of the active one.
enum class SettingsTab { Cashier, Receipt, Unit, Reminder, Colours };

// Whether the settings row exists.
bool HasCashierSettings(Db &db);
// The settings row (the first, should there be more), or the defaults when there is none.
CashierSettings LoadCashierSettings(Db &db);
// Writes the columns of `tab` into the row, adding the row when there is none; the other
// columns keep their values. On the cashier tab the point numbers must be numbers and, with
// whole-bill points on, the yuan per point greater than 0: otherwise FieldError ("wholeBillStep",
// "wholeBillTimes", "itemTimes") and nothing is written. Receipt and unit texts are trimmed.
void SaveCashierSettings(Db &db, const CashierSettings &s, SettingsTab tab);

// The shop's name on the till's title line, every receipt and the report headers: config.ini's
// [DATAZOLT] DANWEIMINGCHENG, or, when that is empty, the name saved on the settings' unit tab
// (t_jbsz.DANWEIMINGCHEN); "" when neither has one. Throws DbError.
QString ShopUnitName(Db &db, const Config &config);

} // namespace mv
