#pragma once

#include <memory>

#include "core/catalogue/slipline.h"
#include "ui/context/f_base_1.h"

class QLineEdit;

namespace Ui {
class Tt_xg;
}

namespace mv {

// The line editor of the open sale slip (t_sale) and the open return slip (t_sale_ls_th): shows
// the line's item, and changes its unit price, quantity and sales guide; on a sale line also its
// discount, linked to the unit price. exec() returns Accepted once the line was saved, so the
// opener refreshes its totals.
class Tt_xg : public Tt_base_1
{
    Q_OBJECT
public:
    Tt_xg(AppContext &ctx, SlipKind kind, qint64 lineId, QWidget *parent = nullptr);
    ~Tt_xg() override;

    // "保存".
    void save();
    // Leaving the discount box: the unit price follows it (sale lines).
    void discountLeft();
    // Leaving the unit-price box: the discount follows it (sale lines).
    void priceLeft();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();
    void fillFromData();

    std::unique_ptr<Ui::Tt_xg> m_ui;
    SlipKind m_kind;
    qint64 m_lineId;
    double m_itemPrice = 0;
};

} // namespace mv
