/*
 * Runs the rights editor window, with the users on one side and a check tree of rights on the
 * other. The constructor fills the rights tree first, because loading a user's rights resets that
 * tree's single root. It then fills the users, selects the last one and loads its rights.
 * m_loading is set while ticks are applied in code, so that m_changed only records ticks made by
 * the operator. Moving to another user offers to save unsaved ticks, and save() writes the ticked
 * leaf names for m_userId.
 */
#include "ui/admin/f_user_qx.h"

#include <QTreeWidget>

#include "core/admin/users.h"
#include "core/usererror.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui_f_user_qx.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Shown by ReportFailure only when SaveRights throws a DbError.
const QString kSaveFailed = u"保存失败，原有权限没有改变！"_s;
// Each user item keeps its user id in column 0 under this role, and loadRights reads it back.
constexpr int kUserIdRole = Qt::UserRole;

// Adds a checkable, unticked child under parent; branch items also get auto-tristate, so their
// state follows their children's.
QTreeWidgetItem *CheckNode(QTreeWidgetItem *parent, const QString &text, bool branch)
{
    auto *item = new QTreeWidgetItem(parent, QStringList{text});
    Qt::ItemFlags flags = item->flags() | Qt::ItemIsUserCheckable;
    // A group shows whether all, some or none of its rights are ticked, and ticking it ticks all.
    if (branch)
        flags |= Qt::ItemIsAutoTristate;
    item->setFlags(flags);
    // In a QTreeWidget the checkbox only appears once a check state has been set, so it is set
    // explicitly here.
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

} // namespace

Tt_user_qx::Tt_user_qx(AppContext &ctx, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_user_qx>())
{
    m_ui->setupUi(this);
    setObjectName(u"Tt_user_qx"_s);
    setHelpBox(u"权限设置"_s);

    fillRights();
    fillUsers();

    // Connected only after the trees are filled, so the first load in fillUsers() cannot set
    // m_changed.
    connect(m_ui->tvRights, &QTreeWidget::itemChanged, this, [this] {
        if (!m_loading)
            m_changed = true;
    });
    connect(m_ui->tvUsers, &QTreeWidget::currentItemChanged, this, &Tt_user_qx::userChosen);
    connect(m_ui->btnSave, &QPushButton::clicked, this, [this] {
        save();
    });
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

Tt_user_qx::~Tt_user_qx() = default;

QTreeWidget *Tt_user_qx::usersTree() const
{
    return m_ui->tvUsers;
}

QTreeWidget *Tt_user_qx::rightsTree() const
{
    return m_ui->tvRights;
}

void Tt_user_qx::fillRights()
{
    QTreeWidget *tree = m_ui->tvRights;
    // The single root is also tristate, so ticking it ticks every group and right. loadRights()
    // relies on it being topLevelItem(0).
    auto *root = new QTreeWidgetItem(tree, QStringList{kAllRights});
    root->setFlags(root->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    root->setCheckState(0, Qt::Unchecked);
    for (const RightGroup &group : RightGroups()) {
        QTreeWidgetItem *g = CheckNode(root, group.name, true);
        for (const QString &right : group.rights)
            CheckNode(g, right, false);
    }
    tree->expandAll();
}

void Tt_user_qx::fillUsers()
{
    QTreeWidget *tree = m_ui->tvUsers;
    // The root item has no parent, which is how userChosen() tells it apart from the users.
    auto *root = new QTreeWidgetItem(tree, QStringList{u"姓名"_s});
    QList<UserEntry> users;
    guarded([&] {
        users = RightsEditorUsers(context().db());
    });
    // If the list is empty, last stays null and no rights are loaded. m_userId then stays 0 and
    // save() refuses.
    QTreeWidgetItem *last = nullptr;
    for (const UserEntry &u : std::as_const(users)) {
        last = new QTreeWidgetItem(root,
                                   QStringList{u.name + u'[' + QString::number(u.userId) + u']'});
        last->setData(0, kUserIdRole, u.userId);
    }
    tree->expandAll();
    if (last) {
        // The blocker keeps userChosen() from running for this selection, so loadRights() is
        // called directly and no save question is asked.
        const QSignalBlocker block(tree);
        tree->setCurrentItem(last);
        loadRights(last);
    }
}

QTreeWidgetItem *Tt_user_qx::rightNode(const QString &name) const
{
    // Searches every level for the trimmed name. Only a leaf is taken, so a group with the same
    // name as a right is never returned.
    const QList<QTreeWidgetItem *> found =
        m_ui->tvRights->findItems(name.trimmed(), Qt::MatchExactly | Qt::MatchRecursive, 0);
    for (QTreeWidgetItem *item : found)
        if (item->childCount() == 0)
            return item;
    return nullptr;
}

void Tt_user_qx::loadRights(QTreeWidgetItem *userNode)
{
    // toLongLong() gives 0 when the item has no id.
    m_userId = userNode->data(0, kUserIdRole).toLongLong();
    m_ui->lblUser->setText(u'"' + userNode->text(0) + u"\":权限设置"_s);

    QStringList held;
    guarded([&] {
        held = LoadRights(context().db(), m_userId);
    });
    // Auto-tristate makes each tick fire more itemChanged signals up the tree; m_loading keeps all
    // of them from marking the ticks as changed.
    m_loading = true;
    QTreeWidgetItem *root = m_ui->tvRights->topLevelItem(0);
    root->setCheckState(0, Qt::Unchecked); // clears every group and right below it
    // Saved names that match no right in the tree are skipped without notice.
    for (const QString &name : std::as_const(held))
        if (QTreeWidgetItem *leaf = rightNode(name))
            leaf->setCheckState(0, Qt::Checked);
    m_loading = false;
    // Reset after m_loading is cleared, so the newly loaded ticks count as unchanged.
    m_changed = false;
}

void Tt_user_qx::userChosen(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (!current || !current->parent())
        return; // the root "姓名"
    // A No answer drops the unsaved ticks and goes on to load the new user.
    if (m_changed) {
        const Prompt::Answer answer =
            context().prompt().question(this, kTip, u"权限已改变，是否保存修改？"_s);
        if (answer == Prompt::Answer::Yes && !save()) {
            // The ticks are still unsaved: stay with their user.
            const QSignalBlocker block(m_ui->tvUsers);
            // Blocked so that going back does not call userChosen() again and ask a second time.
            m_ui->tvUsers->setCurrentItem(previous);
            return;
        }
    }
    loadRights(current);
}

bool Tt_user_qx::save()
{
    // Returns false with no message when no user is loaded (id 0).
    if (m_userId <= 0)
        return false;
    QStringList granted;
    // NoChildren visits only leaves, so the root and group states, which come from their rights,
    // are not saved as names.
    for (QTreeWidgetItemIterator it(m_ui->tvRights, QTreeWidgetItemIterator::NoChildren); *it; ++it)
        if ((*it)->checkState(0) == Qt::Checked)
            granted << (*it)->text(0).trimmed();
    try {
        // Only DbError is caught here; any other exception goes on to the caller.
        SaveRights(context().db(), context().session(), context().clock(), m_userId, granted);
    } catch (const DbError &e) {
        ReportFailure(context(), this, e, kSaveFailed);
        return false;
    }
    // Cleared only after success, so a failed save still counts as unsaved when the user changes.
    m_changed = false;
    context().prompt().info(this, kTip, u"保存成功！"_s);
    return true;
}

} // namespace mv
