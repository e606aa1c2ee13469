#pragma once

#include <gtest/gtest.h>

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

} // namespace mv::test
