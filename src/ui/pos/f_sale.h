#pragma once

#include <memory>

#include "ui/context/f_base_1.h"
#include "ui/pos/f_jfjs.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace mv {

class DataGrid;
class ReminderService;
struct SlipMember;

// "POS零售出库单": the point-of-sale window. The cashier builds the open slip (t_sale) line by
// line: items found by barcode (added at once in scanner mode), pinyin code, name, own code or id
// through the catalogue picker, priced by the member price rule of the chosen member; lines are
// edited, deleted, voided or made gifts; F8 opens the checkout. Keyboard first: every command
// has its F-key or Enter path. While open, a one-second timer plays the queued sounds and checks
// the schedule reminders.
class Tt_sale : public Tt_base_1
{
    Q_OBJECT
public:
    Tt_sale(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_sale() override;

    // After a posting made elsewhere (checkout, settlements, hold): the last-bill labels take
    // the receivable (and the change, when given), the slip's totals are read again, the member,
    // memo and guide fields are cleared and the focus goes to the code box.
    void resetAfterPosting(const QString &receivable, const QString &change);
    // Fills the member fields (a retrieved held slip, the member picker); nothing clears them.
    void showMember(const std::optional<SlipMember> &member);
    // Reads the slip and its totals again.
    void reloadSlip();

    // The texts other POS dialogs read when they post the slip.
    QString card() const;
    QString memo() const;
    QString guide() const;
    QString memberName() const;
    QString memberPoints() const;
    QDate businessDate() const;
    bool printReceipt() const;
    bool openDrawer() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void buildCommands();
    void applyColours();
    void loadOptions();

    void lookup();
    void codeEntered();
    void addLine();
    void memberNameChanged(const QString &text);
    void pickMember();
    void pickGuide();
    void editLine();
    void deleteLine();
    void voidSlip();
    void makeGift();
    void checkout();
    void kickDrawer();
    void holdSlip();
    void settle(Tt_jfjs::Kind kind);
    SaleSlipInfo slipInfo() const;
    void takeRetrievedSlip(const QString &card, const QString &guide);
    void refreshHeldNotice();
    void settleByPoints();
    void settleByUseCount();
    void openNamed(const QString &name, int mode, const QString &right, const QString &refusal);
    void refreshTotals();
    void clearEntry();
    void showPrice(const QString &price);
    qint64 currentLineId() const;

    QLabel *m_title = nullptr;
    QLabel *m_held = nullptr;
    QLineEdit *m_member = nullptr;
    QLineEdit *m_level = nullptr;
    QLineEdit *m_card = nullptr;
    QLineEdit *m_points = nullptr;
    QLineEdit *m_discount = nullptr;
    QLineEdit *m_wallet = nullptr;
    QLineEdit *m_uses = nullptr;
    QLineEdit *m_guide = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_memo = nullptr;
    QComboBox *m_lookup = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLineEdit *m_price = nullptr;
    QLabel *m_picked = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_lastTotal = nullptr;
    QLabel *m_lastChange = nullptr;
    QCheckBox *m_print = nullptr;
    QCheckBox *m_voice = nullptr;
    QCheckBox *m_drawer = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_checkout = nullptr;
    DataGrid *m_grid = nullptr;
    QMenu *m_menu = nullptr;
    QTimer *m_timer = nullptr;
    std::unique_ptr<ReminderService> m_reminders;

    qint64 m_pickedId = 0;
    int m_lines = 0;
    bool m_fillingMember = false;
    bool m_loading = false;
};

} // namespace mv
