#pragma once

#include "ui/context/f_base_1.h"

class QLineEdit;

namespace mv {

// "满额促销": "满" X "元 折" Y "元" — every sale slip line whose amount reaches X loses Y for each
// full X. Enter moves from X to Y to "确定(F2)"; F2 confirms, Esc cancels. Accepted once the
// lines are changed; the sale window then shows its slip again.
class Tt_mecx : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_mecx(AppContext &ctx, QWidget *parent = nullptr);
    ~Tt_mecx() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirm();

    QLineEdit *m_threshold = nullptr;
    QLineEdit *m_reduction = nullptr;
};

} // namespace mv
