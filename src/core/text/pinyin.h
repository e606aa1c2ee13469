#pragma once

#include <cstdint>
#include <span>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace mv {

// Search codes ("pym") are the first letters of the Mandarin readings of a name's Chinese
// characters, other characters kept: 张三 ABC gives "zsABC". They are computed on GBK bytes.

struct PinyinEntry
{
    std::uint16_t code; // lead byte * 256 + trail byte
    char letter;        // lowercase initial
};

// The initial of one GB2312 character given as its two bytes (one byte reads as a second byte of
// 0): a one-letter string, or empty for symbols, radicals, unassigned codes and GBK extensions.
QString PinyinInitial(QByteArrayView bytes);

// The search code of a GBK byte string: blanks removed, bytes up to 0xA0 kept, a pair of bytes
// from 0xA1 replaced by its initial. A lead byte followed by a low byte is dropped, the low byte
// kept; a lead byte at the end is dropped.
QByteArray PinyinInitialsBytes(QByteArrayView gbk);

// The search code of a text, through its GBK encoding.
QString PinyinInitials(const QString &text);

// The level-2 characters (rows 0xD8 to 0xF7), which are ordered by radical rather than by
// reading; ascending by code.
std::span<const PinyinEntry> PinyinLevel2Table();

} // namespace mv
