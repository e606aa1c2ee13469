/*
 * Adds, renames, moves and deletes nodes of the four category tables, checking each change against
 * the tree's rules and throwing CategoryRefusal with a fixed operator text when a check fails.
 * CategoryTable picks the table and name column for a CategoryKind. Tree substitutes them into
 * statement templates and answers the existence, emptiness, children and ancestry questions the
 * edits need. In each edit the checks that read the table run inside the same Transaction as the
 * writes, and commit is reached only when every check has passed. A parent that is empty or
 * kNoParent makes the node a base row.
 */
#include "core/catalogue/categoryedit.h"

#include <QSet>

#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Refusal texts, as the operator has always seen them (the leading "\r" included).
const QString kAddNoName = u"\r请输入类别名称！"_s;
const QString kAddExistsBelow = u"\r该类已经存在"_s;
const QString kAddNoParent = u"该上级不存在！！请查阅后重新输入"_s;
const QString kAddExistsTop = u"\r该类型已经存在！"_s;
const QString kEditNoName = u"请选择将要修改的分类!谢谢!!"_s;
const QString kEditSelfParent = u"不能修改自身为自身的子类！！"_s;
const QString kEditDescendantParent = u"不能修改自身为自身下级分类的子类！！"_s;
const QString kEditExists = u"所修改的类名称已经存在！"_s;
const QString kEditNoParent = u"所修改的上级不存在！！请查阅后重新输入"_s;
const QString kDeleteNoName = u"\r请选择将要删除的分类！"_s;
const QString kDeleteHasChildren = u"对不起! 不能删除含有子类的分类！"_s;
const QString kDeleteRoot = u"对不起! 不能删除[全部]！"_s;

// The table and column names are the program's own (CategoryTable), never typed text.
class Tree
{
public:
    Tree(Db &db, CategoryKind kind)
        : m_db(db)
        , m_info(CategoryTable(kind))
    {}

    // Substitutes {t} and {n} in the template; text is taken by value because replace edits it in
    // place.
    QString sql(QString text) const
    {
        return text.replace(u"{t}"_s, m_info.table).replace(u"{n}"_s, m_info.nameColumn);
    }
    bool isEmpty() const
    {
        // count(*) is aliased n so it can be read by name.
        Query q(m_db, sql(u"select count(*) as n from {t}"_s));
        q.first();
        return q.integer(u"n"_s) == 0;
    }
    bool exists(const QString &name) const
    {
        Query q(m_db, sql(u"select {n} from {t} where {n}=:a"_s));
        q.bind(u"a"_s, name);
        return q.first();
    }
    bool hasChildren(const QString &name) const
    {
        Query q(m_db, sql(u"select {n} from {t} where parentname=:a"_s));
        q.bind(u"a"_s, name);
        return q.first();
    }
    // Whether `node` lies below `ancestor`, following parentname upwards as the tree is built
    // (a loop in the data ends the walk).
    bool isBelow(const QString &node, const QString &ancestor) const
    {
        // With C under B under A, isBelow(C, A) reads B, then A, and returns true; a name missing
        // from the table ends the walk with false, and so does a repeated name. node itself is
        // never compared with ancestor.
        QSet<QString> seen;
        QString current = node;
        while (!current.isEmpty() && !seen.contains(current)) {
            seen.insert(current);
            Query q(m_db, sql(u"select parentname from {t} where {n}=:a"_s));
            q.bind(u"a"_s, current);
            if (!q.first())
                return false;
            current = q.text(u"parentname"_s);
            if (current == ancestor)
                return true;
        }
        return false;
    }
    Db &db() const
    {
        return m_db;
    }

private:
    Db &m_db;
    // Refers to one of the static records CategoryTable returns, so it outlives the Tree.
    const CategoryTableInfo &m_info;
};

// Add and rename compare and store the trimmed text, so surrounding spaces never make a distinct
// name.
CategoryFields Trimmed(const CategoryFields &f)
{
    return {f.name.trimmed(), f.parent.trimmed(), f.remark.trimmed()};
}

// Empty and kNoParent both mean the node has no parent and becomes a base row.
bool HasParent(const QString &parent)
{
    return !parent.isEmpty() && parent != kNoParent;
}

} // namespace

const CategoryTableInfo &CategoryTable(CategoryKind kind)
{
    static const CategoryTableInfo departments{u"t_bmfl"_s,
                                               u"bmmc"_s,
                                               u"部门维护"_s,
                                               u"部门名称"_s,
                                               u"上级部门名称"_s,
                                               u"您当前操作的部门名称是:"_s};
    static const CategoryTableInfo stores{u"t_store_info"_s,
                                          u"store"_s,
                                          u"仓库维护"_s,
                                          u"仓库名称"_s,
                                          u"上级仓库名称"_s,
                                          u"您当前操作的仓库是:"_s};
    static const CategoryTableInfo customers{u"t_kh_class"_s,
                                             u"khmc"_s,
                                             u"类别维护"_s,
                                             u"类别名称"_s,
                                             u"上级类别名称"_s,
                                             u"您当前操作的客户分类是:"_s};
    static const CategoryTableInfo items{u"t_goods_class"_s,
                                         u"class"_s,
                                         u"类别维护"_s,
                                         u"类别名称"_s,
                                         u"上级类别名称"_s,
                                         u"您当前操作的商品分类是:"_s};
    switch (kind) {
    case CategoryKind::Departments:
        return departments;
    case CategoryKind::Stores:
        return stores;
    case CategoryKind::CustomerClasses:
        return customers;
    case CategoryKind::ItemClasses:
        // ItemClasses leaves the switch, so it, and any value outside the four cases, gets the
        // item table.
        break;
    }
    return items;
}

