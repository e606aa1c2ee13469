#pragma once

#include <memory>

#include <QList>
#include <QVariant>

class QTemporaryFile;

namespace mv {

// The rows a grid has read, in bounded memory: rows are kept in pages of a fixed size; the most
// recently used pages stay in memory and the others are written once to a private temporary file
// and read back when asked for again. A grid scrolled to the end of a million lines thus holds a
// few thousand of them, whatever its length.
class RowStore
{
public:
    static constexpr int kPageRows = 256;

    // `cachedPages`: how many pages stay in memory (at least two).
    explicit RowStore(int cachedPages = 32);
    ~RowStore();
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    void append(QVariantList row);
    int size() const
    {
        return m_size;
    }
    // Row `row` (0 <= row < size()). Throws Error when the temporary file cannot be read.
    QVariantList at(int row) const;
    void clear();
    // Pages in memory now (for tests and benchmarks).
    int pagesInMemory() const
    {
        return int(m_cache.size());
    }

private:
    struct Page
    {
        int number = -1;
        QList<QVariantList> rows;
        quint64 used = 0;
    };
    Page &page(int number) const;
    void evictOne() const;
    void spill(const Page &page) const;

    int m_cachedPages;
    int m_size = 0;
    mutable QList<Page> m_cache;     // at most m_cachedPages, the last page among them
    mutable QList<qint64> m_offsets; // per full page: where it starts in the file (-1: not yet)
    mutable QList<qint64> m_lengths;
    mutable std::unique_ptr<QTemporaryFile> m_file;
    mutable quint64 m_clock = 0;
};

} // namespace mv
