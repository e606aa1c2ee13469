#pragma once

#include <QList>
#include <QString>

namespace mv {

class Db;

// One node of a category tree (goods, customer, store and department trees share the shape:
// a name column, `parentname` and `isbase`).
struct CategoryNode
{
    QString name;
    QList<CategoryNode> children;
};

// Reads the whole tree with one statement and builds it in memory: every row with isbase=1 is a
// root, children hang below the row named by their parentname, in the reverse of the table's
// order (as the category editor has always shown them). A loop in the data (a category that is
// its own ancestor) is cut where it closes. `table` and `nameColumn` come from the program.
QList<CategoryNode> LoadCategoryTree(Db &db, const QString &table, const QString &nameColumn);

} // namespace mv
