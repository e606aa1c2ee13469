/*
 * Reads a category table into a forest of named nodes. LoadCategoryTree makes one pass over the
 * rows, indexing each row under its parent's name. Build then recurses from every base row,
 * carrying the names on the current path so that a cycle in the data stops where it closes.
 */
#include "core/catalogue/categories.h"

#include <QHash>
#include <QSet>

#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// One row as read; children are kept as indexes into the row list, and names are looked up through
// those indexes.
struct Row
{
    QString name;
    QString parent;
    bool base = false;
};

CategoryNode Build(const QString &name,
                   const QHash<QString, QList<int>> &children,
                   const QList<Row> &rows,
                   QSet<QString> &path)
{
    CategoryNode node{name, {}};
    path.insert(name);
    const QList<int> below = children.value(name);
    // Walking the index backwards yields the children in reverse row order.
    for (auto it = below.crbegin(); it != below.crend(); ++it) {
        const QString &child = rows.at(*it).name;
        if (!path.contains(child))
            node.children.append(Build(child, children, rows, path));
    }
    // Removed on return, so only ancestors are excluded: with A base, B under A and A under B, the
    // walk stops at the second A.
    path.remove(name);
    return node;
}

} // namespace

QList<CategoryNode> LoadCategoryTree(Db &db, const QString &table, const QString &nameColumn)
{
    // Both names are spliced into the statement text.
    RequireIdentifier(table);
    RequireIdentifier(nameColumn);
    QList<Row> rows;
    QHash<QString, QList<int>> children;
    Query q(db, u"select "_s + nameColumn + u", parentname, isbase from "_s + table);
    q.exec();
    while (q.next()) {
        Row r{q.text(nameColumn), q.text(u"parentname"_s), q.integer(u"isbase"_s) != 0};
        // Rows without a parent are not indexed; they appear only if isbase makes them roots.
        if (!r.parent.isEmpty())
            children[r.parent] << int(rows.size());
        rows << r;
    }
    QList<CategoryNode> roots;
    for (const Row &r : std::as_const(rows)) {
        if (r.base) {
            QSet<QString> path;
            roots.append(Build(r.name, children, rows, path));
        }
    }
    return roots;
}

} // namespace mv
