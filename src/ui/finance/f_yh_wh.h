#pragma once

#include <memory>

#include "ui/context/f_base_1.h"

namespace Ui {
class Tt_yh_wh;
}

namespace mv {

// The account editor. Mode 1 adds accounts and stays open for the next one; mode 2 changes the
// account `id` and stays open.
class Tt_yh_wh : public Tt_base_1
{
    Q_OBJECT
public:
    enum Mode : int { New = 1, Change = 2 };
    Tt_yh_wh(AppContext &ctx, int mode, qint64 id, QWidget *parent = nullptr);
    ~Tt_yh_wh() override;

    bool saved() const
    {
        return m_saved;
    }
    void save();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::Tt_yh_wh> m_ui;
    qint64 m_id = 0;
    bool m_loaded = false;
    bool m_saved = false;
};

} // namespace mv
