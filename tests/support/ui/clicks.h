#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

namespace mv::test {

// Clicks a node of a tree as the operator does: scrolled into view, the mouse on its text.
inline void ClickItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(tree->isVisible());
    tree->scrollToItem(item);
    QTest::mouseClick(
        tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
}

// Chooses entry `index` (not the first) of a drop-down list from the keyboard, as the operator
// does: the arrow key from the entry above it, which the list reports as the operator's choice.
inline void ChooseByKey(QComboBox *list, int index)
{
    ASSERT_GT(index, 0);
    ASSERT_LT(index, list->count());
    list->setCurrentIndex(index - 1);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex(), index);
}

// Chooses entry `index` of a drop-down list from its opened list, as the operator does: the list
// drops down, the entry is highlighted and Enter takes it (the list reports it as activated).
inline void ChooseFromPopup(QComboBox *list, int index)
{
    ASSERT_GE(index, 0);
    ASSERT_LT(index, list->count());
    list->showPopup();
    QAbstractItemView *view = list->view();
    ASSERT_TRUE(view->isVisible());
    view->setCurrentIndex(view->model()->index(index, list->modelColumn(), list->rootModelIndex()));
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_FALSE(view->isVisible());
    ASSERT_EQ(list->currentIndex(), index);
}

} // namespace mv::test
