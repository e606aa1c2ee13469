#pragma once

#include <memory>
#include <optional>

#include "core/data/sqltext.h"
#include "ui/context/f_base_1.h"
#include "ui/widgets/pickers.h"

class QMenu;

namespace Ui {
class Tt_user_info;
}

namespace mv {

class CategoryTree;
class CategoryTreePanel;
class DataGrid;
class ListTools;
class SearchStrip;

// The users window: the department tree, the users of the chosen department or search, the
// contacts of the current user, and the commands on them. Mode 2 manages users. Modes 8 to 23
// are the user picker ("员工选择"): the management commands and the department area are hidden
// and choosing a user (the button, a double click or Enter on the grid) accepts the window with
// that user as pickedUser(). Modes 1 and 3 to 7 pick the same way but keep the commands.
class Tt_user_info : public Tt_base_1, public UserPicker
{
    Q_OBJECT
public:
    // The opening modes.
    enum Mode : int {
        PickKeepingCommands = 1, // also 3 to 7
        Manage = 2,
        PickOnly = 8, // the first of the pickers of other windows, 8 to 23
        LastPicker = 23,
    };

    Tt_user_info(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_user_info() override;

    std::optional<PickedUser> pickedUser() const override
    {
        return m_picked;
    }
    // Modes 1 and 3 to 23.
    bool picks() const;

    DataGrid *usersGrid() const;
    DataGrid *contactsGrid() const;
    SearchStrip *searchStrip() const;
    CategoryTreePanel *departmentPanel() const
    {
        return m_departments;
    }
    CategoryTree *departmentTree() const;
    QMenu *printMenu() const;

    // The commands, as their buttons run them.
    void search();
    void showDepartments(const QStringList &departments);
    void addUser();
    void editUser();
    void deleteUser();
    void openRights();
    void pick();
    void addContact();
    void editContact();
    void deleteContact();
    void showAllContacts();

protected:
    void firstShown() override;

private:
    void applyMode();
    void open();
    bool showUsers(const SqlStatement &statement);
    void userChanged();
    void showContactsOfCurrentUser();
    qint64 currentUserId() const;

    std::unique_ptr<Ui::Tt_user_info> m_ui;
    CategoryTreePanel *m_departments = nullptr;
    ListTools *m_tools = nullptr;
    std::optional<PickedUser> m_picked;
};

} // namespace mv
