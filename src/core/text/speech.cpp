/*
 * Turns amounts into the names of recorded syllables for the till's voice. NumberSyllables reads
 * the digits of the amount's plain text and gives each digit a unit by its distance from the
 * decimal point. AnnouncementSyllables joins two such amounts with the opening syllables and empty
 * pause entries, and SyllableResource maps each syllable to a recording path.
 */
#include "core/text/speech.h"

#include <cmath>

#include "core/text/numbers.h"

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// Index 0 is never read: zeros are handled before the digit branch.
const QString kDigits[] = {QString(),
                           u"ONE"_s,
                           u"TWO"_s,
                           u"THREE"_s,
                           u"FOUR"_s,
                           u"FIVE"_s,
                           u"SIX"_s,
                           u"SEVEN"_s,
                           u"EIGHT"_s,
                           u"NINE"_s};

// Half up to `decimals` places. The product is first cut to six decimals so that 1.15 x 10
// (11.4999...) counts as the 11.5 it was typed as.
double RoundHalfUp(double x, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // For 1.15 at one decimal, 11.4999... becomes 11.5 after Round6, adding 0.5 and flooring gives
    // 12, and the result is 1.2.
    return std::floor(Round6(x * scale) + 0.5) / scale;
}

QChar At(const QString &s, qsizetype i)
{
    // Past the end this gives a null QChar, so the look-ahead tests at the last digit simply
    // compare false.
    return i < s.size() ? s.at(i) : QChar();
}

} // namespace

QStringList NumberSyllables(double value, int decimals)
{
    QStringList out;
    double x = value;
    if (x < 0) {
        // A negative amount is spoken as FU followed by its magnitude.
        out << u"FU"_s;
        x = -x;
    }
    QString s = PlainNumber(x);
    // Only a fractional text is rounded. PlainNumber then drops trailing zeros, and 2.96 at one
    // decimal becomes "3", which has no point at all.
    if (s.contains(u'.'))
        s = PlainNumber(RoundHalfUp(x, qMax(0, decimals)));

    // Positions are 1-based as in the rule: p is the point's position, 0 when there is none.
    const qsizetype len = s.size();
    // indexOf returns -1 when there is no point, which makes p 0.
    const qsizetype p = s.indexOf(u'.') + 1;
    for (qsizetype i = 1; i <= len; ++i) {
        const QChar c = s.at(i - 1);
        const QChar next = At(s, i);
        if (i == 1 && c == u'0')
            continue; // a leading zero is silent
        if (c == u'.') {
            out << u"YUAN"_s;
        } else if (c == u'0') {
            // In a run of zeros only the last one may say LING.
            if (next == u'0')
                continue;
            // A zero at the end or just before the point is silent, so 100 gives ONE BAI YUAN
            // ZHEN, while 105 gives ONE BAI LING FIVE.
            if (i != len && next != u'.')
                out << u"LING"_s;
        } else if (c.isDigit()) {
            out << kDigits[c.digitValue()];
            // In "10.5" p is 3, so the '1' at position 1 has 2 places and takes SHI. Digits after
            // the point have 0 places. Without a point, the count runs from the end of the text.
            const qsizetype places = p > 0 ? (i < p ? p - i : 0) : len - i + 1;
            switch (places) {
            case 2:
                out << u"SHI"_s;
                break;
            case 3:
                out << u"BAI"_s;
                break;
            case 4:
                out << u"QIAN"_s;
                break;
            case 5:
                out << u"WAN"_s;
                break;
            case 6:
                out << u"SHI"_s;
                // In 100000 the '1' says SHI and the zero after it adds WAN. In 150000 the WAN
                // comes instead from the '5', which has 5 places.
                if (next == u'0')
                    out << u"WAN"_s;
                break;
            case 7:
                out << u"BAI"_s;
                // WAN is added here only when both following digits are zero. In 1050000 it comes
                // from the '5' instead. Places beyond 7 take no unit.
                if (next == u'0' && At(s, i + 1) == u'0')
                    out << u"WAN"_s;
                break;
            default:
                break;
            }
        }
        // Only the first two decimals take units, and a third decimal is spoken bare.
        if (p > 0 && i == p + 1)
            out << u"JIAO"_s;
        else if (p > 0 && i == p + 2)
            out << u"FEN"_s;
    }
    // A whole amount closes with YUAN ZHEN. For 0, the leading zero is skipped, so only these two
    // are said.
    if (p == 0)
        out << u"YUAN"_s << u"ZHEN"_s;
    return out;
}

int SpokenDecimals(const QString &setting)
{
    bool ok = false;
    const int n = setting.trimmed().toInt(&ok);
    // A negative setting falls back to 1 as well.
    return ok && n >= 0 ? n : 1;
}

QString SyllableResource(const QString &syllable, bool male)
{
    return u":/voice/"_s + (male ? u"M"_s : QString()) + syllable + u".wav"_s;
}

QStringList AnnouncementSyllables(const QString &tendered, const QString &change, int decimals)
{
    const auto amount = [](const QString &text) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        // Text that is not a number, or is infinite, is spoken as 0.
        return ok && std::isfinite(v) ? v : 0.0;
    };
    QStringList out{u"SN"_s, QString()};
    out << NumberSyllables(amount(tendered), decimals) << QString() << u"ZN"_s << QString();
    out << NumberSyllables(amount(change), decimals);
    return out;
}

} // namespace mv
