#include "core/reports/rowstore.h"

#include <QDataStream>
#include <QDir>
#include <QTemporaryFile>

#include "core/error.h"

using namespace Qt::StringLiterals;

namespace mv {

RowStore::RowStore(int cachedPages)
    : m_cachedPages(qMax(2, cachedPages))
{}

RowStore::~RowStore() = default;

void RowStore::clear()
{
    m_cache.clear();
    m_offsets.clear();
    m_lengths.clear();
    m_file.reset();
    m_size = 0;
}

void RowStore::append(QVariantList row)
{
    const int number = m_size / kPageRows;
    if (m_size % kPageRows == 0) {
        // A new page; the one before it is full and will not change any more.
        m_offsets << -1;
        m_lengths << 0;
        while (m_cache.size() >= m_cachedPages)
            evictOne();
        m_cache.append(Page{number, {}, ++m_clock});
        m_cache.last().rows.reserve(kPageRows);
    }
    Page &last = page(number);
    last.rows.append(std::move(row));
    ++m_size;
}

QVariantList RowStore::at(int row) const
{
    if (row < 0 || row >= m_size)
        return {};
    return page(row / kPageRows).rows.at(row % kPageRows);
}

RowStore::Page &RowStore::page(int number) const
{
    for (Page &p : m_cache)
        if (p.number == number) {
            p.used = ++m_clock;
            return p;
        }
    while (m_cache.size() >= m_cachedPages)
        evictOne();
    Page loaded{number, {}, ++m_clock};
    const qint64 offset = m_offsets.at(number);
    if (!m_file || offset < 0 || !m_file->seek(offset))
        throw Error(u"grid page %1 is not in its temporary file"_s.arg(number));
    const QByteArray bytes = m_file->read(m_lengths.at(number));
    QDataStream in(bytes);
    in >> loaded.rows;
    if (in.status() != QDataStream::Ok || bytes.size() != m_lengths.at(number))
        throw Error(u"grid page %1 cannot be read back"_s.arg(number));
    m_cache.append(std::move(loaded));
    return m_cache.last();
}

void RowStore::evictOne() const
{
    // The least recently used page goes, never the last one (rows are still appended to it).
    const int lastPage = (m_size - 1) / kPageRows;
    qsizetype victim = -1;
    for (qsizetype i = 0; i < m_cache.size(); ++i)
        if (m_cache.at(i).number != lastPage
            && (victim < 0 || m_cache.at(i).used < m_cache.at(victim).used))
            victim = i;
    if (victim < 0)
        return;
    spill(m_cache.at(victim));
    m_cache.removeAt(victim);
}

void RowStore::spill(const Page &page) const
{
    if (m_offsets.at(page.number) >= 0)
        return; // written before: pages do not change once full
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(u"morvique-grid-XXXXXX"_s));
        if (!m_file->open())
            throw Error(u"cannot create a temporary file for the grid: "_s + m_file->errorString());
    }
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << page.rows;
    }
    const qint64 offset = m_file->size();
    if (!m_file->seek(offset) || m_file->write(bytes) != bytes.size())
        throw Error(u"cannot write the grid's temporary file: "_s + m_file->errorString());
    m_offsets[page.number] = offset;
    m_lengths[page.number] = bytes.size();
}

} // namespace mv
