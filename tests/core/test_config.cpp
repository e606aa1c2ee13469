/*
 * Tests the INI file access and the Config settings built on it, each test in a fresh
 * test::TestHome so every file starts absent. The Ini tests write raw bytes with WriteFile, then
 * check lookups, boolean parsing, in-place writes and reading GBK text. The Config tests check the
 * defaults returned when no file exists and the values read from a file or written to it. Several
 * checks rely on a write through one object being seen at once by another object on the same path.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include "core/data/config.h"
#include "core/data/ini.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Replaces the file's content with exactly these bytes, so line endings and encoding are whatever
// the test passes.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(Ini, ReadsTheProfileRules)
{
    test::TestHome home;
    const QString path = home.file(u"config.ini"_s);
    // The file mixes CRLF endings, a line with no '=', a key before any section, a key repeated in
    // another case, and a section name that occurs twice; the checks below show how each is read.
    WriteFile(path,
              "garbage line without equals\r\n"
              "orphan=before any section\r\n"
              "[data]\r\n"
              "dataone = /srv/shop/data.db \r\n"
              "DataOne=/second/one/ignored\r\n"
              "; a comment\r\n"
              "[SALE]\r\n"
              "PINTS=0\r\n"
              "YUNYIN=2\r\n"
              "KAIQIANXIANG=abc\r\n"
              "THPINTS=-1\r\n"
              "[Data]\r\n"
              "other=in the second section of the same name\r\n");
    Ini ini(path);
    // Section and key match in any case, the trailing space of the value is trimmed, and the later
    // DataOne in the same section does not replace the first.
    EXPECT_EQ(ini.readString(u"DATA"_s, u"DATAONE"_s), u"/srv/shop/data.db"_s);
    // The key exists only in the second [Data] section, yet the default comes back: only the first
    // section of a name is searched.
    EXPECT_EQ(ini.readString(u"data"_s, u"other"_s, u"def"_s), u"def"_s);
    // A key above every section header belongs to no section and is never found.
    EXPECT_EQ(ini.readString(u"DATA"_s, u"orphan"_s, u"def"_s), u"def"_s);
    EXPECT_EQ(ini.readString(u"NOSECTION"_s, u"X"_s, u"def"_s), u"def"_s);
    EXPECT_FALSE(ini.readBool(u"SALE"_s, u"PINTS"_s, true));
    EXPECT_TRUE(ini.readBool(u"SALE"_s, u"YUNYIN"_s, false));      // any non-zero number
    // A value that is not a number leaves the answer to the default, shown by asking once with
    // true and once with false.
    EXPECT_TRUE(ini.readBool(u"SALE"_s, u"KAIQIANXIANG"_s, true)); // not a number: default
    EXPECT_FALSE(ini.readBool(u"SALE"_s, u"KAIQIANXIANG"_s, false));
    // Any non-zero number reads as true, negative ones included.
    EXPECT_TRUE(ini.readBool(u"SALE"_s, u"THPINTS"_s, false));
    EXPECT_TRUE(ini.readBool(u"SALE"_s, u"MISSING"_s, true));
}

TEST(Ini, WritesInPlaceKeepingEverythingElse)
{
    test::TestHome home;
    const QString path = home.file(u"config.ini"_s);
    Ini ini(path);
    EXPECT_FALSE(ini.exists());
    // Writing to an absent path creates the file together with the section and key.
    ASSERT_TRUE(ini.writeBool(u"DATAZOLT"_s, u"KAIJITIXING"_s, false)); // creates file and section
    EXPECT_TRUE(ini.exists());

    // Nothing is cached: a second reader sees the write at once, and vice versa.
    Ini other(path);
    EXPECT_FALSE(other.readBool(u"datazolt"_s, u"kaijitixing"_s, true));
    ASSERT_TRUE(other.writeString(u"datazolt"_s, u"kaijitixing"_s, u"1"_s));
    EXPECT_TRUE(ini.readBool(u"DATAZOLT"_s, u"KAIJITIXING"_s, false));

    // The file is rewritten by hand with a comment, a line without '=' and a blank line closing
    // [DATA], so the writes below can be shown to keep them.
    WriteFile(path, "; keep this comment\nnonsense\n[DATA]\nDATAONE=/a.db\n\n[SALE]\nPINTS=1\n");
    // The existing key is matched regardless of case; the expected text shows the line rewritten
    // with the caller's spelling DataOne, while the [DATA] header keeps its own.
    ASSERT_TRUE(ini.writeString(u"Data"_s, u"DataOne"_s, u"/b 数据.db"_s));
    // A new key in an existing section goes after that section's last key, ahead of the blank line
    // before [SALE].
    ASSERT_TRUE(ini.writeString(u"DATA"_s, u"NEWKEY"_s, u"x"_s));
    // A missing section is appended at the end after a blank line, and brackets inside the value
    // are stored as given.
    ASSERT_TRUE(ini.writeString(u"CHAXUN"_s, u"MEMBERCHAXUN"_s, u"按[卡号]"_s));
    const QString text = QString::fromUtf8(test::ReadAll(path));
    EXPECT_EQ(text,
              u"; keep this comment\nnonsense\n[DATA]\nDataOne=/b 数据.db\nNEWKEY=x\n\n[SALE]\n"
              "PINTS=1\n\n[CHAXUN]\nMEMBERCHAXUN=按[卡号]\n"_s);
}

TEST(Ini, ReadsAnOlderFileWrittenInGbk)
{
    test::TestHome home;
    const QString path = home.file(u"config.ini"_s);
    // isValid() is false when this Qt build cannot encode GBK, and the ASSERT stops the test
    // there.
    QStringEncoder gbk("GBK");
    ASSERT_TRUE(gbk.isValid());
    const QByteArray bytes = gbk.encode(u"[DATAZOLT]\r\nPOSBIAOTI=美发沙龙\r\n"_s);
    WriteFile(path, bytes);
    // The bytes are GBK, not UTF-8, and the reader still returns the original Chinese text.
    EXPECT_EQ(Ini(path).readString(u"DATAZOLT"_s, u"POSBIAOTI"_s), u"美发沙龙"_s);
}

TEST(Config, DefaultsWithoutAFile)
{
    test::TestHome home;
    Config cfg(home.file(u"config.ini"_s));
    EXPECT_FALSE(cfg.exists());
    // With no file, the data file is data.db in the test home's folder.
    EXPECT_EQ(cfg.dataFile(), QDir(home.path()).filePath(u"data.db"_s));
    // The backup folder lies under the user's real home directory, not the test home.
    EXPECT_EQ(cfg.backupFolder(), QDir::homePath() + u"/软件备份"_s);
    EXPECT_EQ(cfg.exportFolder(), QString());
    EXPECT_EQ(cfg.shopTitle(), u"您的单位名称"_s);
    EXPECT_EQ(cfg.unitName(), QString());
    EXPECT_TRUE(cfg.startupReminders());
    EXPECT_TRUE(cfg.printDirect());
    for (bool on : {cfg.salePrint(),
                    cfg.saleVoice(),
                    cfg.saleDrawer(),
                    cfg.returnPrint(),
                    cfg.returnVoice(),
                    cfg.returnDrawer()})
        EXPECT_TRUE(on);
    EXPECT_EQ(cfg.voice(), Config::Voice::Female);
    EXPECT_EQ(cfg.voiceDigits(), u"1"_s);
    EXPECT_EQ(cfg.posBackground(), (Config::Rgb{255, 255, 255}));
    EXPECT_EQ(cfg.posText(), (Config::Rgb{0, 0, 0}));
    // No mode is stored for the member lookup, so empty text comes back.
    EXPECT_EQ(cfg.lookupMode(QString::fromUtf16(Config::LookupKey::Members)), QString());
    EXPECT_FALSE(cfg.exists()); // reading never creates the file
}

TEST(Config, StoredValues)
{
    test::TestHome home;
    const QString path = home.file(u"config.ini"_s);
    // The expectations below show the shop title read from POSBIAOTI under DATAZOLT, the
    // background colour from YANSE and the text colour from ZTYANSE.
    WriteFile(path,
              "[DATAZOLT]\nPOSBIAOTI=丽人美发\nKAIJITIXING=0\n"
              "[YANSE]\nHONGSE=10\nLVSE=300\nLANGSE=x\n"
              "[ZTYANSE]\nHONGSE=200\n");
    Config cfg(path);
    EXPECT_EQ(cfg.shopTitle(), u"丽人美发"_s);
    EXPECT_FALSE(cfg.startupReminders());
    // Out-of-range and non-numeric colour parts fall back to their defaults.
    EXPECT_EQ(cfg.posBackground(), (Config::Rgb{10, 255, 255}));
    // Only HONGSE is stored for the text colour, so green and blue keep their default 0.
    EXPECT_EQ(cfg.posText(), (Config::Rgb{200, 0, 0}));

    cfg.setDataFile(u"/srv/other.db"_s);
    EXPECT_EQ(cfg.dataFile(), u"/srv/other.db"_s);
    cfg.setLookupMode(QString::fromUtf16(Config::LookupKey::Users), u"按[姓名]"_s);
    // A fresh Config on the same path finds the mode under the lower-case key, so the setter
    // reached the file and the key lookup ignores case.
    EXPECT_EQ(Config(path).lookupMode(u"userinfochaxun"_s), u"按[姓名]"_s);

    // Voice: female wins when both are set, female when neither is, male only alone.
    const struct
    {
        const char *male;
        const char *female;
        Config::Voice voice;
    } voices[] = {{"1", "1", Config::Voice::Female},
                  {"1", "0", Config::Voice::Male},
                  {"0", "1", Config::Voice::Female},
                  {"0", "0", Config::Voice::Female}};
    for (const auto &v : voices) {
        // Both flags are written straight into [SALE] through the underlying Ini; voice() then
        // shows how it combines them.
        cfg.ini().writeString(u"SALE"_s, u"YUNYINNAN"_s, QString::fromLatin1(v.male));
        cfg.ini().writeString(u"SALE"_s, u"YUNYINNV"_s, QString::fromLatin1(v.female));
        EXPECT_EQ(cfg.voice(), v.voice) << v.male << v.female;
    }
    // Whatever setVoice stores, voice() has to read it back as Male, which in the table above only
    // the male-on, female-off pair gives.
    cfg.setVoice(Config::Voice::Male);
    EXPECT_EQ(cfg.voice(), Config::Voice::Male);
}

} // namespace
