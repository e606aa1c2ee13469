#pragma once

#include <QString>
#include <QStringList>

namespace mv {

// The spoken amounts of the till: a number becomes a sequence of recorded syllables, named as
// the voice recordings are: ONE .. NINE, LING (零), SHI, BAI, QIAN, WAN, YUAN, JIAO, FEN,
// ZHEN (整), FU (负), and SN / ZN that open the tendered amount and the change.

// The syllables of `value` spoken with `decimals` decimals: 25 gives TWO SHI FIVE YUAN ZHEN,
// 10.5 gives ONE SHI YUAN FIVE JIAO, 0 gives YUAN ZHEN.
QStringList NumberSyllables(double value, int decimals);

// The number of decimals spoken ([SALE] YUNYINWEISHU): 1 when empty or not a number.
int SpokenDecimals(const QString &setting);

// One announcement after a sale: SN, the tendered amount, ZN, the change, with an empty entry
// for each 100 ms pause (after SN, after the tendered amount, after ZN). The amounts are the
// checkout's texts; one that is no number is spoken as 0.
QStringList AnnouncementSyllables(const QString &tendered, const QString &change, int decimals);

// The recording of a syllable in the program's resources: the female voice under its name, the
// male one with the prefix "M" (":/voice/TWO.wav", ":/voice/MTWO.wav").
QString SyllableResource(const QString &syllable, bool male);

// The pause an empty entry of an announcement stands for.
inline constexpr int kAnnouncementPauseMs = 100;

} // namespace mv
