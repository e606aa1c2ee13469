/*
 * Turns grid rows into compact bytes and keeps them in bounded memory. A RowBlock encodes each
 * QVariant as a kind byte plus its payload and records where each row ends. A RowStore holds its
 * blocks in order, with m_first giving the first row of each. The in-memory blocks form a cache
 * ordered by a use clock, and the least recently used ones are written once to a lazily created
 * QTemporaryFile. A lookup finds the block by binary search, takes it from the cache or reads it
 * back from the file, then decodes only the values asked for.
 */
#include "core/reports/rowstore.h"

#include <algorithm>
#include <cstring>

#include <QDataStream>
#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryFile>

#include "core/error.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Only makeRoom logs here, once, when spilling fails and rows start staying in memory.
Q_LOGGING_CATEGORY(lcGrid, "morvique.grid")

// The kind byte before each value.
enum class Kind : char {
    Null,     // a null value: the type id follows (qint32)
    Text,     // characters (qint32 count, -1 for a null text) and their UTF-16 units
    Integer,  // qint64
    SmallInt, // int
    Real,     // double
    Streamed, // any other type: qint32 length and the value as QDataStream writes it
};

// Values go in and out as raw bytes in native order; Take copies with memcpy, so a value at any
// byte position in the array can be read whatever its alignment.
template <typename T> void Put(QByteArray &bytes, const T &value)
{
    bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
}

template <typename T> T Take(const char *&at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

// The null test comes before the type switch, so every null value is stored as Kind::Null with its
// type id, whatever its type.
void Encode(QByteArray &bytes, const QVariant &value)
{
    const int type = value.typeId();
    if (value.isNull()) {
        bytes.append(char(Kind::Null));
        Put(bytes, qint32(type));
        return;
    }
    switch (type) {
    case QMetaType::QString: {
        // The text is stored as its count and raw UTF-16 units; "ab" takes 1 + 4 + 4 = 9 bytes. A
        // count of -1 lets Decode give back a null QString rather than an empty one.
        const QString &text = *static_cast<const QString *>(value.constData());
        bytes.append(char(Kind::Text));
        Put(bytes, qint32(text.isNull() ? -1 : text.size()));
        bytes.append(reinterpret_cast<const char *>(text.constData()),
                     text.size() * qsizetype(sizeof(QChar)));
        return;
    }
    case QMetaType::LongLong:
        bytes.append(char(Kind::Integer));
        Put(bytes, value.toLongLong());
        return;
    case QMetaType::Int:
        bytes.append(char(Kind::SmallInt));
        Put(bytes, value.toInt());
        return;
    case QMetaType::Double:
        bytes.append(char(Kind::Real));
        Put(bytes, value.toDouble());
        return;
    default: {
        // A type with no kind of its own is streamed into a separate buffer first, so that its
        // length can be written before its bytes; the inner scope ends the stream before the size
        // is read.
        QByteArray streamed;
        {
            QDataStream out(&streamed, QIODevice::WriteOnly);
            out << value;
        }
        bytes.append(char(Kind::Streamed));
        Put(bytes, qint32(streamed.size()));
        bytes.append(streamed);
        return;
    }
    }
}

// Moves past one value.
void Skip(const char *&at)
{
    // Skip advances over a value without building a QVariant, which is how value() reaches a
    // column without decoding the ones before it.
    switch (Kind(*at++)) {
    case Kind::Null:
        at += sizeof(qint32);
        return;
    case Kind::Text: {
        const qint32 count = Take<qint32>(at);
        // A null text has count -1, and qMax turns it into zero units to skip.
        at += qMax(0, count) * qsizetype(sizeof(QChar));
        return;
    }
    case Kind::Integer:
        at += sizeof(qint64);
        return;
    case Kind::SmallInt:
        at += sizeof(int);
        return;
    case Kind::Real:
        at += sizeof(double);
        return;
    default:
        // Streamed values and any unknown kind byte are skipped by their qint32 length prefix.
        at += Take<qint32>(at);
        return;
    }
}

QVariant Decode(const char *&at)
{
    // Decode reads each kind exactly as Encode wrote it and leaves `at` just past the value.
    switch (Kind(*at++)) {
    case Kind::Null:
        // A null value keeps its type: the stored type id rebuilds an empty QVariant of that meta
        // type.
        return QVariant(QMetaType(Take<qint32>(at)));
    case Kind::Text: {
        const qint32 count = Take<qint32>(at);
        if (count < 0)
            return QVariant(QString());
        QString text(count, Qt::Uninitialized);
        std::memcpy(text.data(), at, count * sizeof(QChar));
        at += count * qsizetype(sizeof(QChar));
        return text;
    }
    case Kind::Integer:
        return Take<qint64>(at);
    case Kind::SmallInt:
        return Take<int>(at);
    case Kind::Real:
        return Take<double>(at);
    default: {
        const qint32 length = Take<qint32>(at);
        // fromRawData reads the payload in place without copying it. `at` then moves by the stored
        // length, however much the stream actually consumed.
        QDataStream in(QByteArray::fromRawData(at, length));
        QVariant value;
        in >> value;
        at += length;
        return value;
    }
    }
}

} // namespace

