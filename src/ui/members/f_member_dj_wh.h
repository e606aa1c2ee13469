#pragma once

#include <memory>

#include "ui/context/f_base_1.h"

namespace Ui {
class Tt_member_dj_wh;
}

namespace mv {

// The level editor. Mode 0 adds levels (it stays open for the next one); mode 1 changes the
// level given by setLevelId(), or else the current row of the level list that opened it.
class Tt_member_dj_wh : public Tt_base_1
{
    Q_OBJECT
public:
    // The opening modes.
    enum Mode : int { Add = 0, Change = 1 };

    Tt_member_dj_wh(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_member_dj_wh() override;

    void setLevelId(qint64 id)
    {
        m_levelId = id;
    }
    // Whether a save succeeded since the editor opened.
    bool saved() const
    {
        return m_saved;
    }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void save();

    std::unique_ptr<Ui::Tt_member_dj_wh> m_ui;
    qint64 m_levelId = 0;
    bool m_loaded = false;
    bool m_saved = false;
};

} // namespace mv
