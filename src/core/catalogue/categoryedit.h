#pragma once

#include <QString>
#include <QStringList>

#include "core/usererror.h"

namespace mv {

class Db;

// The four tables that hold a tree of names (name column, parentname, isbase, bz).
enum class CategoryKind { Departments, Stores, CustomerClasses, ItemClasses };

// A tree table with the texts its maintenance window shows.
struct CategoryTableInfo
{
    QString table;       // "t_goods_class"
    QString nameColumn;  // "class"
    QString caption;     // window caption, "类别维护"
    QString nameLabel;   // "类别名称"
    QString parentLabel; // "上级类别名称"
    QString clickPrefix; // shown before the clicked node's name
};
const CategoryTableInfo &CategoryTable(CategoryKind kind);

// The root of every tree; it cannot be deleted.
inline const QString kCategoryRoot = QStringLiteral("全部");
// Typed as the parent, it means "no parent": the node becomes a top-level node.
inline const QString kNoParent = QStringLiteral("无");

// What the editor's three boxes hold. Parent and remark are trimmed before use; so is the name,
// since a name of blanks would be an invisible node.
struct CategoryFields
{
    QString name;
    QString parent;
    QString remark;
};

// A refusal of the tree editor, with its exact text. Some refusals leave the editor waiting for
// the second press (the boxes stay as typed); the others end the edit as a save would.
class CategoryRefusal : public UserError
{
public:
    CategoryRefusal(const QString &message, bool keepsEditing)
        : UserError(message)
        , m_keepsEditing(keepsEditing)
    {}
    bool keepsEditing() const
    {
        return m_keepsEditing;
    }

private:
    bool m_keepsEditing;
};

enum class CategoryAdded { Root, Node };

// Adds a node. On an empty table only the root "全部" is created, whatever the fields hold.
// With a parent (other than "无") the node goes below it, otherwise it is a further top-level
// node. Throws CategoryRefusal (empty name, name in use, unknown parent) or DbError.
CategoryAdded AddCategory(Db &db, CategoryKind kind, const CategoryFields &fields);

// Gives the node `oldName` the fields' name, parent and remark in one transaction; its children
// follow it to the new name. Refused: empty name, unknown node, parent equal to the node or one
// of its descendants, new name already in use, unknown parent. Throws CategoryRefusal or DbError.
void RenameOrMoveCategory(Db &db,
                          CategoryKind kind,
                          const QString &oldName,
                          const CategoryFields &fields);

// Deletes the node named `name`. Refused: empty or unknown name, a node with children, the root.
// Rows of other tables that name the node are left as they are. Throws CategoryRefusal or
// DbError.
void DeleteCategory(Db &db, CategoryKind kind, const QString &name);

// Every name of the table, in the table's order.
QStringList CategoryNames(Db &db, CategoryKind kind);

// The remark of the node named `name` (empty when there is none).
QString CategoryRemark(Db &db, CategoryKind kind, const QString &name);

} // namespace mv
