/*
 * Checks that a zip package on disk is whole without loading it. The end record is found in the
 * file's tail, the central directory is read from it, and each entry's local header gives where
 * its packed bytes start. Each part is read in 256 KiB slices and inflated when it is deflated,
 * and its byte count and CRC-32 are compared with the directory entry. Parts whose names end in
 * .xml or .rels are also fed through XmlShape, which tracks tag balance across slice boundaries.
 * Any short read, unknown method, mismatch or broken markup fails the whole check.
 */
#include "core/reports/packagecheck.h"

#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include <QByteArray>
#include <QFile>

namespace mv {

namespace {

// Both the read buffer and the inflate output buffer have this size, and it is also the most that
// one read asks for.
constexpr qint64 kSlice = 256 * 1024;
// No markup of a sound part comes near this; a cut part may leave an opened quote or comment
// running to the end, which then fails without being carried along whole.
constexpr std::size_t kMaxMarkup = 1024 * 1024;

bool IsSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool AllSpace(const char *p, const char *end)
{
    for (; p < end; ++p)
        if (!IsSpace(*p))
            return false;
    return true;
}

// Follows the markup of an XML document fed in slices: every tag delimited (quoted attribute
// values without '<'), elements closed in the order opened, one root, nothing but white space
// outside it. Character data and entities are not looked into: what a cut leaves behind is
// unbalanced or broken markup, which this finds at the cost of one pass over the bytes.
class XmlShape
{
public:
    // Slices must be fed in document order. Once a fault is found, every later feed returns false
    // and complete() stays false.
    bool feed(const char *data, std::size_t size)
    {
        if (m_failed)
            return false;
        const char *p = data;
        const char *end = data + size;
        // A tag cut at the end of the previous slice is finished first; only then can scan treat
        // the rest as fresh text and markup.
        if (!m_pending.empty() && !finishPending(p, end))
            return false;
        scan(p, end);
        return !m_failed;
    }
    // A root must have been seen and every opened element closed, so an empty document or one that
    // ends inside a tag is not complete.
    bool complete() const
    {
        return !m_failed && m_pending.empty() && m_rootSeen && m_open.empty();
    }

private:
    enum class Step { Done, NeedMore, Bad };

    // A piece of markup carried over from the last slice, completed one '>' at a time.
    bool finishPending(const char *&p, const char *end)
    {
        // Each time another '>' is appended, the whole carried text is parsed again, because a '>'
        // inside a quoted value or a comment does not end the piece. When the slice runs out
        // before Done, the text stays pending for the next feed.
        while (p < end) {
            const auto *gt = static_cast<const char *>(std::memchr(p, '>', std::size_t(end - p)));
            const char *upTo = gt ? gt + 1 : end;
            m_pending.append(p, std::size_t(upTo - p));
            p = upTo;
            if (!gt)
                break;
            const char *after = nullptr;
            const Step step = markup(m_pending.data(), m_pending.data() + m_pending.size(), after);
            if (step == Step::Bad)
                return fail();
            if (step == Step::Done) {
                m_pending.clear();
                return true;
            }
        }
        // A piece that is still open after this many bytes is taken as broken, which bounds the
        // memory that m_pending can hold.
        if (m_pending.size() > kMaxMarkup)
            return fail();
        return true;
    }

    void scan(const char *p, const char *end)
    {
        while (p < end) {
            const auto *lt = static_cast<const char *>(std::memchr(p, '<', std::size_t(end - p)));
            const char *textEnd = lt ? lt : end;
            // Text is checked only at top level; character data inside the root is not looked
            // into.
            if (m_open.empty() && !outsideText(p, textEnd)) {
                fail();
                return;
            }
            if (!lt)
                return;
            const char *after = nullptr;
            switch (markup(lt, end, after)) {
            case Step::Bad:
                fail();
                return;
            // The markup runs past this slice. It is copied whole into m_pending, and
            // finishPending completes it on the next feed.
            case Step::NeedMore:
                if (std::size_t(end - lt) > kMaxMarkup) {
                    fail();
                    return;
                }
                m_pending.assign(lt, std::size_t(end - lt));
                return;
            case Step::Done:
                p = after;
                break;
            }
        }
    }

