/*
 * Collects write statements and runs them in groups. add() appends a part, split() records where a
 * group ends, and run() takes all parts and hands each group to runGroup(). On a data file, or for
 * a single part, every part runs on its own prepared query; otherwise a group becomes one WITH
 * statement whose placeholders PrefixPlaceholders renames so that they stay apart.
 */
#include "core/data/writebatch.h"

#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

QString Placeholder(const QString &name)
{
    return name.startsWith(u':') ? name : u':' + name;
}

} // namespace

QString PrefixPlaceholders(const QString &sql, const QString &prefix)
{
    QString out;
    out.reserve(sql.size() + 64);
    bool quoted = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // In 'it''s' the inner pair of quotes toggles off and back on, so the text stays quoted to
        // its end.
        if (c == u'\'')
            quoted = !quoted; // a doubled quote inside a text toggles twice
        out += c;
        if (quoted || c != u':')
            continue;
        // "::" is the server's cast, not a placeholder.
        const bool afterColon = i > 0 && sql[i - 1] == u':';
        const bool beforeColon = i + 1 < sql.size() && sql[i + 1] == u':';
        // A colon at the end or before a non-name character, as in ": ", is left alone. ":n and
        // a::int" with prefix "w0_" becomes ":w0_n and a::int".
        if (afterColon || beforeColon || i + 1 >= sql.size() || !IsNameChar(sql[i + 1]))
            continue;
        out += prefix;
    }
    return out;
}

WriteBatch::WriteBatch(Db &db)
    : m_db(db)
{}

SqlStatement &WriteBatch::add(const QString &sql)
{
    // The returned reference may be invalidated by the next add(), which can reallocate the
    // vector.
    m_parts.push_back({sql, {}});
    return m_parts.back();
}

void WriteBatch::split()
{
    // A split before any part, or twice at one place, is ignored: add, add, split, split gives the
    // boundaries {2}.
    if (!m_parts.empty() && (m_splits.empty() || m_splits.back() != m_parts.size()))
        m_splits.push_back(m_parts.size());
}

void WriteBatch::run()
{
    std::vector<SqlStatement> parts;
    // Swapping the parts out empties the batch before anything runs, so a group that throws leaves
    // nothing behind for the next run().
    parts.swap(m_parts);
    std::vector<std::size_t> splits;
    splits.swap(m_splits);
    // The closing boundary finishes the last group: 5 parts with boundaries {2} run as parts 0-1,
    // then 2-4.
    splits.push_back(parts.size());
    std::size_t from = 0;
    for (const std::size_t to : splits) {
        std::vector<SqlStatement> group(std::make_move_iterator(parts.begin() + qsizetype(from)),
                                        std::make_move_iterator(parts.begin() + qsizetype(to)));
        runGroup(group);
        from = to;
    }
}

void WriteBatch::runGroup(std::vector<SqlStatement> &parts)
{
    if (parts.empty())
        return;
    if (!m_db.isServer() || parts.size() == 1) {
        for (const SqlStatement &part : parts) {
            // Each part's SQL is kept prepared by Db::prepared and reused by later batches.
            Query &q = m_db.prepared(part.sql);
            for (const auto &[name, value] : part.binds)
                q.bind(name, value);
            q.exec();
        }
        return;
    }
    // The last part is the statement itself, the ones before it its WITH queries.
    QString sql = u"with "_s;
    // Three parts A, B and C give "with w0 as (A), w1 as (B) C", with the placeholders of each
    // prefixed w0_, w1_ and w2_.
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const QString prefix = u'w' + QString::number(k) + u'_';
        const QString part = PrefixPlaceholders(parts[k].sql, prefix);
        if (k + 1 < parts.size())
            sql += (k > 0 ? u", w"_s : u"w"_s) + QString::number(k) + u" as ("_s + part + u')';
        else
            sql += u' ' + part;
    }
    Query &q = m_db.prepared(sql);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const QString prefix = u":w"_s + QString::number(k) + u'_';
        for (const auto &[name, value] : parts[k].binds)
            q.bind(prefix + Placeholder(name).mid(1), value);
    }
    q.exec();
}

} // namespace mv
