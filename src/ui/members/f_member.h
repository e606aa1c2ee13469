#pragma once

#include <QHash>

#include "ui/widgets/pickers.h"
#include "ui/widgets/querywindow.h"

class QPushButton;
class QToolButton;

namespace mv {

// "会员管理": the member list. Mode 1 (main window) manages members; modes 2 (sale window) and 3
// (return window) are the member picker (MemberPicker in pickers.h).
//
// The windows opened from the operation panel run on the current member: their opening carries
// its memberid as the id and its card as the value.
class Tt_member : public QueryWindow, public MemberPicker
{
    Q_OBJECT
public:
    // The opening modes.
    enum Mode : int {
        Manage = 1,
        SalePicker = 2,
        ReturnPicker = 3,
    };

    Tt_member(AppContext &ctx, int mode, QWidget *parent = nullptr);

    static QueryWindowSpec Spec();

    void setSearchText(const QString &text) override
    {
        m_pickerText = text;
    }
    std::optional<PickedMember> pickedMember() const override
    {
        return m_picked;
    }

    // "会员选择".
    void pick();
    // "生日提醒": members with a birthday today, tomorrow or the day after.
    void showBirthdays();
    void addMember();
    void changeMember();
    void deleteMember();
    // A panel button that opens another window by name on the current member.
    QPushButton *operationButton(const QString &caption) const;

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    void openingSearch() override;
    void rowActivated(int row) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Operation
    {
        QString caption;
        QString window;
        WindowOpening opening;
        QString right; // empty: no right tested
        bool refuseStopped = false;
    };
    void buildPanel();
    void runOperation(const Operation &op);
    void openLevels();
    void reload();
    bool isPicker() const
    {
        return mode() == SalePicker || mode() == ReturnPicker;
    }

    QString m_pickerText;
    std::optional<PickedMember> m_picked;
    QWidget *m_panel = nullptr;
    QHash<QString, QPushButton *> m_buttons;
};

} // namespace mv
