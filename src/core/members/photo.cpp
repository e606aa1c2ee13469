/*
 * Reads, writes and clears the picture kept with a member row or a charge-item row. Table gives
 * each owner its select, write and clear statements and its "gone" message, so ReadPhoto,
 * WritePhoto and ClearPhoto run the same code for both tables. PhotoFromColumns turns the two
 * columns into a StoredPhoto, and reports no picture unless there are bytes and the flag is "0" or
 * "1". Writing stores JPEG only, and LooksLikeJpeg checks the bytes before any transaction opens.
 */
#include "core/members/photo.h"

#include "core/data/db.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// These are compared against the trimmed jpgbs text, so a padded flag such as " 0" still reads as
// JPEG.
const QString kJpegFlag = u"0"_s;
const QString kBitmapFlag = u"1"_s;

struct OwnerTable
{
    QString select;
    QString write;
    QString clear;
    QString missing;
};

// The function-local statics are built once, on the first call; any owner other than Member gets
// the item table.
const OwnerTable &Table(PhotoOwner owner)
{
    static const OwnerTable member{
        u"select jpg, jpgbs from t_member where memberid=:id"_s,
        u"update t_member set jpg=:jpg, jpgbs=:flag where memberid=:id"_s,
        u"update t_member set jpg=null, jpgbs='' where memberid=:id"_s,
        u"该会员已不存在"_s};
    static const OwnerTable item{
        u"select jpg, jpgbs from t_goods_info where goodsid=:id"_s,
        u"update t_goods_info set jpg=:jpg, jpgbs=:flag where goodsid=:id"_s,
        u"update t_goods_info set jpg=null, jpgbs='' where goodsid=:id"_s,
        u"该收费项目已不存在"_s};
    return owner == PhotoOwner::Member ? member : item;
}

} // namespace

QString StoredPhoto::formatName() const
{
    switch (kind) {
    case PhotoKind::Jpeg:
        return u"JPG"_s;
    case PhotoKind::Bitmap:
        return u"BMP"_s;
    case PhotoKind::None:
        break;
    }
    return {};
}

StoredPhoto PhotoFromColumns(const QVariant &jpg, const QVariant &jpgbs)
{
    const QString flag = jpgbs.toString().trimmed();
    const QByteArray data = jpg.toByteArray();
    StoredPhoto photo;
    // Empty bytes mean no picture whatever the flag says, and a flag other than "0" or "1" also
    // gives kind None with no data.
    if (data.isEmpty())
        return photo;
    if (flag == kJpegFlag)
        photo.kind = PhotoKind::Jpeg;
    else if (flag == kBitmapFlag)
        photo.kind = PhotoKind::Bitmap;
    else
        return photo;
    photo.data = data;
    return photo;
}

bool LooksLikeJpeg(const QByteArray &data)
{
    // Needs more than three bytes, so a bare three-byte FF D8 FF is refused.
    return data.size() > 3 && static_cast<unsigned char>(data.at(0)) == 0xFF
           && static_cast<unsigned char>(data.at(1)) == 0xD8
           && static_cast<unsigned char>(data.at(2)) == 0xFF;
}

StoredPhoto ReadPhoto(Db &db, PhotoOwner owner, qint64 id)
{
    Query q(db, Table(owner).select);
    q.bind(u"id"_s, id);
    // A missing row gives an empty photo rather than an error.
    if (!q.first())
        return {};
    return PhotoFromColumns(q.value(u"jpg"_s), q.value(u"jpgbs"_s));
}

void WritePhoto(Db &db, PhotoOwner owner, qint64 id, const QByteArray &jpeg)
{
    if (!LooksLikeJpeg(jpeg))
        throw UserError(u"图片不是JPEG格式，不能保存"_s);
    Transaction tx(db);
    Query q(db, Table(owner).write);
    q.bind(u"jpg"_s, jpeg).bind(u"flag"_s, kJpegFlag).bind(u"id"_s, id).exec();
    // Zero rows affected means no row has that id; the throw comes before commit, so the
    // transaction is left uncommitted.
    if (q.rowsAffected() == 0)
        throw UserError(Table(owner).missing);
    tx.commit();
}

void ClearPhoto(Db &db, PhotoOwner owner, qint64 id)
{
    Transaction tx(db);
    // The affected row count is not checked here, so clearing a row that no longer exists raises
    // no UserError.
    Query(db, Table(owner).clear).bind(u"id"_s, id).exec();
    tx.commit();
}

} // namespace mv
