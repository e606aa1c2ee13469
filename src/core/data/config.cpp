/*
 * Maps each config.ini setting to a typed getter and setter over one Ini object; section names are
 * the constants below, and key names sit in each accessor. Getters supply a default when a key is
 * missing, and some also when it is blank. Setters write straight through, except the serial-port
 * setter, which ignores ports outside 1..6 and trims the device. tillId is the one getter that
 * writes: it creates and stores an id on first use. Colours, the voice and the reason list span
 * several keys or a joined string and are recombined on reading.
 */
#include "core/data/config.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSysInfo>
#include <QUuid>

#include "core/data/apppaths.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
// Section names shared by several accessors; key names are written inline at each use.
const QString kData = u"DATA"_s;
const QString kConfig = u"CONFIG"_s;
const QString kZolt = u"DATAZOLT"_s;
const QString kPrints = u"PRINTS"_s;
const QString kSale = u"SALE"_s;
const QString kChaxun = u"CHAXUN"_s;
const QString kTill = u"TILL"_s;
} // namespace

Config::Config(const QString &path)
    : m_ini(path)
{}

bool Config::readBool(const QString &section, const QString &key, bool def) const
{
    return m_ini.readBool(section, key, def);
}

QString Config::dataFile() const
{
    const QString v = m_ini.readString(kData, u"DATAONE"_s);
    // A value of only spaces counts as missing, but a non-blank value is returned untrimmed.
    return v.trimmed().isEmpty() ? AppPaths::defaultDataFile() : v;
}

void Config::setDataFile(const QString &path)
{
    m_ini.writeString(kData, u"DATAONE"_s, path);
}

QString Config::tillId()
{
    // Trimmed, so "ID= " counts as empty and gets a fresh id.
    const QString stored = m_ini.readString(kTill, u"ID"_s).trimmed();
    if (!stored.isEmpty())
        return stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The write is checked by reading the value back, so a new id is returned only when later
    // starts will read the same one.
    if (m_ini.writeString(kTill, u"ID"_s, made)
        && m_ini.readString(kTill, u"ID"_s).trimmed() == made)
        return made;
    // Unwritable: an id that does not change from one start to the next.
    const QByteArray machine = QSysInfo::machineUniqueId();
    // Without a machine id either, every such computer falls back to the same literal "till".
    if (machine.isEmpty())
        return u"till"_s;
    // The first 32 hex digits of the SHA-256 of the machine id, prefixed, give the same value at
    // every start.
    return u"machine-"_s
           + QString::fromLatin1(
               QCryptographicHash::hash(machine, QCryptographicHash::Sha256).toHex().left(32));
}

QString Config::defaultBackupFolder()
{
    return QDir::homePath() + u"/软件备份"_s;
}

QString Config::backupFolder() const
{
    const QString v = m_ini.readString(kConfig, u"DATABFHF"_s);
    return v.trimmed().isEmpty() ? defaultBackupFolder() : v;
}

QString Config::backupFolderSetting() const
{
    // Unlike backupFolder, no default is substituted, so "" means unset.
    return m_ini.readString(kConfig, u"DATABFHF"_s).trimmed();
}

void Config::setBackupFolder(const QString &folder)
{
    m_ini.writeString(kConfig, u"DATABFHF"_s, folder);
}

QString Config::exportFolder() const
{
    return m_ini.readString(kConfig, u"DAOCHULUJING"_s);
}

QString Config::updateAddress() const
{
    const QString v = m_ini.readString(kConfig, u"BANBENDIZHI"_s).trimmed();
    // A blank value counts as missing, and a set value comes back trimmed.
    return v.isEmpty() ? kDefaultUpdateAddress : v;
}

void Config::setUpdateAddress(const QString &url)
{
    m_ini.writeString(kConfig, u"BANBENDIZHI"_s, url);
}

QString Config::shopTitle() const
{
    const QString v = m_ini.readString(kZolt, u"POSBIAOTI"_s);
    // Only an empty value gets the placeholder title; a value of spaces is shown as it is.
    return v.isEmpty() ? u"您的单位名称"_s : v;
}

void Config::setShopTitle(const QString &title)
{
    m_ini.writeString(kZolt, u"POSBIAOTI"_s, title);
}

