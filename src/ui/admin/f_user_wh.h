#pragma once

#include <memory>
#include <optional>

#include "ui/context/recordeditor.h"

class QWidget;

namespace Ui {
class Tt_user_wh;
}

namespace mv {

struct UserInput;

// The user editor: mode 1 adds users (one after another: after each save the personal boxes are
// cleared and number, department and remark stay for the next), mode 2 edits the user `userId`.
// Enter moves from box to box; on the empty department box it opens the department picker.
class Tt_user_wh : public RecordEditor
{
    Q_OBJECT
public:
    // The opening modes.
    enum Mode : int { Add = 1, Change = 2 };

    Tt_user_wh(AppContext &ctx, int mode, qint64 userId = 0, QWidget *parent = nullptr);
    ~Tt_user_wh() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void chooseDepartment();
    void save();
    // The boxes as a user, or nothing after telling the operator what is wrong.
    std::optional<UserInput> gather();
    void clearPersonalBoxes();

    std::unique_ptr<Ui::Tt_user_wh> m_ui;
};

} // namespace mv
