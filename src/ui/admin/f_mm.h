#pragma once

#include <memory>

#include "ui/context/f_base_1.h"

namespace Ui {
class Tt_mm;
}

namespace mv {

// The operator's own password: the old one, then the new one twice. Enter moves from box to box
// and on to "保存".
class Tt_mm : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_mm(AppContext &ctx, QWidget *parent = nullptr);
    ~Tt_mm() override;

private:
    void save();

    std::unique_ptr<Ui::Tt_mm> m_ui;
};

} // namespace mv