QString Config::unitName() const
{
    return m_ini.readString(kZolt, u"DANWEIMINGCHENG"_s);
}

void Config::setUnitName(const QString &name)
{
    m_ini.writeString(kZolt, u"DANWEIMINGCHENG"_s, name);
}

bool Config::startupReminders() const
{
    return readBool(kZolt, u"KAIJITIXING"_s, true);
}

void Config::setStartupReminders(bool on)
{
    m_ini.writeBool(kZolt, u"KAIJITIXING"_s, on);
}

void Config::setReceiptPrinter(const QString &name)
{
    m_ini.writeString(kZolt, u"DAYINJI"_s, name);
}

void Config::setDisplayEnabled(bool on)
{
    m_ini.writeBool(kZolt, u"QIYONGGUXIAN"_s, on);
}

void Config::setDisplayPort(const QString &port)
{
    m_ini.writeString(kZolt, u"GUXIANJIEKOU"_s, port);
}

void Config::setDisplayBaud(const QString &baud)
{
    m_ini.writeString(kZolt, u"BOTELV"_s, baud);
}

QString Config::serialDevice(int port) const
{
    if (port < 1 || port > 6)
        return {};
    // Ports count from 1 as in the COM key names, while the default devices count from 0: port 3
    // reads COM3 and defaults to /dev/ttyS2.
    const QString v = m_ini.readString(u"PORTS"_s, u"COM"_s + QString::number(port)).trimmed();
    return v.isEmpty() ? u"/dev/ttyS"_s + QString::number(port - 1) : v;
}

void Config::setSerialDevice(int port, const QString &device)
{
    // Storing an empty or blank device brings the default back on the next read.
    if (port >= 1 && port <= 6)
        m_ini.writeString(u"PORTS"_s, u"COM"_s + QString::number(port), device.trimmed());
}

bool Config::printDirect() const
{
    return readBool(kPrints, u"PRINTS"_s, true);
}

void Config::setPrintDirect(bool on)
{
    m_ini.writeBool(kPrints, u"PRINTS"_s, on);
}

bool Config::chartShown(const QString &window) const
{
    // The window name is upper-cased, so "Sales" and "SALES" share one key.
    return readBool(u"TUBIAO"_s, window.toUpper(), true);
}

void Config::setChartShown(const QString &window, bool on)
{
    m_ini.writeBool(u"TUBIAO"_s, window.toUpper(), on);
}

bool Config::salePrint() const
{
    return readBool(kSale, u"PINTS"_s, true);
}

void Config::setSalePrint(bool on)
{
    m_ini.writeBool(kSale, u"PINTS"_s, on);
}

bool Config::saleVoice() const
{
    return readBool(kSale, u"YUNYIN"_s, true);
}

void Config::setSaleVoice(bool on)
{
    m_ini.writeBool(kSale, u"YUNYIN"_s, on);
}

bool Config::askDrawerReason() const
{
    return readBool(u"RIZHI"_s, u"KAIXIANGYUANYIN"_s, true);
}

void Config::setAskDrawerReason(bool on)
{
    m_ini.writeBool(u"RIZHI"_s, u"KAIXIANGYUANYIN"_s, on);
}

bool Config::askReturnReason() const
{
    return readBool(u"RIZHI"_s, u"TUIHUOYUANYIN"_s, true);
}

void Config::setAskReturnReason(bool on)
{
    m_ini.writeBool(u"RIZHI"_s, u"TUIHUOYUANYIN"_s, on);
}

QStringList Config::commonReasons() const
{
    const QString kept = m_ini.readString(u"RIZHI"_s, u"YUANYIN"_s);
    // Only a blank stored value gets the built-in reasons; a value of separators and spaces yields
    // an empty list. E.g. "a| |b" gives a and b.
    if (kept.trimmed().isEmpty())
        return {u"换零钱"_s, u"找零有误"_s, u"顾客不满意"_s, u"收错项目"_s};
    QStringList reasons;
    for (const QString &r : kept.split(u'|', Qt::SkipEmptyParts))
        if (!r.trimmed().isEmpty())
            reasons << r.trimmed();
    return reasons;
}

void Config::setCommonReasons(const QStringList &reasons)
{
    // Joined without escaping, so a reason containing '|' reads back as two.
    m_ini.writeString(u"RIZHI"_s, u"YUANYIN"_s, reasons.join(u'|'));
}

