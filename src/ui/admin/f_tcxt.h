#pragma once

#include <memory>

#include "ui/context/f_base_1.h"

namespace Ui {
class Tt_tcxt;
}

namespace mv {

// The exit window, shown when the program ends: offers a backup of the data file first.
// Accepted when the program may end ("备份退出" after a successful backup, or "直接退出").
class Tt_tcxt : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_tcxt(AppContext &ctx, QWidget *parent = nullptr);
    ~Tt_tcxt() override;

private:
    void backupAndLeave();

    std::unique_ptr<Ui::Tt_tcxt> m_ui;
};

} // namespace mv
