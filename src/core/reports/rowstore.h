#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QVariant>

class QTemporaryFile;

namespace mv {

// Rows in one compact block of bytes: each value a one-byte kind and its payload, in the
// machine's own byte order (the block never leaves the process). A reader builds a block row by
// row in whatever thread it reads and hands it over whole; the store keeps it as it is, in memory
// and in its temporary file, and turns back into QVariant only the values asked for.
class RowBlock
{
public:
    // The next value of the row being built.
    void add(const QVariant &value);
    // Ends the row being built.
    void endRow();

    int rows() const
    {
        return int(m_ends.size());
    }
    bool isEmpty() const
    {
        return m_ends.isEmpty();
    }
    qsizetype byteSize() const
    {
        return m_bytes.size();
    }
    // Value `column` of row `row`; invalid outside the block.
    QVariant value(int row, int column) const;
    QVariantList row(int row) const;
    // Room for about `bytes` more bytes.
    void reserve(qsizetype bytes)
    {
        m_bytes.reserve(m_bytes.size() + bytes);
    }

private:
    friend class RowStore;
    QByteArray m_bytes;
    QList<qint32> m_ends; // per row: where its values end in m_bytes
};

// The rows a grid has read, in bounded memory: rows come in blocks; the most recently used
// blocks stay in memory up to a number of rows, and the others are written whole, once, to a
// private temporary file and read back when asked for again. A grid scrolled to the end of a
// million lines thus holds a few thousand of them, whatever its length. When the file cannot be
// written (a full temporary folder), the rows stay in memory instead: appending never fails.
class RowStore
{
public:
    // Rows a single appended row joins until its block holds this many.
    static constexpr int kPageRows = 256;

    // `heldRows`: how many rows stay in memory (at least kPageRows); a block larger than that
    // is held alone.
    explicit RowStore(int heldRows = 8192);
    ~RowStore();
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    // Appends the rows of `block` after those there are.
    void append(RowBlock block);
    // Appends one row (small results, tests).
    void append(const QVariantList &row);
    int size() const
    {
        return m_size;
    }
    // Row `row` (0 <= row < size()), and one value of it. Throw Error when the temporary file
    // cannot be read.
    QVariantList at(int row) const;
    QVariant value(int row, int column) const;
    void clear();
    // Rows in memory now (for tests and benchmarks).
    int rowsInMemory() const
    {
        return m_heldNow;
    }

private:
    struct Block
    {
        int index = -1; // in m_first
        RowBlock rows;
        quint64 used = 0;
    };
    const Block &block(int row, int &inBlock) const;
    void makeRoom(int incoming) const;
    void spill(const Block &block) const;

    int m_heldRows;
    int m_size = 0;
    mutable int m_heldNow = 0;
    mutable QList<Block> m_cache;    // the blocks in memory, the last one among them while open
    QList<int> m_first;              // per block: its first row
    mutable QList<qint64> m_offsets; // per block: where it starts in the file (-1: not yet)
    mutable QList<qint64> m_lengths;
    mutable std::unique_ptr<QTemporaryFile> m_file;
    mutable qint64 m_fileEnd = 0;
    mutable bool m_fileFailed = false; // the file could not be written: nothing more goes there
    mutable quint64 m_clock = 0;
};

} // namespace mv