// --- RowBlock ------------------------------------------------------------------------------

void RowBlock::add(const QVariant &value)
{
    Encode(m_bytes, value);
}

void RowBlock::endRow()
{
    // Row r spans m_bytes from m_ends[r-1] (0 for the first row) to m_ends[r]. Each row can have a
    // different number of values.
    m_ends << qint32(m_bytes.size());
}

QVariant RowBlock::value(int row, int column) const
{
    if (row < 0 || row >= rows() || column < 0)
        return {};
    const char *at = m_bytes.constData() + (row > 0 ? m_ends.at(row - 1) : 0);
    const char *end = m_bytes.constData() + m_ends.at(row);
    // Skipping stops at the row's end, so asking for a column past the row's last value gives an
    // invalid QVariant instead of reading the next row.
    for (int c = 0; c < column && at < end; ++c)
        Skip(at);
    return at < end ? Decode(at) : QVariant();
}

QVariantList RowBlock::row(int row) const
{
    QVariantList values;
    if (row < 0 || row >= rows())
        return values;
    const char *at = m_bytes.constData() + (row > 0 ? m_ends.at(row - 1) : 0);
    const char *end = m_bytes.constData() + m_ends.at(row);
    while (at < end)
        values << Decode(at);
    return values;
}

// --- RowStore ------------------------------------------------------------------------------

RowStore::RowStore(int heldRows)
    : m_heldRows(qMax(kPageRows, heldRows))
{}

RowStore::~RowStore() = default;

void RowStore::clear()
{
    // The file is dropped and m_fileFailed is reset, so after a clear a new file is tried again.
    // m_clock keeps running, because only the order of its values matters.
    m_cache.clear();
    m_first.clear();
    m_offsets.clear();
    m_lengths.clear();
    m_file.reset();
    m_fileEnd = 0;
    m_fileFailed = false;
    m_size = 0;
    m_heldNow = 0;
}

void RowStore::append(RowBlock block)
{
    if (block.isEmpty())
        return;
    const int rows = block.rows();
    // Room is made before the block joins the cache, so the new block can never be the one
    // evicted. If it is larger than m_heldRows, it ends up held alone.
    makeRoom(rows);
    m_first << m_size;
    // An offset of -1 means the block is not in the file yet, so spill must write it before it may
    // leave memory.
    m_offsets << -1;
    m_lengths << 0;
    m_cache.append(Block{int(m_first.size()) - 1, std::move(block), ++m_clock});
    m_size += rows;
    m_heldNow += rows;
}

void RowStore::append(const QVariantList &row)
{
    // The last block takes the row while it is small and not yet in the file.
    const int last = int(m_first.size()) - 1;
    Block *open = nullptr;
    // Only the last block, still unspilled and under kPageRows rows, takes single rows. Once it
    // reaches 256 rows, the next row starts a new block. Joining the open block does not call
    // makeRoom.
    if (last >= 0 && m_offsets.at(last) < 0 && m_size - m_first.at(last) < kPageRows)
        for (Block &b : m_cache)
            if (b.index == last)
                open = &b;
    if (!open) {
        RowBlock block;
        for (const QVariant &v : row)
            block.add(v);
        block.endRow();
        append(std::move(block));
        return;
    }
    for (const QVariant &v : row)
        open->rows.add(v);
    open->rows.endRow();
    open->used = ++m_clock;
    ++m_size;
    ++m_heldNow;
}

QVariantList RowStore::at(int row) const
{
    if (row < 0 || row >= m_size)
        return {};
    int inBlock = 0;
    const Block &b = block(row, inBlock);
    return b.rows.row(inBlock);
}

QVariant RowStore::value(int row, int column) const
{
    if (row < 0 || row >= m_size)
        return {};
    int inBlock = 0;
    const Block &b = block(row, inBlock);
    return b.rows.value(inBlock, column);
}

