/*
 * Builds a category tree widget from the nested node list that LoadCategoryTree returns and turns
 * clicks into name lists for filtering. load rebuilds every item, and subtree gathers names depth
 * first. Clicking "全部" yields an empty list.
 */
#include "ui/widgets/categorytree.h"

#include "core/catalogue/categories.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString kAll = u"全部"_s;

// Recurses into each child's own children, so the items keep the nesting and list order of the
// nodes.
void AddNodes(QTreeWidgetItem *item, const QList<CategoryNode> &children)
{
    for (const CategoryNode &child : children) {
        auto *node = new QTreeWidgetItem(item, QStringList{child.name});
        AddNodes(node, child.children);
    }
}

// Each child's name goes in before its descendants. For A with children B (which has child C) and
// D, the names come out as A, B, C, D.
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
    // Loaded before clear(), so a DbError leaves the old tree on show.
    const QList<CategoryNode> roots = LoadCategoryTree(db, table, nameColumn);
    clear();
    for (const CategoryNode &root : roots) {
        auto *item = new QTreeWidgetItem(QStringList{root.name});
        addTopLevelItem(item); // the tree owns it
        AddNodes(item, root.children);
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
    // If several nodes share the name, the first match found is returned.
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace mv
