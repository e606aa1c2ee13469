#pragma once

#include <memory>

#include "ui/context/f_base_1.h"

namespace Ui {
class Tt_zp_wh;
}

namespace mv {

// The gift editor: mode Add ("新增赠品") or Change ("修改赠品", the gift of setGiftId() or the
// opener's current row). "保存" saves and closes the editor accepted.
class Tt_zp_wh : public Tt_base_1
{
    Q_OBJECT
public:
    enum Mode : int {
        Add = 1,
        Change = 2,
    };

    Tt_zp_wh(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_zp_wh() override;

    void setGiftId(qint64 id)
    {
        m_giftId = id;
    }
    void save();

protected:
    void firstShown() override;

private:
    std::unique_ptr<Ui::Tt_zp_wh> m_ui;
    qint64 m_giftId = 0;
};

} // namespace mv