bool Config::saleDrawer() const
{
    return readBool(kSale, u"KAIQIANXIANG"_s, true);
}

void Config::setSaleDrawer(bool on)
{
    m_ini.writeBool(kSale, u"KAIQIANXIANG"_s, on);
}

QString Config::saleLookup() const
{
    return m_ini.readString(kSale, u"CHAXUN"_s);
}

void Config::setSaleLookup(const QString &caption)
{
    m_ini.writeString(kSale, u"CHAXUN"_s, caption);
}

bool Config::returnPrint() const
{
    return readBool(kSale, u"THPINTS"_s, true);
}

void Config::setReturnPrint(bool on)
{
    m_ini.writeBool(kSale, u"THPINTS"_s, on);
}

bool Config::returnVoice() const
{
    return readBool(kSale, u"THYUNYIN"_s, true);
}

void Config::setReturnVoice(bool on)
{
    m_ini.writeBool(kSale, u"THYUNYIN"_s, on);
}

bool Config::returnDrawer() const
{
    return readBool(kSale, u"THKAIQIANXIANG"_s, true);
}

void Config::setReturnDrawer(bool on)
{
    m_ini.writeBool(kSale, u"THKAIQIANXIANG"_s, on);
}

QString Config::returnLookup() const
{
    return m_ini.readString(kSale, u"THCHAXUN"_s);
}

void Config::setReturnLookup(const QString &caption)
{
    m_ini.writeString(kSale, u"THCHAXUN"_s, caption);
}

Config::Voice Config::voice() const
{
    // Both keys default to true, so male results only when YUNYINNV is false and YUNYINNAN true.
    const bool male = readBool(kSale, u"YUNYINNAN"_s, true);
    const bool female = readBool(kSale, u"YUNYINNV"_s, true);
    if (female || !male)
        return Voice::Female;
    return Voice::Male;
}

void Config::setVoice(Voice v)
{
    // Writing both keys leaves exactly one of them true.
    m_ini.writeBool(kSale, u"YUNYINNAN"_s, v == Voice::Male);
    m_ini.writeBool(kSale, u"YUNYINNV"_s, v == Voice::Female);
}

QString Config::voiceDigits() const
{
    const QString v = m_ini.readString(kSale, u"YUNYINWEISHU"_s);
    // Only an empty value becomes "1"; the stored text is not checked to be a number.
    return v.isEmpty() ? u"1"_s : v;
}

void Config::setVoiceDigits(const QString &digits)
{
    m_ini.writeString(kSale, u"YUNYINWEISHU"_s, digits);
}

Config::Rgb Config::readRgb(const QString &section, int def) const
{
    // Channels are checked one by one: with a default of 255, HONGSE=300 gives red 255, while
    // green and blue keep their stored values.
    const auto part = [&](const QString &key) {
        const int v = m_ini.readInt(section, key, def);
        return (v < 0 || v > 255) ? def : v;
    };
    return {part(u"HONGSE"_s), part(u"LVSE"_s), part(u"LANGSE"_s)};
}

Config::Rgb Config::posBackground() const
{
    // White background and black text when nothing is stored.
    return readRgb(u"YANSE"_s, 255);
}

Config::Rgb Config::posText() const
{
    return readRgb(u"ZTYANSE"_s, 0);
}

void Config::writeRgb(const QString &section, const Rgb &c)
{
    // Stored as decimal text, which readInt reads back in readRgb.
    m_ini.writeString(section, u"HONGSE"_s, QString::number(c.red));
    m_ini.writeString(section, u"LVSE"_s, QString::number(c.green));
    m_ini.writeString(section, u"LANGSE"_s, QString::number(c.blue));
}

void Config::setPosBackground(const Rgb &c)
{
    writeRgb(u"YANSE"_s, c);
}

void Config::setPosText(const Rgb &c)
{
    writeRgb(u"ZTYANSE"_s, c);
}

QString Config::lookupMode(const QString &key) const
{
    // The key is one of Config::LookupKey; "" when nothing is stored.
    return m_ini.readString(kChaxun, key);
}

void Config::setLookupMode(const QString &key, const QString &caption)
{
    m_ini.writeString(kChaxun, key, caption);
}

} // namespace mv
