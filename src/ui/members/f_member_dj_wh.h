#pragma once

#include <memory>

#include "ui/context/recordeditor.h"

namespace Ui {
class Tt_member_dj_wh;
}

namespace mv {

// The level editor. Mode 0 adds levels (it stays open for the next one); mode 1 changes the
// level given by setLevelId(), or else the current row of the level list that opened it.
class Tt_member_dj_wh : public RecordEditor
{
    Q_OBJECT
public:
    // The opening modes.
    enum Mode : int { Add = 0, Change = 1 };

    Tt_member_dj_wh(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_member_dj_wh() override;

    void setLevelId(qint64 id)
    {
        setId(id);
    }

protected:
    void firstShown() override;

private:
    void load();
    void save();

    std::unique_ptr<Ui::Tt_member_dj_wh> m_ui;
};

} // namespace mv
