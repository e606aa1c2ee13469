#include "widgets/categorytree.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString kAll = u"全部"_s;

struct Node
{
    QString name;
    QString parent;
    bool base = false;
};

void RequireName(const QString &name)
{
    static const QRegularExpression re(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (!re.match(name).hasMatch())
        throw DbError(u"无效的名称: "_s + name);
}

// Each child goes in as the first child of its parent, so children show in the reverse of the
// table's order, as the category editor has always shown them. `path` stops a loop in the data
// (a category that is its own ancestor) from recursing for ever.
void AddChildren(QTreeWidgetItem *item,
                 const QString &name,
                 const QHash<QString, QList<int>> &children,
                 const QList<Node> &nodes,
                 QSet<QString> &path)
{
    path.insert(name);
    for (int index : children.value(name)) {
        const QString &child = nodes.at(index).name;
        if (path.contains(child))
            continue;
        auto *node = new QTreeWidgetItem(QStringList{child});
        item->insertChild(0, node);
        AddChildren(node, child, children, nodes, path);
    }
    path.remove(name);
}

void CollectBelow(const QTreeWidgetItem *item, QStringList &names)
{
    for (int i = 0; i < item->childCount(); ++i) {
        names << item->child(i)->text(0);
        CollectBelow(item->child(i), names);
    }
}

} // namespace

CategoryTree::CategoryTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(u"tv1"_s);
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        emit categoryChosen(item->text(0) == kAll ? QStringList() : subtree(item));
    });
}

void CategoryTree::load(Db &db, const QString &table, const QString &nameColumn)
{
    RequireName(table);
    RequireName(nameColumn);
    clear();
    QList<Node> nodes;
    QHash<QString, QList<int>> children;
    Query q(db, u"select "_s + nameColumn + u", parentname, isbase from "_s + table);
    q.exec();
    while (q.next()) {
        Node n{q.text(nameColumn), q.text(u"parentname"_s), q.integer(u"isbase"_s) != 0};
        if (!n.parent.isEmpty())
            children[n.parent] << int(nodes.size());
        nodes << n;
    }
    for (const Node &n : std::as_const(nodes)) {
        if (!n.base)
            continue;
        auto *root = new QTreeWidgetItem(QStringList{n.name});
        addTopLevelItem(root); // the tree owns it
        QSet<QString> path;
        AddChildren(root, n.name, children, nodes, path);
    }
    expandAll();
}

QStringList CategoryTree::subtree(const QTreeWidgetItem *item)
{
    if (!item)
        return {};
    QStringList names{item->text(0)};
    CollectBelow(item, names);
    return names;
}

QTreeWidgetItem *CategoryTree::findNode(const QString &name) const
{
    const QList<QTreeWidgetItem *> found =
        findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace mv
