#pragma once

#include "ui/context/f_base_1.h"

class QLineEdit;

namespace mv {

// "无码销售": sells an item by its name. Enter moves from the name to the quantity, the price
// and on to "确定" (the remark, too, moves to "确定"). A name the catalogue does not know is
// entered as a new item with its price and the dialog stays open; "确定" again sells it. A known
// name adds the line, shows its price on the customer display and closes the dialog.
class Tt_sale_wm : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_sale_wm(AppContext &ctx, QWidget *parent = nullptr);
    ~Tt_sale_wm() override;

private:
    void confirm();

    QLineEdit *m_name = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_remark = nullptr;
};

} // namespace mv