    // White space only before and after the root (a byte-order mark may open the document).
    bool outsideText(const char *p, const char *end)
    {
        // The mark is skipped only before anything else has been seen; later the same bytes count
        // as non-space text.
        if (!m_started && end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
            p += 3;
        if (p < end)
            m_started = true;
        return AllSpace(p, end);
    }

    // Looks for the n-byte `what` by jumping between occurrences of its first byte with memchr. It
    // returns null when fewer than n bytes remain, so a terminator split across slices comes back
    // to the caller as NeedMore.
    static const char *find(const char *p, const char *end, const char *what, std::size_t n)
    {
        for (; end - p >= std::ptrdiff_t(n); ++p) {
            p = static_cast<const char *>(std::memchr(p, what[0], std::size_t(end - p)));
            if (!p || end - p < std::ptrdiff_t(n))
                return nullptr;
            if (std::memcmp(p, what, n) == 0)
                return p;
        }
        return nullptr;
    }

    // One piece of markup starting at `lt` ('<'); `after` is set past its '>' when Done.
    Step markup(const char *lt, const char *end, const char *&after)
    {
        // Any markup marks the document as started, so a byte-order mark after it is no longer
        // skipped.
        m_started = true;
        const char *p = lt + 1;
        if (p >= end)
            return Step::NeedMore;
        // A processing instruction ends at "?>", a comment at "-->", CDATA at "]]>" and any other
        // declaration at the first '>'. Their contents are skipped unchecked.
        if (*p == '?' || *p == '!') {
            const char *close = nullptr;
            std::size_t closeLength = 1;
            if (*p == '?') {
                close = "?>";
                closeLength = 2;
            } else if (end - p < 3) {
                return Step::NeedMore;
            } else if (p[1] == '-' && p[2] == '-') {
                close = "-->";
                closeLength = 3;
            } else if (p[1] == '[') {
                if (end - p < 8)
                    return Step::NeedMore;
                // CDATA is accepted only inside an open element.
                if (std::memcmp(p, "![CDATA[", 8) != 0 || m_open.empty())
                    return Step::Bad;
                close = "]]>";
                closeLength = 3;
            } else {
                if (m_rootSeen)
                    return Step::Bad; // a declaration belongs before the root
                close = ">";
            }
            const char *at = find(p + 1, end, close, closeLength);
            if (!at)
                return Step::NeedMore;
            after = at + closeLength;
            return Step::Done;
        }
        if (*p == '/') {
            const char *name = p + 1;
            const char *q = name;
            while (q < end && *q != '>' && !IsSpace(*q) && *q != '<')
                ++q;
            const char *nameEnd = q;
            while (q < end && IsSpace(*q))
                ++q;
            if (q >= end)
                return Step::NeedMore;
            if (*q != '>' || m_open.empty())
                return Step::Bad;
            // The name must equal the innermost open name byte for byte; that name runs from `top`
            // to the end of m_names. Example: with row open inside table, m_names is "tablerow"
            // and m_open is {0, 5}; "</row>" compares 3 bytes at 5, and then m_names shrinks back
            // to "table".
            const std::size_t top = m_open.back();
            const std::size_t length = m_names.size() - top;
            if (std::size_t(nameEnd - name) != length
                || std::memcmp(name, m_names.data() + top, length) != 0)
                return Step::Bad;
            m_names.resize(top);
            m_open.pop_back();
            after = q + 1;
            return Step::Done;
        }
        // A start tag: its name, then attributes with quoted values, up to '>' or '/>'.
        const char *name = p;
        const char *q = name;
        // A name stops at white space, '>' or '/'. An empty name, or a quote, '=' or '<' right
        // after the name, makes the tag Bad.
        while (q < end && !IsSpace(*q) && *q != '>' && *q != '/' && *q != '<' && *q != '"'
               && *q != '\'' && *q != '=')
            ++q;
        if (q >= end)
            return Step::NeedMore;
        if (q == name || *q == '<' || *q == '"' || *q == '\'' || *q == '=')
            return Step::Bad;
        const char *nameEnd = q;
        bool empty = false;
        for (;;) {
            if (q >= end)
                return Step::NeedMore;
            const char c = *q;
            if (c == '>')
                break;
            if (c == '/') {
                if (q + 1 >= end)
                    return Step::NeedMore;
                if (q[1] != '>')
                    return Step::Bad;
                empty = true;
                ++q;
                break;
            }
            // A quoted value is skipped whole. A '<' inside it is Bad even before the closing
            // quote arrives, so a quote left open cannot swallow the markup that follows it.
            if (c == '"' || c == '\'') {
                const auto *close =
                    static_cast<const char *>(std::memchr(q + 1, c, std::size_t(end - q - 1)));
                const char *valueEnd = close ? close : end;
                if (std::memchr(q + 1, '<', std::size_t(valueEnd - q - 1)))
                    return Step::Bad;
                if (!close)
                    return Step::NeedMore;
                q = close + 1;
                continue;
            }
            if (c == '<')
                return Step::Bad;
            ++q;
        }
        // The first start tag at top level becomes the root, and any later start tag at top level
        // is a second root.
        if (m_open.empty()) {
            if (m_rootSeen)
                return Step::Bad; // a second root
            m_rootSeen = true;
        }
        // An empty-element tag opens nothing, so nothing is pushed for it.
        if (!empty) {
            m_open.push_back(m_names.size());
            m_names.append(name, std::size_t(nameEnd - name));
        }
        after = q + 1;
        return Step::Done;
    }

    bool fail()
    {
        m_failed = true;
        return false;
    }

    std::string m_pending;
    std::string m_names;             // the open elements' names one after another
    std::vector<std::size_t> m_open; // where each open element's name starts in m_names
    bool m_rootSeen = false;
    bool m_started = false;
    bool m_failed = false;
};

// Reads `bytes` bytes as a little-endian unsigned number, the way zip stores its fields; for
// example, the bytes 01 02 give 0x0201.
quint32 Le(const char *b, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[i]);
    return v;
}

// Reads `size` bytes at `at`; false when the file is shorter.
bool ReadAt(QFile &file, qint64 at, qint64 size, QByteArray &out)
{
    // `out` takes the requested size in every case; after a short read its contents are not all
    // from the file.
    out.resize(size);
    return file.seek(at) && file.read(out.data(), size) == size;
}

// One part as its directory entry and local header describe it. `packed` and `size` are the
// compressed and uncompressed byte counts, and `start` is the file offset of the packed bytes.
struct Entry
{
    qint64 start = 0; // of the packed data
    quint32 method = 0;
    quint32 packed = 0;
    quint32 size = 0;
    quint32 crc = 0;
    bool isXml = false;
};

// One part unpacked in slices: its size and checksum must match, an XML part must be complete.
bool PartComplete(QFile &zip, const Entry &e, QByteArray &in, QByteArray &out)
{
    XmlShape xml;
    uLong crc = crc32(0, nullptr, 0);
    qint64 produced = 0;
    // Each unpacked run updates the running CRC-32 and byte count and, for an XML part, goes
    // through XmlShape; a false result from the XML check stops reading early.
    auto take = [&](const char *data, qint64 n) {
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), uInt(n));
        produced += n;
        return !e.isXml || xml.feed(data, std::size_t(n));
    };
    auto whole = [&] {
        return produced == qint64(e.size) && crc == e.crc && (!e.isXml || xml.complete());
    };
    if (!zip.seek(e.start))
        return false;
    // `left` counts the packed bytes still to read, so reading never runs into the next part.
    qint64 left = e.packed;
    // Method 0 means stored: the packed bytes are the part itself.
    if (e.method == 0) {
        while (left > 0) {
            const qint64 n = zip.read(in.data(), qMin(left, kSlice));
            if (n <= 0 || !take(in.constData(), n))
                return false;
            left -= n;
        }
        return whole();
    }
    if (e.method != Z_DEFLATED)
        return false;
    z_stream z{};
    // Negative window bits make zlib inflate raw deflate data with no zlib header, which is the
    // form zip stores.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    int result = Z_OK;
    bool ok = true;
    // A new slice is read only when the previous one is used up, so one input slice may take
    // several inflate calls to empty into the output buffer. An inflate error, or packed data that
    // runs out before Z_STREAM_END, leaves the loop and the part fails.
    while (ok && result != Z_STREAM_END) {
        if (z.avail_in == 0) {
            if (left == 0)
                break;
            const qint64 n = zip.read(in.data(), qMin(left, kSlice));
            if (n <= 0)
                break;
            left -= n;
            z.next_in = reinterpret_cast<Bytef *>(in.data());
            z.avail_in = uInt(n);
        }
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        result = inflate(&z, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        ok = take(out.constData(), out.size() - qint64(z.avail_out));
    }
    // Runs on every path after a successful inflateInit2 and releases zlib's state.
    inflateEnd(&z);
    return ok && result == Z_STREAM_END && whole();
}

} // namespace

