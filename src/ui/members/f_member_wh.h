#pragma once

#include <memory>

#include "ui/context/recordeditor.h"
#include "ui/widgets/fielderrors.h"

class QLineEdit;

namespace Ui {
class Tt_member_wh;
}

namespace mv {

class PhotoPanel;
enum class MemberField;

// The member editor. Modes 1 (member list "新增") and 3 (main window "新增会员") add members and
// stay open for the next one; mode 2 changes the member given by setMemberId(), or else the
// current row of the member list that opened it, and closes after saving.
class Tt_member_wh : public RecordEditor
{
    Q_OBJECT
public:
    // The opening modes.
    enum Mode : int { Add = 1, Change = 2, AddFromMainWindow = 3 };

    Tt_member_wh(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_member_wh() override;

    void setMemberId(qint64 id)
    {
        setId(id);
    }
    qint64 memberId() const
    {
        return id();
    }
    bool adding() const
    {
        return mode() != Change;
    }
    PhotoPanel *photoPanel() const
    {
        return m_photo;
    }

    void save();
    // The level picker ("..." or Enter in an empty level box).
    void pickLevel();

protected:
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepare();
    void loadMember();
    void fillLevels();
    void levelChosen(const QString &name);
    void clearAfterAdd();
    void photoCleared();
    FieldBoxes fieldBoxes() const;
    // A refusal that names no box.
    void showError(const QString &message);

    std::unique_ptr<Ui::Tt_member_wh> m_ui;
    PhotoPanel *m_photo = nullptr;
};

} // namespace mv
