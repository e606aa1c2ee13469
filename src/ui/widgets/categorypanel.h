#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/catalogue/categoryedit.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

namespace mv {

class AppContext;
class CategoryTree;

// The editing of a category tree through three boxes (name, parent, remark) and the buttons
// "新增", "修改", "删除", shared by the tree window and the embedded panels.
//
// "新增" and "修改" take two presses: the first makes the boxes writable and turns the caption
// into a red "保存"; the second performs the change. Clicking a node fills the boxes with its
// name, parent and remark. After a change the tree is reloaded and changed() is emitted.
class CategoryEditor : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        CategoryTree *tree = nullptr;
        QLineEdit *name = nullptr;
        QLineEdit *parent = nullptr;
        QLineEdit *remark = nullptr;
        QPushButton *add = nullptr;
        QPushButton *edit = nullptr;
        QPushButton *remove = nullptr;
    };

    CategoryEditor(AppContext &ctx, CategoryKind kind, const Parts &parts, QWidget *window);

    CategoryKind kind() const
    {
        return m_kind;
    }
    // Whether the tree is shown fully expanded after loading (the tree window) or collapsed
    // (the embedded panels).
    void setExpandOnLoad(bool expand)
    {
        m_expand = expand;
    }
    // Loads the tree from the data file; the boxes become read-only (sky blue). Throws DbError.
    void reload();

signals:
    // A node was added, renamed, moved or deleted; the tree has been reloaded.
    void changed();
    // A node was clicked (or activated with the keyboard); the boxes show it.
    void nodeClicked(QTreeWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNode(QTreeWidgetItem *item);
    void addPressed();
    void editPressed();
    void deletePressed();
    bool pending(const QPushButton *button) const;
    void beginEdit(QPushButton *button);
    void endEdit(QPushButton *button);
    void setBoxesWritable(bool writable);
    CategoryFields fields() const;
    void refuse(const CategoryRefusal &refusal, QPushButton *button);
    void done();

    AppContext &m_ctx;
    CategoryKind m_kind;
    Parts m_parts;
    QWidget *m_window;
    QString m_oldName;
    bool m_expand = false;
};

// The category tree of a list window with its editing panel: the tree (collapsed), the toggle
// "分类操作" that shows or hides the three boxes and their buttons, and the editor above. A click
// on a node offers the node and all nodes below it as the list's filter ("全部" included, so its
// filter is every category of the tree). After a change the tree is already reloaded; the window
// reruns its list.
class CategoryTreePanel : public QWidget
{
    Q_OBJECT
public:
    CategoryTreePanel(AppContext &ctx, CategoryKind kind, QWidget *parent = nullptr);

    // Loads the tree. Throws DbError.
    void reload();
    CategoryTree *tree() const
    {
        return m_tree;
    }
    CategoryEditor *editor() const
    {
        return m_editor;
    }
    QPushButton *toggleButton() const
    {
        return m_toggle;
    }
    bool editingShown() const;
    void setEditingShown(bool shown);
    // Captions of the three boxes (defaults "分类名称", "上级分类名称", "备注").
    void setLabels(const QString &name, const QString &parent, const QString &remark);

signals:
    void changed();
    // The clicked node and every node below it, depth first in the order shown.
    void nodeFilterChosen(const QStringList &names);

private:
    CategoryTree *m_tree;
    QPushButton *m_toggle;
    QWidget *m_editArea;
    QLabel *m_nameLabel;
    QLabel *m_parentLabel;
    QLabel *m_remarkLabel;
    CategoryEditor *m_editor;
};

} // namespace mv
