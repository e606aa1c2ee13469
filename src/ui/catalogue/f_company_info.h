#pragma once

#include "ui/catalogue/f_company_wh.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/querywindow.h"

class QLabel;
class QPushButton;

namespace mv {

class CategoryTreePanel;
class DataGrid;

// "客户信息": the customers, their category tree and the contacts of the current customer.
// Mode 2 (main window) manages them; modes 10 to 13 are the customer picker of the borrowing,
// lending, other-income and other-expense editors (CustomerPicker).
class Tt_company_info : public QueryWindow, public CustomerPicker
{
    Q_OBJECT
public:
    enum Mode : int { Manage = 2, FirstPicker = 10, LastPicker = 13 };

    Tt_company_info(AppContext &ctx, int mode, QWidget *parent = nullptr);

    static QueryWindowSpec Spec();

    std::optional<QString> pickedCustomer() const override
    {
        return m_picked;
    }
    bool picks() const
    {
        return mode() >= FirstPicker && mode() <= LastPicker;
    }
    DataGrid *contactsGrid() const
    {
        return m_contacts;
    }

    void addCustomer();
    void changeCustomer();
    void copyCustomer();
    void deleteCustomer();
    void pick();
    void addContact();
    void changeContact();
    void deleteContact();
    void showAllContacts();
    CategoryTreePanel *categories() const
    {
        return m_categories;
    }

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    void openingSearch() override;
    void rowActivated(int row) override;

private:
    void openEditor(Tt_company_wh::Mode editorMode);
    void customerChanged();
    void reload(int row);

    std::optional<QString> m_picked;
    CategoryTreePanel *m_categories = nullptr;
    DataGrid *m_contacts = nullptr;
    QLabel *m_contactsCaption = nullptr;
};

} // namespace mv
