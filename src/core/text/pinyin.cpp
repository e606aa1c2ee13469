#include "core/text/pinyin.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <QStringDecoder>
#include <QStringEncoder>

namespace mv {

namespace {

// GB2312 level 1 (0xB0A1..0xD7F9) is sorted by reading, so each initial owns a range of codes.
// The ranges are plain code intervals: trail bytes outside 0xA1..0xFE inside them count too.
struct InitialRange
{
    std::uint16_t from;
    std::uint16_t to;
    char letter;
};

constexpr std::array<InitialRange, 23> kLevel1 = {{
    {0xB0A1, 0xB0C4, 'a'}, {0xB0C5, 0xB2C0, 'b'}, {0xB2C1, 0xB4ED, 'c'}, {0xB4EE, 0xB6E9, 'd'},
    {0xB6EA, 0xB7A1, 'e'}, {0xB7A2, 0xB8C0, 'f'}, {0xB8C1, 0xB9FD, 'g'}, {0xB9FE, 0xBBF6, 'h'},
    {0xBBF7, 0xBFA5, 'j'}, {0xBFA6, 0xC0AB, 'k'}, {0xC0AC, 0xC2E7, 'l'}, {0xC2E8, 0xC4C2, 'm'},
    {0xC4C3, 0xC5B5, 'n'}, {0xC5B6, 0xC5BD, 'o'}, {0xC5BE, 0xC6D9, 'p'}, {0xC6DA, 0xC8BA, 'q'},
    {0xC8BB, 0xC8F5, 'r'}, {0xC8F6, 0xCBF9, 's'}, {0xCBFA, 0xCDD9, 't'}, {0xCDDA, 0xCEF3, 'w'},
    {0xCEF4, 0xD1B8, 'x'}, {0xD1B9, 0xD4D0, 'y'}, {0xD4D1, 0xD7F9, 'z'},
}};

constexpr PinyinEntry kLevel2[] = {
#include "core/text/pinyin_table.inc"
};

// Bytes from 0xA1 up are halves of a double-byte character.
constexpr unsigned char kFirstHighByte = 0xA1;
constexpr char kBlank = ' ';

// The initial of a character code, or 0 when it has none.
char InitialOf(std::uint16_t code)
{
    for (const InitialRange &range : kLevel1) {
        if (code >= range.from && code <= range.to) {
            return range.letter;
        }
    }
    // lower_bound finds the first entry with this code, should the table ever hold two.
    const auto *const end = std::end(kLevel2);
    const auto *const it = std::lower_bound(
        std::begin(kLevel2), end, code, [](const PinyinEntry &entry, std::uint16_t c) {
            return entry.code < c;
        });
    return (it != end && it->code == code) ? it->letter : '\0';
}

std::uint16_t CodeOf(unsigned char lead, unsigned char trail)
{
    return static_cast<std::uint16_t>(lead << 8 | trail);
}

} // namespace

QString PinyinInitial(QByteArrayView bytes)
{
    if (bytes.isEmpty()) {
        return {};
    }
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const unsigned char trail = bytes.size() > 1 ? static_cast<unsigned char>(bytes[1]) : 0;
    const char letter = InitialOf(CodeOf(lead, trail));
    return letter != '\0' ? QString(QLatin1Char(letter)) : QString();
}

QByteArray PinyinInitialsBytes(QByteArrayView gbk)
{
    QByteArray result;
    result.reserve(gbk.size());
    bool pendingLead = false;
    unsigned char lead = 0;
    for (const char ch : gbk) {
        // Blanks are removed before pairing, so a blank between two halves does not split them.
        if (ch == kBlank) {
            continue;
        }
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < kFirstHighByte) {
            result.append(ch);
            pendingLead = false;
        } else if (!pendingLead) {
            lead = byte;
            pendingLead = true;
        } else {
            if (const char letter = InitialOf(CodeOf(lead, byte)); letter != '\0') {
                result.append(letter);
            }
            pendingLead = false;
        }
    }
    return result;
}

QString PinyinInitials(const QString &text)
{
    QStringEncoder encoder("GBK");
    if (!encoder.isValid()) {
        throw std::runtime_error("the GBK text codec is not available");
    }
    const QByteArray gbk = encoder.encode(text);
    QStringDecoder decoder("GBK");
    return decoder.decode(PinyinInitialsBytes(gbk));
}

std::span<const PinyinEntry> PinyinLevel2Table()
{
    return kLevel2;
}

} // namespace mv
