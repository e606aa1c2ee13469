#include <gtest/gtest.h>

#include "core/text/speech.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

TEST(Speech, NumberSyllables)
{
    const struct
    {
        double value;
        int decimals;
        const char *spoken;
    } cases[] = {
        {25, 1, "TWO SHI FIVE YUAN ZHEN"},
        {10.5, 1, "ONE SHI YUAN FIVE JIAO"},
        {0.5, 1, "YUAN FIVE JIAO"},
        {100000, 1, "ONE SHI WAN YUAN ZHEN"},
        {12.34, 1, "ONE SHI TWO YUAN THREE JIAO"}, // rounded to 12.3 first
        {12.35, 1, "ONE SHI TWO YUAN FOUR JIAO"},  // half up
        {1.15, 1, "ONE YUAN TWO JIAO"},            // 11.4999.. after scaling is still 11.5
        {12.34, 2, "ONE SHI TWO YUAN THREE JIAO FOUR FEN"},
        {10.05, 2, "ONE SHI YUAN LING JIAO FIVE FEN"}, // fen also after a ling
        {12.34, 0, "ONE SHI TWO YUAN ZHEN"},
        {0, 1, "YUAN ZHEN"}, // the change of an exact payment
        {-5, 1, "FU FIVE YUAN ZHEN"},
        {-0.5, 1, "FU YUAN FIVE JIAO"},
        {105, 1, "ONE BAI LING FIVE YUAN ZHEN"},
        {1005, 1, "ONE QIAN LING FIVE YUAN ZHEN"}, // a run of zeros says ling once
        {1200, 1, "ONE QIAN TWO BAI YUAN ZHEN"},
        {25000, 1, "TWO WAN FIVE QIAN YUAN ZHEN"},
        {150000, 1, "ONE SHI FIVE WAN YUAN ZHEN"},
        {1000000, 1, "ONE BAI WAN YUAN ZHEN"},
        {1200000, 1, "ONE BAI TWO SHI WAN YUAN ZHEN"},
        {9.99, 1, "ONE SHI YUAN ZHEN"}, // rounds up to a whole number
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberSyllables(c.value, c.decimals).join(u' '), QString::fromUtf8(c.spoken))
            << c.value << " with " << c.decimals << " decimals";
}

TEST(Speech, AnnouncementAndSettings)
{
    EXPECT_EQ(AnnouncementSyllables(u"50"_s, u"9.50"_s, 1).join(u'|'),
              u"SN||FIVE SHI YUAN ZHEN||ZN||NINE YUAN FIVE JIAO"_s.replace(u' ', u'|'));
    // A text that is no number is spoken as zero.
    EXPECT_EQ(AnnouncementSyllables(u"abc"_s, u""_s, 1).join(u' '),
              u"SN  YUAN ZHEN  ZN  YUAN ZHEN"_s);

    EXPECT_EQ(SpokenDecimals(QString()), 1);
    EXPECT_EQ(SpokenDecimals(u"2"_s), 2);
    EXPECT_EQ(SpokenDecimals(u"x"_s), 1);

    EXPECT_EQ(SyllableResource(u"TWO"_s, false), u":/voice/TWO.wav"_s);
    EXPECT_EQ(SyllableResource(u"TWO"_s, true), u":/voice/MTWO.wav"_s);
}

} // namespace