CategoryAdded AddCategory(Db &db, CategoryKind kind, const CategoryFields &fields)
{
    const CategoryFields f = Trimmed(fields);
    const Tree tree(db, kind);
    Transaction tx(db);
    // A table with no rows first gets only the kCategoryRoot base row; the typed fields are
    // ignored and Root tells the caller so.
    if (tree.isEmpty()) {
        Query q(db, tree.sql(u"insert into {t}({n}, parentname, isbase) values(:a, null, 1)"_s));
        q.bind(u"a"_s, kCategoryRoot).exec();
        tx.commit();
        return CategoryAdded::Root;
    }
    if (f.name.isEmpty())
        throw CategoryRefusal(kAddNoName, true);
    // Under a parent the name must be new and the parent must exist; at the top only the name must
    // be new. Each case has its own refusal text.
    const bool below = HasParent(f.parent);
    if (below) {
        if (tree.exists(f.name))
            throw CategoryRefusal(kAddExistsBelow, false);
        if (!tree.exists(f.parent))
            throw CategoryRefusal(kAddNoParent, false);
    } else if (tree.exists(f.name)) {
        throw CategoryRefusal(kAddExistsTop, true);
    }
    Query q(db, tree.sql(u"insert into {t}({n}, parentname, isbase, bz) values(:a, :p, :b, :r)"_s));
    // A base row stores a null parentname and isbase 1; a child stores its parent and isbase 0.
    q.bind(u"a"_s, f.name)
        .bind(u"p"_s, below ? QVariant(f.parent) : QVariant())
        .bind(u"b"_s, below ? 0 : 1)
        .bind(u"r"_s, f.remark)
        .exec();
    tx.commit();
    return CategoryAdded::Node;
}

void RenameOrMoveCategory(Db &db,
                          CategoryKind kind,
                          const QString &oldName,
                          const CategoryFields &fields)
{
    const CategoryFields f = Trimmed(fields);
    const Tree tree(db, kind);
    if (f.name.isEmpty())
        throw CategoryRefusal(kEditNoName, true);
    // Checked on the trimmed text before the transaction, since it needs no read of the table.
    if (f.parent == oldName)
        throw CategoryRefusal(kEditSelfParent, true);
    Transaction tx(db);
    // Without the node nothing would be renamed, yet its "children" (every row whose parentname
    // equals the empty or unknown old name) would be moved.
    if (!tree.exists(oldName))
        throw CategoryRefusal(kEditNoName, true);
    // Checked in both branches: the name column is unique, and a node renamed onto another
    // would merge two subtrees.
    if (f.name != oldName && tree.exists(f.name))
        throw CategoryRefusal(kEditExists, false);
    const bool below = HasParent(f.parent);
    if (below) {
        if (!tree.exists(f.parent))
            throw CategoryRefusal(kEditNoParent, true);
        // A node moved below its own descendant would leave the subtree hanging from nothing.
        if (tree.isBelow(f.parent, oldName))
            throw CategoryRefusal(kEditDescendantParent, true);
    }
    // The node is rewritten before its children are repointed. When the name is unchanged, the
    // second update writes the same parentname back.
    Query update(db,
                 tree.sql(u"update {t} set isbase=:b, parentname=:p, {n}=:a, bz=:r "
                          "where {n}=:o"_s));
    update.bind(u"b"_s, below ? 0 : 1)
        .bind(u"p"_s, below ? QVariant(f.parent) : QVariant())
        .bind(u"a"_s, f.name)
        .bind(u"r"_s, f.remark)
        .bind(u"o"_s, oldName)
        .exec();
    // Keeps the direct children attached under the new name; deeper rows name their own parents,
    // which are unchanged.
    Query children(db, tree.sql(u"update {t} set parentname=:n where parentname=:o"_s));
    children.bind(u"n"_s, f.name).bind(u"o"_s, oldName).exec();
    tx.commit();
}

void DeleteCategory(Db &db, CategoryKind kind, const QString &name)
{
    const Tree tree(db, kind);
    if (name.isEmpty())
        throw CategoryRefusal(kDeleteNoName, true);
    Transaction tx(db);
    // Checked before the root test, so a root with children gets the children refusal.
    if (tree.hasChildren(name))
        throw CategoryRefusal(kDeleteHasChildren, true);
    if (name == kCategoryRoot)
        throw CategoryRefusal(kDeleteRoot, true);
    Query q(db, tree.sql(u"delete from {t} where {n}=:a"_s));
    q.bind(u"a"_s, name).exec();
    // No row deleted means the name was not in the table; the throw leaves the transaction
    // uncommitted.
    if (q.rowsAffected() < 1)
        throw CategoryRefusal(kDeleteNoName, true);
    tx.commit();
}

QStringList CategoryNames(Db &db, CategoryKind kind)
{
    const Tree tree(db, kind);
    Query q(db, tree.sql(u"select {n} from {t}"_s));
    q.exec();
    QStringList names;
    // Read by the kind's name column, since the select returns the value under that name.
    while (q.next())
        names << q.text(CategoryTable(kind).nameColumn);
    return names;
}

QString CategoryRemark(Db &db, CategoryKind kind, const QString &name)
{
    const Tree tree(db, kind);
    Query q(db, tree.sql(u"select bz from {t} where {n}=:a"_s));
    q.bind(u"a"_s, name);
    // A name not in the table gives an empty string.
    return q.first() ? q.text(u"bz"_s) : QString();
}

} // namespace mv