const RowStore::Block &RowStore::block(int row, int &inBlock) const
{
    // upper_bound finds the first block that starts after `row`. With m_first = [0, 256, 512], row
    // 300 gives 2, so block 1 and inBlock 44.
    const int index =
        int(std::upper_bound(m_first.cbegin(), m_first.cend(), row) - m_first.cbegin()) - 1;
    inBlock = row - m_first.at(index);
    for (Block &b : m_cache)
        if (b.index == index) {
            // A cache hit refreshes the block's clock, which keeps it from being the next victim.
            b.used = ++m_clock;
            return b;
        }
    const int rows =
        (index + 1 < m_first.size() ? m_first.at(index + 1) : m_size) - m_first.at(index);
    // Room is made before the load, while the block being loaded is not yet in the cache.
    makeRoom(rows);
    const qint64 offset = m_offsets.at(index);
    // A block missing from the cache must have been spilled; with no file or a negative offset it
    // cannot be rebuilt.
    if (!m_file || offset < 0 || !m_file->seek(offset))
        throw Error(u"grid rows %1 are not in their temporary file"_s.arg(m_first.at(index)));
    const qint64 length = m_lengths.at(index);
    const qint64 endsLength = qint64(rows) * qint64(sizeof(qint32));
    Block loaded{index, {}, ++m_clock};
    // The file holds the row ends (rows × 4 bytes) followed by the value bytes. Both the length
    // read and the last row end are checked against what spill wrote.
    const QByteArray bytes = m_file->read(length);
    if (bytes.size() != length || length < endsLength)
        throw Error(u"grid rows %1 cannot be read back"_s.arg(m_first.at(index)));
    loaded.rows.m_ends.resize(rows);
    std::memcpy(loaded.rows.m_ends.data(), bytes.constData(), endsLength);
    loaded.rows.m_bytes = bytes.sliced(endsLength);
    if (loaded.rows.m_ends.last() != loaded.rows.m_bytes.size())
        throw Error(u"grid rows %1 cannot be read back"_s.arg(m_first.at(index)));
    m_cache.append(std::move(loaded));
    m_heldNow += rows;
    return m_cache.last();
}

void RowStore::makeRoom(int incoming) const
{
    // The least recently used blocks go until the incoming rows fit (or nothing is left).
    while (!m_fileFailed && !m_cache.isEmpty() && m_heldNow + incoming > m_heldRows) {
        // The victim is the block with the smallest clock, found by a linear scan of the cache.
        qsizetype victim = 0;
        for (qsizetype i = 1; i < m_cache.size(); ++i)
            if (m_cache.at(i).used < m_cache.at(victim).used)
                victim = i;
        try {
            spill(m_cache.at(victim));
        } catch (const Error &e) {
            // A full or unwritable temporary folder: every row read from now on stays in memory
            // rather than being lost.
            qCWarning(lcGrid).noquote() << "grid rows stay in memory:" << e.message();
            // After one failure makeRoom evicts nothing more, so m_heldNow may grow past
            // m_heldRows from then on.
            m_fileFailed = true;
            return;
        }
        // A block leaves memory only after spill succeeds, or when it was already in the file.
        m_heldNow -= m_cache.at(victim).rows.rows();
        m_cache.removeAt(victim);
    }
}

void RowStore::spill(const Block &block) const
{
    // A block already in the file is identical to its copy there, so it is dropped without being
    // written again.
    if (m_offsets.at(block.index) >= 0)
        return; // written before: a block in the file does not change
    if (!m_file) {
        // The file is opened at the first spill only; QTemporaryFile fills in the XXXXXX to make
        // the name unique.
        m_file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(u"morvique-grid-XXXXXX"_s));
        if (!m_file->open()) {
            const QString why = m_file->errorString();
            m_file.reset();
            throw Error(u"cannot create a temporary file for the grid: "_s + why);
        }
        m_fileEnd = 0;
    }
    // The row ends, then the values: two writes at the end of the file, as they are in memory.
    const RowBlock &rows = block.rows;
    const qint64 endsLength = qint64(rows.m_ends.size()) * qint64(sizeof(qint32));
    // Reads in block() move the file position, so the file seeks back to m_fileEnd before
    // appending.
    if ((m_file->pos() != m_fileEnd && !m_file->seek(m_fileEnd))
        || m_file->write(reinterpret_cast<const char *>(rows.m_ends.constData()), endsLength)
               != endsLength
        || m_file->write(rows.m_bytes) != rows.m_bytes.size())
        throw Error(u"cannot write the grid's temporary file: "_s + m_file->errorString());
    // The offset is recorded only after both writes succeed, so a failed spill leaves the block
    // marked as not in the file. For 256 rows and 5000 value bytes the recorded length is 1024 +
    // 5000 = 6024.
    m_offsets[block.index] = m_fileEnd;
    m_lengths[block.index] = endsLength + rows.m_bytes.size();
    m_fileEnd += m_lengths.at(block.index);
}

} // namespace mv
