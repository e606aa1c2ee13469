#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace mv {

class Db;

// Members and charge items keep a picture in `jpg` with a flag in `jpgbs`: "0" the bytes are
// JPEG, "1" a bitmap; any other flag means there is no picture, whatever `jpg` holds.
enum class PhotoKind { None, Jpeg, Bitmap };

struct StoredPhoto
{
    PhotoKind kind = PhotoKind::None;
    QByteArray data; // empty when kind is None

    bool isEmpty() const
    {
        return kind == PhotoKind::None;
    }
    // The image format name for the reader: "JPG", "BMP", or empty.
    QString formatName() const;
};

// The picture of a row given its two columns as read.
StoredPhoto PhotoFromColumns(const QVariant &jpg, const QVariant &jpgbs);

// Whether the bytes start like a JPEG file (the SOI marker): the flag "0" promises JPEG.
bool LooksLikeJpeg(const QByteArray &data);

// The rows that carry a picture.
enum class PhotoOwner { Member, Item };

// The picture of member `memberid` / item `goodsid`; empty when the row is missing.
StoredPhoto ReadPhoto(Db &db, PhotoOwner owner, qint64 id);
// Stores JPEG bytes with the flag "0" (own transaction). Throws UserError when the bytes are not
// JPEG or the row is gone.
void WritePhoto(Db &db, PhotoOwner owner, qint64 id, const QByteArray &jpeg);
// Removes the picture: null bytes and an empty flag (own transaction).
void ClearPhoto(Db &db, PhotoOwner owner, qint64 id);

} // namespace mv
