/*
 * Tests the pinyin initials used as search codes for names. PinyinInitials works on text and
 * PinyinInitialsBytes on GBK bytes: ASCII letters and digits pass through, blanks and punctuation
 * drop, and GB2312 hanzi become one lower-case letter each. Level-1 characters get their letter
 * from code ranges and level-2 ones from a sorted table. PinyinInitial reads a single two-byte
 * code, and the table tests check its size, order, code bounds and letter counts.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <ostream>

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include "core/text/pinyin.h"

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// Builds a byte array from unsigned values, so bytes above 0x7F can be listed without a cast at
// each call.
QByteArray Bytes(std::initializer_list<unsigned char> bytes)
{
    QByteArray result;
    for (const unsigned char b : bytes) {
        result.append(static_cast<char>(b));
    }
    return result;
}

// Encodes text with Qt's GBK encoder; if the encoder is unavailable, the test fails.
QByteArray Gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    EXPECT_TRUE(encoder.isValid());
    return encoder.encode(text);
}

struct TextCase
{
    QString text;
    QString code;
};

// gtest uses this to name a failing case by its input text.
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << '"' << c.text.toStdString() << '"';
}

class PinyinInitialsText : public testing::TestWithParam<TextCase>
{};

TEST_P(PinyinInitialsText, GivesSearchCode)
{
    EXPECT_EQ(PinyinInitials(GetParam().text).toStdString(), GetParam().code.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Pinyin,
    PinyinInitialsText,
    testing::Values(TextCase{u"张三 ABC"_s, u"zsABC"_s},
                    TextCase{u"李四12"_s, u"ls12"_s},
                    TextCase{QString(), QString()},
                    TextCase{u"   "_s, QString()},
                    TextCase{u"王，五"_s, u"ww"_s},
                    TextCase{u"Abc 赵钱孙李 xyZ"_s, u"AbczqslxyZ"_s},
                    TextCase{u"罅"_s, u"x"_s},
                    TextCase{u"丨"_s, QString()},
                    // Level-2 readings that generic sources often give differently.
                    TextCase{u"亳啻瞿谌芮邬阚阙佘郗眭厍蕤罅"_s, u"bcqcrwkqsxssrx"_s},
                    // The two ends of the level-2 table.
                    TextCase{u"亍丌兀丐廿卅丕亘丞鬲孬噩"_s, u"cjwgnspgcgne"_s},
                    TextCase{u"鼯鼹鼷鼽鼾齄"_s, u"wyxqhz"_s}));

// The name becomes the test's name through the lambda that closes the instantiation.
struct BytesCase
{
    const char *name;
    QByteArray gbk;
    QByteArray code;
};

class PinyinInitialsGbk : public testing::TestWithParam<BytesCase>
{};

TEST_P(PinyinInitialsGbk, GivesSearchCode)
{
    EXPECT_EQ(PinyinInitialsBytes(GetParam().gbk), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Pinyin,
    PinyinInitialsGbk,
    testing::Values(
        BytesCase{"FullWidthComma", Bytes({0xA3, 0xAC}), QByteArray()},
        BytesCase{"ExtensionLowLeadPassesThrough", Bytes({0x81, 0x40}), Bytes({0x81, 0x40})},
        BytesCase{"HighLeadLowTrailKeepsTrail", Bytes({0xAA, 0x40}), Bytes({0x40})},
        BytesCase{"TrailingLeadDropped", Bytes({'a', 0xD5}), Bytes({'a'})},
        // 张 is D5 C5; the blank goes before the bytes are paired.
        BytesCase{"BlankBetweenHalves", Bytes({0xD5, ' ', 0xC5}), Bytes({'z'})},
        // A low byte clears the pending lead, so C5 C8 pair up next (p) and FD is left alone.
        BytesCase{"LowByteResetsPairing", Bytes({0xD5, 'A', 0xC5, 0xC8, 0xFD}), Bytes({'A', 'p'})},
        BytesCase{"Level2Character", Bytes({0xF3, 0xC1}), Bytes({'x'})},
        BytesCase{"Radical", Bytes({0xD8, 0xAD}), QByteArray()}),
    [](const testing::TestParamInfo<BytesCase> &p) {
        return p.param.name;
    });

TEST(PinyinInitial, FollowsLevel1RangesAndLevel2Table)
{
    const std::map<unsigned, QString> cases = {
        {0xB0A1, u"a"_s}, // first level-1 character
        {0xB0C4, u"a"_s}, // last a
        {0xB0C5, u"b"_s}, // first b
        {0xC5B6, u"o"_s},
        {0xD4D0, u"y"_s},
        {0xD7F9, u"z"_s},    // last level-1 character
        {0xD7FA, QString()}, // unassigned between the levels
        {0xD8A1, u"c"_s},    // first level-2 entry
        {0xD8AD, QString()}, // radical without entry
        {0xF7FE, u"z"_s},    // last level-2 entry
        {0xA3AC, QString()}, // full-width comma
        {0xA1A1, QString()}, // ideographic space
        {0xF8A1, QString()}, // beyond GB2312
    };
    // Each code is split into a lead byte and a trail byte, high byte first.
    for (const auto &[code, letter] : cases) {
        const QByteArray bytes =
            Bytes({static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF)});
        EXPECT_EQ(PinyinInitial(bytes), letter) << std::hex << code;
    }
}

TEST(PinyinInitial, ShortInputReadsSecondByteAsZero)
{
    EXPECT_EQ(PinyinInitial(QByteArrayView()), QString());
    // 0xB100 lies inside the b range.
    EXPECT_EQ(PinyinInitial(Bytes({0xB1})), u"b"_s);
    // A lone 'A' is read as 0x4100, which lies in no range, so it gives no letter.
    EXPECT_EQ(PinyinInitial(Bytes({'A'})), QString());
}

TEST(PinyinLevel2Table, IsSortedAndComplete)
{
    // The table must hold 2966 entries in strictly rising code order, since no neighbour pair may
    // have a >= b.
    const auto table = PinyinLevel2Table();
    ASSERT_EQ(table.size(), 2966u);
    EXPECT_TRUE(std::adjacent_find(table.begin(),
                                   table.end(),
                                   [](const PinyinEntry &a, const PinyinEntry &b) {
                                       return a.code >= b.code;
                                   })
                == table.end());

    // Counting the entries per letter pins down the table's content beyond its size and order.
    std::map<char, int> counts;
    for (const PinyinEntry &entry : table) {
        const int lead = entry.code >> 8;
        const int trail = entry.code & 0xFF;
        EXPECT_TRUE(lead >= 0xD8 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE)
            << std::hex << entry.code;
        ++counts[entry.letter];
    }
    const std::map<char, int> expected = {
        {'a', 36},  {'b', 131}, {'c', 190}, {'d', 140}, {'e', 26},  {'f', 79},
        {'g', 141}, {'h', 145}, {'j', 227}, {'k', 97},  {'l', 224}, {'m', 131},
        {'n', 78},  {'o', 6},   {'p', 99},  {'q', 161}, {'r', 41},  {'s', 179},
        {'t', 107}, {'w', 81},  {'x', 169}, {'y', 262}, {'z', 216},
    };
    EXPECT_EQ(counts, expected);
}

TEST(PinyinLevel2Table, RadicalFormsHaveNoInitial)
{
    // Radical forms have no reading, so none of them may give a letter.
    const QString radicals =
        u"丨丿丶匚刂冂亻勹亠冫冖讠卩阝廴凵艹廾扌囗彡犭夂饣忄丬氵宀辶彐屮纟巛攵灬"
        u"礻肀钅疒衤虍糸"_s;
    ASSERT_EQ(radicals.size(), 42);
    for (const QChar radical : radicals) {
        const QByteArray bytes = Gbk(QString(radical));
        // Each radical must encode to a single two-byte GBK code.
        ASSERT_EQ(bytes.size(), 2) << QString(radical).toStdString();
        EXPECT_EQ(PinyinInitial(bytes), QString()) << QString(radical).toStdString();
    }
}

} // namespace
} // namespace mv
