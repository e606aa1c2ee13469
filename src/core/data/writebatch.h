#pragma once

#include <vector>

#include <QString>

#include "core/data/sqltext.h"

namespace mv {

class Db;

// Statements that write and read nothing back, run together at the end of a posting: on a data
// file one after another, each kept prepared on the connection; on the server as one statement
// whose parts are data-modifying WITH queries, one exchange for all of them.
//
// On the server every part sees the data as it was before the batch, and no two parts may change
// the same row: put each table's rows in one part, and read nothing a part before writes. Each
// part's placeholders are its own (they are renamed apart on the server); quoted texts in a part
// are left as they are.
class WriteBatch
{
public:
    explicit WriteBatch(Db &db);
    WriteBatch(const WriteBatch &) = delete;
    WriteBatch &operator=(const WriteBatch &) = delete;

    Db &db() const
    {
        return m_db;
    }
    // Adds a statement; bind its parameters on the one returned (valid until the next add()).
    SqlStatement &add(const QString &sql);
    // Ends a group: the parts added after it go to the server in an exchange of their own, after
    // the parts before. For a table written in slices whose rows must be numbered in order (the
    // server runs the parts of one statement in no set order).
    void split();
    // Runs what was added, in order, and empties the batch. Throws DbError.
    void run();

private:
    void runGroup(std::vector<SqlStatement> &parts);
    Db &m_db;
    std::vector<SqlStatement> m_parts;
    std::vector<std::size_t> m_splits; // where each later group starts in m_parts
};

// `sql` with each placeholder ":name" outside quoted texts renamed ":<prefix>name".
QString PrefixPlaceholders(const QString &sql, const QString &prefix);

} // namespace mv
