#pragma once

#include <optional>

#include <QDate>

#include "core/pos/checkout.h"
#include "core/pos/posting.h"
#include "ui/context/f_base_1.h"

class QLineEdit;
class QPushButton;

namespace mv {

// What the sale window hands the checkout: the fields a posting and its receipt read. The slip's
// total is read from the slip itself, never from a label.
struct SaleSlipInfo
{
    QString card;
    QString memo;
    QString guide;
    QDate businessDate;
    QString memberName;
    QString memberPoints;
    bool printReceipt = true;
    bool openDrawer = true;
    bool announce = true;
};

// "零售结算": the checkout of the open sale slip. The cashier gives a whole-bill discount and the
// payments (cash, bank card, stored value, round-off) and sees the change; "结算(F2)" posts the
// slip, then shows the change on the customer display, speaks it, prints the receipt and closes.
// A failed posting ("零售失败") keeps the dialog open and the slip as it was.
class Tt_lsjs : public Tt_base_1
{
    Q_OBJECT
public:
    Tt_lsjs(AppContext &ctx, const SaleSlipInfo &slip, QWidget *parent = nullptr);
    ~Tt_lsjs() override;

    // The posted bill, set once the slip was posted.
    const std::optional<PostingResult> &outcome() const
    {
        return m_outcome;
    }

    // "结算(F2)".
    void post();

protected:
    void firstShown() override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void recompute();
    void discountEdited(const QString &text);
    void tenderedLeft();
    CheckoutFigures typedFigures() const; // throws FieldError

    SaleSlipInfo m_slip;
    double m_total = 0;
    QLineEdit *m_totalBox = nullptr;
    QLineEdit *m_receivable = nullptr;
    QLineEdit *m_discount = nullptr;
    QLineEdit *m_wallet = nullptr;
    QLineEdit *m_bank = nullptr;
    QLineEdit *m_tendered = nullptr;
    QLineEdit *m_roundOff = nullptr;
    QLineEdit *m_change = nullptr;
    QPushButton *m_post = nullptr;
    QPushButton *m_cancel = nullptr;
    std::optional<PostingResult> m_outcome;
    // The boxes hold the slip's figures: edits before that are the filling itself.
    bool m_filled = false;
};

} // namespace mv
