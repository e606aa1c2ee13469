#pragma once

#include <utility>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace mv {

// A statement with its named parameters, ready for Query.
struct SqlStatement
{
    QString sql;
    QList<std::pair<QString, QVariant>> binds;

    SqlStatement &bind(const QString &name, const QVariant &value)
    {
        binds.append({name, value});
        return *this;
    }
};

// Throws DbError unless `name` is a plain SQL identifier: the guard for the few table and column
// names that the program itself puts into a statement.
void RequireIdentifier(const QString &name);

// The longest search text that reaches SQL; anything typed or scanned beyond it is cut off.
inline constexpr qsizetype kMaxSearchText = 200;
// A typed search text made safe for a query: NUL characters removed (SQLite would end the text
// there) and cut to kMaxSearchText characters.
QString SearchText(const QString &text);

// SearchText() with LIKE's wildcards escaped (escape character '\\'), so that a typed "%" or "_"
// matches itself; use with "like :x escape '\\'".
QString LikeEscaped(const QString &text);

// "abs(sum(<column>)) >= 0.0000005": a group whose amounts sum to zero at the stored precision (six
// decimals) is left out. Sales and returns that cancel leave a residue of binary fractions, so an
// exact comparison with 0 would keep them. Written without round(x, 6), which the server has for
// exact numbers only. `column` comes from the program.
QString SumIsNotZero(const QString &column);

// "<column> in (:k0, :k1, ...)" with each name bound on `st`: a set of names never becomes SQL
// text.
QString CategoryCondition(const QString &column, const QStringList &names, SqlStatement &st);

} // namespace mv
