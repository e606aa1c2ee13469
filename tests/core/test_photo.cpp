/*
 * Tests how member and item photos are kept in a jpg data column and a jpgbs flag column.
 * PhotoFromColumns takes the kind from the flag alone, '0' for JPEG and '1' for bitmap, and gives
 * no photo for any other flag or for empty data. The store tests write, read and clear photos
 * through WritePhoto, ReadPhoto and ClearPhoto on each engine, and check the raw columns after
 * each step.
 */
#include <gtest/gtest.h>

#include "core/data/db.h"
#include "core/members/photo.h"
#include "core/usererror.h"
#include "engines.h"
#include "memberrows.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// Enough of a JPEG for the store: the start-of-image marker and some bytes.
const QByteArray kJpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffd9");
// Starts with BM and is padded to 42 bytes, so it reads as a bitmap under flag '1' while
// WritePhoto refuses it.
const QByteArray kBitmap = QByteArray("BM") + QByteArray(40, '\x01');

TEST(PhotoFlag, ReadsByFlagOnly)
{
    // A null string value, to show that a null flag behaves like an empty one.
    const QVariant nullFlag(QMetaType(QMetaType::QString));
    const struct
    {
        QVariant jpg;
        QVariant flag;
        PhotoKind kind;
    } cases[] = {
        {kJpeg, u"0"_s, PhotoKind::Jpeg},
        {kBitmap, u"1"_s, PhotoKind::Bitmap},
        {kJpeg, u""_s, PhotoKind::None}, // data without a flag shows nothing
        {kJpeg, nullFlag, PhotoKind::None},
        {kJpeg, u"2"_s, PhotoKind::None},
        {QByteArray(), u"0"_s, PhotoKind::None},
    };
    for (const auto &c : cases) {
        const StoredPhoto p = PhotoFromColumns(c.jpg, c.flag);
        EXPECT_EQ(p.kind, c.kind) << c.flag.toString().toStdString();
        // Data is kept only when a kind is recognised.
        EXPECT_EQ(p.data.isEmpty(), c.kind == PhotoKind::None);
    }
    EXPECT_EQ(PhotoFromColumns(kBitmap, u"1"_s).formatName(), u"BMP"_s);
    EXPECT_EQ(PhotoFromColumns(kJpeg, u"0"_s).formatName(), u"JPG"_s);
}

struct PhotoStore : test::EngineTest
{
    void SetUp() override
    {
        test::EngineTest::SetUp();
        if (IsSkipped())
            return;
        // Member 5 and item 9 exist so that photos can be written to them; id 404 in the refusal
        // test does not.
        test::InsertMember(db, {.memberid = 5, .card = u"A1"_s, .member = u"x"_s});
        db.exec(u"insert into t_goods_info (goodsid, goods) values (9, 'item')"_s);
    }

    std::pair<QVariant, QVariant> columns(const QString &sql)
    {
        Query q(db, sql);
        EXPECT_TRUE(q.first());
        return {q.value(u"jpg"_s), q.value(u"jpgbs"_s)};
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, PhotoStore, test::AllEngines(), test::EngineName);

TEST_P(PhotoStore, WriteReadAndClearForMembersAndItems)
{
    const struct
    {
        PhotoOwner owner;
        qint64 id;
        QString select;
    } owners[] = {
        {PhotoOwner::Member, 5, u"select jpg, jpgbs from t_member where memberid=5"_s},
        {PhotoOwner::Item, 9, u"select jpg, jpgbs from t_goods_info where goodsid=9"_s},
    };
    for (const auto &o : owners) {
        EXPECT_TRUE(ReadPhoto(db, o.owner, o.id).isEmpty());
        WritePhoto(db, o.owner, o.id, kJpeg);
        auto [jpg, flag] = columns(o.select);
        EXPECT_EQ(jpg.toByteArray(), kJpeg);
        EXPECT_EQ(flag.toString(), u"0"_s);
        const StoredPhoto read = ReadPhoto(db, o.owner, o.id);
        EXPECT_EQ(read.kind, PhotoKind::Jpeg);
        EXPECT_EQ(read.data, kJpeg);

        // Clearing sets the data to null and the flag to an empty text.
        ClearPhoto(db, o.owner, o.id);
        std::tie(jpg, flag) = columns(o.select);
        EXPECT_TRUE(jpg.isNull());
        EXPECT_TRUE(flag.toString().isEmpty());
        EXPECT_FALSE(flag.isNull()); // an empty text, not null
        EXPECT_TRUE(ReadPhoto(db, o.owner, o.id).isEmpty());
    }
}

TEST_P(PhotoStore, StoredBitmapIsReadAsBitmap)
{
    // Written straight into the columns because WritePhoto accepts only JPEG, while a stored
    // bitmap must still read back as a bitmap.
    Query(db, u"update t_member set jpg=:j, jpgbs='1' where memberid=5"_s)
        .bind(u"j"_s, kBitmap)
        .exec();
    const StoredPhoto p = ReadPhoto(db, PhotoOwner::Member, 5);
    EXPECT_EQ(p.kind, PhotoKind::Bitmap);
    EXPECT_EQ(p.data, kBitmap);
}

TEST_P(PhotoStore, RefusesWhatIsNotJpegAndMissingRows)
{
    EXPECT_THROW(WritePhoto(db, PhotoOwner::Member, 5, kBitmap), UserError);
    EXPECT_THROW(WritePhoto(db, PhotoOwner::Member, 5, QByteArray("not a picture")), UserError);
    // The refused writes left no photo behind.
    EXPECT_TRUE(ReadPhoto(db, PhotoOwner::Member, 5).isEmpty());
    try {
        WritePhoto(db, PhotoOwner::Item, 404, kJpeg);
        ADD_FAILURE() << "a missing item was written";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"该收费项目已不存在"_s);
    }
}

} // namespace