bool PackageComplete(const QString &path)
{
    QFile zip(path);
    if (!zip.open(QIODevice::ReadOnly))
        return false;
    const qint64 length = zip.size();
    // The end record sits in the last 22 bytes plus a comment of up to 64 KiB.
    const qint64 tailStart = qMax<qint64>(0, length - (22 + 65535));
    QByteArray tail;
    if (!ReadAt(zip, tailStart, length - tailStart, tail))
        return false;
    // The last end-of-central-directory signature in the tail is used, and all 22 of its bytes
    // must be present.
    const qsizetype eocd = tail.lastIndexOf(QByteArrayView("PK\x05\x06"));
    if (eocd < 0 || eocd + 22 > tail.size())
        return false;
    // Fields of the end record: at offset 10 the total entry count, at 12 the directory's size,
    // and at 16 its offset from the start of the file.
    const quint32 entries = Le(tail.constData() + eocd + 10, 2);
    const quint32 directorySize = Le(tail.constData() + eocd + 12, 4);
    const qint64 directoryStart = Le(tail.constData() + eocd + 16, 4);
    // A package with no entries, or a directory that reaches past the end of the file, fails.
    if (entries == 0 || directoryStart + directorySize > length)
        return false;
    QByteArray dir;
    if (!ReadAt(zip, directoryStart, directorySize, dir))
        return false;
    QByteArray in(kSlice, Qt::Uninitialized);
    QByteArray out(kSlice, Qt::Uninitialized);
    qsizetype at = 0;
    for (quint32 i = 0; i < entries; ++i) {
        // Each central directory record has 46 fixed bytes followed by its name, extra field and
        // comment. The record's signature is checked before any of its fields are read.
        if (at + 46 > dir.size() || Le(dir.constData() + at, 4) != 0x02014b50)
            return false;
        const char *d = dir.constData() + at;
        Entry e;
        e.method = Le(d + 10, 2);
        e.crc = Le(d + 16, 4);
        e.packed = Le(d + 20, 4);
        e.size = Le(d + 24, 4);
        const quint32 nameLength = Le(d + 28, 2);
        const qint64 local = Le(d + 42, 4);
        if (at + 46 + qsizetype(nameLength) > dir.size())
            return false;
        const QByteArray name = dir.mid(at + 46, nameLength);
        // Moves to the next record by skipping the name and the lengths of the extra field (offset
        // 30) and the comment (offset 32).
        at += 46 + nameLength + Le(d + 30, 2) + Le(d + 32, 2);

        QByteArray header;
        // The local header's name and extra lengths (offsets 26 and 28) can differ from the
        // directory's, so the data start is taken from the local header's own 30 bytes plus those
        // lengths.
        if (!ReadAt(zip, local, 30, header) || Le(header.constData(), 4) != 0x04034b50)
            return false;
        e.start = local + 30 + Le(header.constData() + 26, 2) + Le(header.constData() + 28, 2);
        if (e.start + qint64(e.packed) > length)
            return false;
        // The endings are matched with their letter case as written.
        e.isXml = name.endsWith(".xml") || name.endsWith(".rels");
        if (!PartComplete(zip, e, in, out))
            return false;
    }
    return true;
}

} // namespace mv
