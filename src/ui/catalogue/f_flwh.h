#pragma once

#include <memory>
#include <optional>

#include "core/catalogue/categoryedit.h"
#include "ui/context/f_base_1.h"
#include "ui/widgets/pickers.h"

class QTreeWidgetItem;

namespace Ui {
class Tt_flwh;
}

namespace mv {

class CategoryEditor;
class CategoryTree;

// The category tree window: maintains one of the tree tables and hands a chosen node back to its
// opener. The mode picks the table: 1 and 4 departments, 3 customer categories, 5 item
// categories, 8 stores. "选择", a double click or a typed key in the tree choose the selected
// node and close the window; the opener reads pickedCategory().
class Tt_flwh : public Tt_base_1, public CategoryPicker
{
    Q_OBJECT
public:
    // The opening modes.
    enum Mode : int {
        Departments = 1,
        CustomerClasses = 3,
        DepartmentsOfUsers = 4,
        ItemClasses = 5,
        Stores = 8,
    };

    Tt_flwh(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_flwh() override;

    static CategoryKind KindOfMode(int mode);

    CategoryKind kind() const
    {
        return m_kind;
    }
    CategoryTree *tree() const;
    std::optional<QString> pickedCategory() const override
    {
        return m_picked;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose();

    std::unique_ptr<Ui::Tt_flwh> m_ui;
    CategoryKind m_kind;
    CategoryEditor *m_editor = nullptr;
    std::optional<QString> m_picked;
};

} // namespace mv
