#pragma once

#include "ui/widgets/pickers.h"
#include "ui/widgets/querywindow.h"

class QPushButton;

namespace mv {

// "账户管理": the money accounts. Mode 1 (main window) manages them; modes 10 to 14 are the
// account chooser of the money-movement editors (AccountPicker). "新增", "修改" and "删除" are
// shown only to an operator with the right "账户管理".
class Tt_yh_detail : public QueryWindow, public AccountPicker
{
    Q_OBJECT
public:
    enum Mode : int { Manage = 1, FirstChooser = 10, LastChooser = 14 };

    Tt_yh_detail(AppContext &ctx, int mode, QWidget *parent = nullptr);

    static QueryWindowSpec Spec();

    std::optional<QString> pickedAccount() const override
    {
        return m_picked;
    }
    bool chooses() const
    {
        return mode() >= FirstChooser && mode() <= LastChooser;
    }

    void addAccount();
    void changeAccount();
    void deleteAccount();
    // "账户选择".
    void pick();

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    void openingSearch() override;
    void rowActivated(int row) override;

private:
    void reload(int row);

    std::optional<QString> m_picked;
    QPushButton *m_add = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_pick = nullptr;
};

} // namespace mv
