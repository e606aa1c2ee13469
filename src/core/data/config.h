#pragma once

#include <QString>

#include "core/data/ini.h"

namespace mv {

// The per-computer settings of config.ini, one accessor per key with its default.
class Config
{
public:
    // Section [CHAXUN]: the lookup mode each list window last used.
    struct LookupKey
    {
        static constexpr char16_t Users[] = u"USERINFOCHAXUN";
        static constexpr char16_t Goods[] = u"GOODSINFOCHAXUN";
        static constexpr char16_t Members[] = u"MEMBERCHAXUN";
        static constexpr char16_t MemberTracking[] = u"MEMBERGZCHAXUN";
        static constexpr char16_t Customers[] = u"COMPANYINFOCHAXUN";
        static constexpr char16_t BillCatalogue[] = u"STOREINFOCHAXUN";
        static constexpr char16_t BillDetail[] = u"BILLDETAILCHAXUN";
        static constexpr char16_t SaleLineDetail[] = u"SALELSDETAILCHAXUN";
        static constexpr char16_t MemberSalesDetail[] = u"MEMBERXSDETAILCHAXUN";
        static constexpr char16_t IncomeExpense[] = u"SZDETAILCHAXUN";
    };

    struct Rgb
    {
        int red;
        int green;
        int blue;
        bool operator==(const Rgb &) const = default;
    };

    enum class Voice { Male, Female };

    explicit Config(const QString &path);
    Ini &ini()
    {
        return m_ini;
    }
    bool exists() const
    {
        return m_ini.exists();
    }

    // [DATA] DATAONE: the data file; the home folder's data.db when missing.
    QString dataFile() const;
    void setDataFile(const QString &path);

    // [TILL] ID: this computer's till on a shared database (its open slip, return slip and held
    // slips are its own). Made once, at the first ask, as a random UUID and written back, so two
    // computers never share one by default; copying config.ini to a second computer copies the
    // till, so give the copy ID= empty (or another name) there. When config.ini cannot be
    // written, the computer's own machine id stands in, the same at every start.
    QString tillId();

    // [CONFIG] DATABFHF: the backup folder; "软件备份" in the user's home when missing.
    QString backupFolder() const;
    // DATABFHF as stored ("" when missing or empty): the backup window tells the two apart.
    QString backupFolderSetting() const;
    static QString defaultBackupFolder();
    void setBackupFolder(const QString &folder);
    // [CONFIG] DAOCHULUJING: where the export dialog starts.
    QString exportFolder() const;
    // [CONFIG] BANBENDIZHI: the update-information file the version check reads;
    // kDefaultUpdateAddress when missing.
    static inline const QString kDefaultUpdateAddress =
        QStringLiteral("https://www.morvique.cn/update/version.txt");
    QString updateAddress() const;
    void setUpdateAddress(const QString &url);

    // [DATAZOLT] POSBIAOTI: the shop name of the main window's caption.
    QString shopTitle() const;
    void setShopTitle(const QString &title);
    // [DATAZOLT] DANWEIMINGCHENG: the unit name of the POS title and receipts ("" when unset).
    // Read it through ShopUnitName (core/pos/cashiersettings.h), which falls back to the
    // settings row.
    QString unitName() const;
    void setUnitName(const QString &name);
    // [DATAZOLT] KAIJITIXING: start-up reminders.
    bool startupReminders() const;
    void setStartupReminders(bool on);
    // Copies that the cashier settings write and nobody reads back.
    void setReceiptPrinter(const QString &name);
    void setDisplayEnabled(bool on);
    void setDisplayPort(const QString &port);
    void setDisplayBaud(const QString &baud);
    // [PORTS] COM1..COM6: the device file of serial port 1..6 (the customer display);
    // /dev/ttyS0../dev/ttyS5 when unset, "" for a port outside 1..6. A USB adapter is set here,
    // e.g. COM1=/dev/ttyUSB0.
    QString serialDevice(int port) const;
    void setSerialDevice(int port, const QString &device);

    // [PRINTS] PRINTS: report commands print at once (true) or preview (false).
    bool printDirect() const;
    void setPrintDirect(bool on);

    // [SALE]: the sale window's and the return window's options.
    bool salePrint() const;
    void setSalePrint(bool on);
    bool saleVoice() const;
    void setSaleVoice(bool on);
    bool saleDrawer() const;
    void setSaleDrawer(bool on);
    QString saleLookup() const;
    void setSaleLookup(const QString &caption);
    bool returnPrint() const;
    void setReturnPrint(bool on);
    bool returnVoice() const;
    void setReturnVoice(bool on);
    bool returnDrawer() const;
    void setReturnDrawer(bool on);
    QString returnLookup() const;
    void setReturnLookup(const QString &caption);
    // The announcement voice: female when YUNYINNV is set or when neither is, male otherwise.
    Voice voice() const;
    void setVoice(Voice v);
    QString voiceDigits() const;
    void setVoiceDigits(const QString &digits);

    // [RIZHI]: the reasons the till asks for, kept in the money journal: opening the drawer
    // without a sale (KAIXIANGYUANYIN) and a retail return, which has no original bill here
    // (TUIHUOYUANYIN), both asked by default; and the owner's list of common reasons (YUANYIN,
    // separated by '|'; a short list of its own when none is kept).
    bool askDrawerReason() const;
    void setAskDrawerReason(bool on);
    bool askReturnReason() const;
    void setAskReturnReason(bool on);
    QStringList commonReasons() const;
    void setCommonReasons(const QStringList &reasons);

    // [YANSE] and [ZTYANSE]: the sale window's background and text colours.
    Rgb posBackground() const;
    Rgb posText() const;
    void setPosBackground(const Rgb &c);
    void setPosText(const Rgb &c);

    // [TUBIAO]: whether a statistics window shows its chart beside the grid (key: the window's
    // name; shown by default).
    bool chartShown(const QString &window) const;
    void setChartShown(const QString &window, bool on);

    // [CHAXUN]: a list window's last lookup mode ("" when none is stored).
    QString lookupMode(const QString &key) const;
    void setLookupMode(const QString &key, const QString &caption);

private:
    bool readBool(const QString &section, const QString &key, bool def) const;
    Rgb readRgb(const QString &section, int def) const;
    void writeRgb(const QString &section, const Rgb &c);
    Ini m_ini;
};

} // namespace mv
