#pragma once

#include <memory>

#include "ui/context/f_base_1.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class Tt_user_qx;
}

namespace mv {

// The rights editor: the users on the left, the check tree of right names on the right (root,
// groups, rights). It opens on the last user of the list. Moving to another user while the ticks
// were changed asks whether to save them first. Rights take effect as soon as they are saved.
class Tt_user_qx : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_user_qx(AppContext &ctx, QWidget *parent = nullptr);
    ~Tt_user_qx() override;

    QTreeWidget *usersTree() const;
    QTreeWidget *rightsTree() const;
    // The user whose rights are shown (0 when there is none).
    qint64 editedUser() const
    {
        return m_userId;
    }
    // Ticks changed since they were loaded or saved.
    bool changed() const
    {
        return m_changed;
    }
    // The right (leaf) node with this name, or null.
    QTreeWidgetItem *rightNode(const QString &name) const;
    // Saves the ticks for the edited user; false when it failed (the message was shown).
    bool save();

private:
    void fillUsers();
    void fillRights();
    void userChosen(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void loadRights(QTreeWidgetItem *userNode);

    std::unique_ptr<Ui::Tt_user_qx> m_ui;
    qint64 m_userId = 0;
    bool m_changed = false;
    bool m_loading = false;
};

} // namespace mv
