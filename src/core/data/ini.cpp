/*
 * Reads and rewrites profile files line by line. ReadLines decodes the whole file into lines. Find
 * walks those lines for the first matching section and key and for where that section's content
 * ends. Reads take the value from the key's line; writeString replaces that line, inserts a new
 * one at the section's end, or appends a new section. Every call rereads the file, and only the
 * path is kept between calls.
 */
#include "core/data/ini.h"

#include <optional>

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include "core/data/safefile.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// A file that cannot be opened gives no lines, so reads fall back to their defaults and a write
// starts a new file.
QStringList ReadLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    QString text;
    // Editors on the shop's computers save in UTF-8, UTF-16 (with its byte-order mark) or the
    // old GBK code page; line ends may be CR LF, LF or a lone CR.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // FF FE marks little-endian and FE FF big-endian; the two mark bytes are dropped before
        // decoding.
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                          : QStringDecoder::Utf16BE);
        text = utf16.decode(bytes.mid(2));
    } else {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(bytes);
        // GBK is tried only when the bytes are not valid UTF-8, and only if the platform has that
        // codec.
        if (utf8.hasError()) {
            QStringDecoder gbk("GBK");
            if (gbk.isValid())
                text = gbk.decode(bytes);
        }
    }
    // CR LF is folded first so a Windows line end gives one break, not two.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A final line end leaves an empty last piece; dropping it keeps "a\nb\n" at two lines, so
    // rewrites do not add a blank line each time.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<QString> SectionName(const QString &line)
{
    const QString t = line.trimmed();
    // Example: "  [ Net ]  " gives "Net".
    if (t.size() >= 2 && t.startsWith(u'[') && t.endsWith(u']'))
        return t.mid(1, t.size() - 2).trimmed();
    return std::nullopt;
}

// Splits "key = value" into its trimmed parts; comments and lines without '=' give nothing.
std::optional<std::pair<QString, QString>> KeyValue(const QString &line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
        return std::nullopt;
    const qsizetype eq = t.indexOf(u'=');
    // An `eq` of 0 is an empty key such as "=x", refused like a line without '='.
    if (eq <= 0)
        return std::nullopt;
    QString value = t.mid(eq + 1).trimmed();
    // One pair of surrounding quotes is stripped: key="a b" reads as a b.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return std::make_pair(t.left(eq).trimmed(), value);
}

struct Location
{
    // Each index stays -1 when not found.
    qsizetype section = -1; // index of the section header line
    qsizetype key = -1;     // index of the key line
    qsizetype end = -1;     // index after the section's last line holding something
};

Location Find(const QStringList &lines, const QString &section, const QString &key)
{
    Location loc;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i])) {
            if (inSection)
                break; // only the first section of that name counts
            if (name->compare(section, Qt::CaseInsensitive) == 0) {
                inSection = true;
                loc.section = i;
                loc.end = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        // `end` follows the last non-blank line, so a new key goes before the blank lines that
        // separate sections.
        if (!lines[i].trimmed().isEmpty())
            loc.end = i + 1;
        if (const auto kv = KeyValue(lines[i])) {
            // Only the first matching key counts, but the loop goes on to finish `end`.
            if (loc.key < 0 && kv->first.compare(key, Qt::CaseInsensitive) == 0)
                loc.key = i;
        }
    }
    return loc;
}

} // namespace

Ini::Ini(QString path)
    : m_path(std::move(path))
{}

bool Ini::exists() const
{
    return QFile::exists(m_path);
}

QString Ini::readString(const QString &section, const QString &key, const QString &def) const
{
    const QStringList lines = ReadLines(m_path);
    const Location loc = Find(lines, section, key);
    if (loc.key < 0)
        return def;
    // KeyValue cannot fail here: Find set `key` only on a line it parsed.
    return KeyValue(lines[loc.key])->second;
}

bool Ini::readBool(const QString &section, const QString &key, bool def) const
{
    const QString v = readString(section, key);
    // Example: "2" reads true, "0" false; "yes" is no number and gives the default.
    if (v.isEmpty())
        return def;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (ok)
        return n != 0;
    return def;
}

int Ini::readInt(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    const int n = readString(section, key).toInt(&ok);
    return ok ? n : def;
}

bool Ini::writeString(const QString &section, const QString &key, const QString &value)
{
    QStringList lines = ReadLines(m_path);
    const Location loc = Find(lines, section, key);
    // The whole line is replaced, so earlier quotes and spacing around '=' are lost.
    const QString line = key + u'=' + value;
    if (loc.key >= 0) {
        lines[loc.key] = line;
    } else if (loc.section >= 0) {
        lines.insert(loc.end, line);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << u'[' + section + u']' << line;
    }

    AtomicFile f(m_path);
    if (!f.open())
        return false;
    // Always written as UTF-8 with LF ends, so a GBK or UTF-16 file is converted on its first
    // write.
    f.device().write(lines.join(u'\n').toUtf8());
    f.device().write("\n");
    return f.commit();
}

bool Ini::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? u"1"_s : u"0"_s);
}

} // namespace mv
