#pragma once

#include <memory>

#include "ui/pos/f_jfjs.h"
#include "ui/pos/posslipwindow.h"

class QLabel;
class QTimer;

namespace mv {

class ReminderService;

// "POS零售出库单": the point-of-sale window. The cashier builds the open slip (t_sale) line by
// line: items found by barcode (added at once in scanner mode), pinyin code, name, own code or id
// through the catalogue picker, priced by the member price rule of the chosen member; lines are
// edited, deleted, voided or made gifts; F8 opens the checkout. Keyboard first: every command
// has its F-key or Enter path. While open, a one-second timer plays the queued sounds and checks
// the schedule reminders.
class Tt_sale : public PosSlipWindow
{
    Q_OBJECT
public:
    Tt_sale(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_sale() override;

    // After a posting made elsewhere (checkout, settlements, hold): the last-bill labels take
    // the receivable (and the change, when given), the slip's totals are read again, the member,
    // memo and guide fields are cleared and the focus goes to the code box.
    void resetAfterPosting(const QString &receivable, const QString &change);

protected:
    void done(int result) override;
    bool lookupAtOnce(int mode) override;
    void lineAdded(const QString &priceText) override;
    void firstShown() override;
    void namedClosed() override;
    void voidSlip() override;

private:
    void buildCommands();
    void makeGift();
    void checkout();
    void holdSlip();
    void settle(Tt_jfjs::Kind kind);
    SaleSlipInfo slipInfo() const;
    void takeRetrievedSlip(const QString &card, const QString &guide);
    void refreshHeldNotice();
    void settleByPoints();
    void settleByUseCount();

    QLabel *m_held = nullptr;
    QTimer *m_timer = nullptr;
    std::unique_ptr<ReminderService> m_reminders;
};

} // namespace mv
