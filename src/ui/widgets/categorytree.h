#pragma once

#include <QStringList>
#include <QTreeWidget>

namespace mv {

class Db;

// A category tree (tv1) loaded from one of the tree tables (name, parentname, isbase): rows with
// isbase set are top-level nodes, every row hangs under the row named by its parentname. A click
// on a node offers the node and everything below it as the filter; the root "全部" offers none.
class CategoryTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CategoryTree(QWidget *parent = nullptr);

    // Reads the whole table with one statement and builds the tree in memory. `table` and
    // `nameColumn` come from the program. Throws DbError.
    void load(Db &db, const QString &table, const QString &nameColumn);
    // The node's name and the names of all nodes below it, depth first in the order shown.
    static QStringList subtree(const QTreeWidgetItem *item);
    // The node with this name, or null.
    QTreeWidgetItem *findNode(const QString &name) const;

signals:
    // A node was clicked: the names to filter by, empty for "全部" (no restriction).
    void categoryChosen(const QStringList &names);
};

} // namespace mv
