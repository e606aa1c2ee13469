#pragma once

#include "ui/widgets/pickers.h"
#include "ui/widgets/querywindow.h"

class QPushButton;

namespace mv {

// "会员等级": the level list. Mode 1 (member list "会员等级") maintains the levels: a double click
// changes one. Mode 2 is the member editor's level picker: "选择会员等级", a double click or
// Enter chooses the current level and closes the list.
class Tt_member_dj : public QueryWindow, public LevelPicker
{
    Q_OBJECT
public:
    // The opening modes.
    enum Mode : int {
        Maintain = 1,
        Picker = 2,
    };

    Tt_member_dj(AppContext &ctx, int mode, QWidget *parent = nullptr);

    static QueryWindowSpec Spec();

    std::optional<PickedLevel> pickedLevel() const override
    {
        return m_picked;
    }

    void addLevel();
    void changeLevel();
    void deleteLevel();
    void chooseLevel();

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    void rowActivated(int row) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();

    QPushButton *m_choose = nullptr;
    std::optional<PickedLevel> m_picked;
};

} // namespace mv
