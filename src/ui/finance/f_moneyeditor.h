#pragma once

#include <memory>
#include <optional>

#include "core/finance/movements.h"
#include "core/finance/overview.h"
#include "ui/context/f_base_1.h"
#include "ui/widgets/pickers.h"

class QLineEdit;

namespace Ui {
class MoneyEditor;
}

namespace mv {

// What distinguishes one money-movement editor from another: the movements of its two radio
// buttons (or its only movement), its captions and the modes it opens its choosers and the
// income/expense overview in.
struct MoneyEditorDef
{
    QString objectName;
    QString title;
    MovementKind first;                 // rb1, checked at opening
    std::optional<MovementKind> second; // rb2; none: no radio buttons
    QString firstCaption, secondCaption;
    QString openingAccountCaption; // the account caption before a radio button is touched
    QString remarkCaption;
    std::optional<ChooserFor> customerChooser; // none: no counterparty box (booked to "账户往来")
    ChooserFor accountChooser = ChooserFor::BankMovement;
    IncomeExpense::Mode overview = IncomeExpense::BankMovements;
    QString helpPage;
};

// The one shape of the money-movement editors: counterparty, account, amount, handler, date,
// remark and settlement ticket, with "保存", "明细", "退出" and "帮助". Choosing happens only
// through the choosers: the chooser boxes are read-only, Enter in one moves on when it is filled
// and opens its chooser when it is empty, Backspace empties it.
class MoneyEditor : public Tt_base_1
{
    Q_OBJECT
public:
    MoneyEditor(AppContext &ctx, MoneyEditorDef def, QWidget *parent = nullptr);
    ~MoneyEditor() override;

    const MoneyEditorDef &definition() const
    {
        return m_def;
    }
    MovementKind kind() const;
    // What the overview opened by "明细" lists: the counterparty (the bank editor: none).
    QString counterparty() const;

    void save();
    void showDetail();
    void chooseCounterparty();
    void chooseAccount();
    void chooseHandler();

protected:
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relabel();
    void choose(QLineEdit *box);

    MoneyEditorDef m_def;
    std::unique_ptr<Ui::MoneyEditor> m_ui;
};

// "银行存取" ("账户存取"): deposit ("存入") into or withdrawal ("取出") from an account.
class Tt_yh_cq : public MoneyEditor
{
    Q_OBJECT
public:
    Tt_yh_cq(AppContext &ctx, QWidget *parent = nullptr);
};
// "对外借入单": borrowing ("借入") and repaying ("还款").
class Tt_dwjr : public MoneyEditor
{
    Q_OBJECT
public:
    Tt_dwjr(AppContext &ctx, QWidget *parent = nullptr);
};
// "对外借出单": lending ("借出") and recovering ("收回").
class Tt_dwjc : public MoneyEditor
{
    Q_OBJECT
public:
    Tt_dwjc(AppContext &ctx, QWidget *parent = nullptr);
};
// "其它收入单".
class Tt_qtsr : public MoneyEditor
{
    Q_OBJECT
public:
    Tt_qtsr(AppContext &ctx, QWidget *parent = nullptr);
};
// "其它支出单".
class Tt_qtzc : public MoneyEditor
{
    Q_OBJECT
public:
    Tt_qtzc(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace mv
