/*
 * Builds the money-movement editors from one form. MoneyEditor shows or hides the counterparty
 * widgets and radio buttons and sets captions from a MoneyEditorDef, and each of five subclasses
 * passes a definition made by Def. The chooser boxes are filled only from picker windows opened
 * through OpenWindow, with Enter and the picks moving focus along a path that differs when there
 * is no counterparty box. save gathers the form into a MovementInput for PostMovement and maps
 * field errors back onto their boxes; showDetail opens the income/expense overview.
 */
#include "ui/finance/f_moneyeditor.h"

#include <QKeyEvent>

#include "core/admin/rights.h"
#include "core/fielderror.h"
#include "core/pos/posting.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/context/launcher.h"
#include "ui/context/windowopener.h"
#include "ui/widgets/entermoves.h"
#include "ui/widgets/fielderrors.h"
#include "ui/widgets/pickers.h"
#include "ui_f_moneyeditor.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Both the right that guards the 明细 overview and the word used in its refusal text.
const QString kOverviewRight = u"收支一览表"_s;

} // namespace

MoneyEditor::MoneyEditor(AppContext &ctx, MoneyEditorDef def, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_def(std::move(def))
    , m_ui(std::make_unique<Ui::MoneyEditor>())
{
    m_ui->setupUi(this);
    setObjectName(m_def.objectName);
    setWindowTitle(m_def.title);
    m_ui->groupMain->setTitle(m_def.title);

    // The counterparty label, box and button exist only when the definition has a customer
    // chooser; Def leaves it empty for the bank editor.
    const bool counterparty = m_def.customerChooser.has_value();
    for (QWidget *w : {static_cast<QWidget *>(m_ui->cxlbl1),
                       static_cast<QWidget *>(m_ui->cxtxtdt1),
                       static_cast<QWidget *>(m_ui->btnCounterparty)})
        w->setVisible(counterparty);
    // rb1 starts checked so kind() gives the first movement; the account caption starts from
    // openingAccountCaption and only follows the movement once relabel runs.
    const bool radios = m_def.second.has_value();
    m_ui->rb1->setVisible(radios);
    m_ui->rb2->setVisible(radios);
    m_ui->rb1->setText(m_def.firstCaption);
    m_ui->rb2->setText(m_def.secondCaption);
    m_ui->rb1->setChecked(true);
    m_ui->cxlbl7->setText(m_def.remarkCaption);
    m_ui->cxlbl5->setText(m_def.openingAccountCaption);
    m_ui->cxlbl3->setText(Movement(m_def.first).amountLabel);
    connect(m_ui->rb1, &QRadioButton::toggled, this, &MoneyEditor::relabel);

    // The counterparty, handler and account boxes go through eventFilter, which keeps typing out
    // of them.
    for (QLineEdit *box : {m_ui->cxtxtdt1, m_ui->cxtxtdt2, m_ui->cxtxtdt5})
        box->installEventFilter(this);
    auto *enter = new EnterMoves(this);
    // Enter order with a counterparty: amount to handler, date to remark, remark to save; without
    // one: amount to remark, remark to cxtxtdt4, date to account. cxtxtdt4 leads to save in both.
    if (counterparty) {
        enter->link(m_ui->cxclcdt3, m_ui->cxtxtdt2);
        enter->link(m_ui->cxtxtdt3, m_ui->btnSave);
        enter->link(m_ui->cxdtdt1, m_ui->cxtxtdt3);
    } else {
        enter->link(m_ui->cxclcdt3, m_ui->cxtxtdt3);
        enter->link(m_ui->cxtxtdt3, m_ui->cxtxtdt4);
        enter->link(m_ui->cxdtdt1, m_ui->cxtxtdt5);
    }
    enter->link(m_ui->cxtxtdt4, m_ui->btnSave);

    connect(m_ui->btnCounterparty, &QToolButton::clicked, this, &MoneyEditor::chooseCounterparty);
    connect(m_ui->btnAccount, &QToolButton::clicked, this, &MoneyEditor::chooseAccount);
    connect(m_ui->btnHandler, &QToolButton::clicked, this, &MoneyEditor::chooseHandler);
    connect(m_ui->btnSave, &QPushButton::clicked, this, &MoneyEditor::save);
    connect(m_ui->btnDetail, &QPushButton::clicked, this, &MoneyEditor::showDetail);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnHelp, &QPushButton::clicked, this, [this] {
        OpenHelpPage(context().launcher(), context().prompt(), this, m_def.helpPage);
    });
}

MoneyEditor::~MoneyEditor() = default;

MovementKind MoneyEditor::kind() const
{
    // The second movement only when one is defined and rb2 is checked; single-movement editors
    // always give the first.
    return m_def.second && m_ui->rb2->isChecked() ? *m_def.second : m_def.first;
}

QString MoneyEditor::counterparty() const
{
    return m_ui->cxtxtdt1->text().trimmed();
}

void MoneyEditor::firstShown()
{
    // Runs once at first showing: the date starts at the context clock's today, and focus at the
    // counterparty box or, without one, the handler box.
    m_ui->cxdtdt1->setDate(context().clock().today());
    (m_def.customerChooser.has_value() ? m_ui->cxtxtdt1 : m_ui->cxtxtdt2)->setFocus();
}

void MoneyEditor::relabel()
{
    const MovementDef &def = Movement(kind());
    m_ui->cxlbl5->setText(def.accountLabel);
    m_ui->cxlbl3->setText(def.amountLabel);
}

bool MoneyEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on a line edit are handled: Enter goes to choose, Backspace empties the
    // box, Tab, Backtab and Escape pass through to normal handling, and every other key is
    // swallowed.
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box || event->type() != QEvent::KeyPress)
        return Tt_base_1::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(box);
        return true;
    case Qt::Key_Backspace:
        box->clear();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return false;
    default:
        return true; // nothing is typed into a chooser box
    }
}

// Enter in a chooser box: on to the next box when it is filled, else its chooser.
void MoneyEditor::choose(QLineEdit *box)
{
    // bank means no counterparty box. An empty box opens its picker, the last branch being the
    // handler box; a filled one moves on: counterparty to account, account to amount, handler to
    // account in the bank editor and to remark otherwise.
    const bool bank = !m_def.customerChooser;
    if (box->text().trimmed().isEmpty()) {
        if (box == m_ui->cxtxtdt1)
            chooseCounterparty();
        else if (box == m_ui->cxtxtdt5)
            chooseAccount();
        else
            chooseHandler();
        return;
    }
    if (box == m_ui->cxtxtdt1)
        m_ui->cxtxtdt5->setFocus();
    else if (box == m_ui->cxtxtdt5)
        m_ui->cxclcdt3->setFocus();
    else
        (bank ? static_cast<QWidget *>(m_ui->cxtxtdt5) : m_ui->cxtxtdt3)->setFocus();
}

void MoneyEditor::chooseCounterparty()
{
    // A refused or unavailable window, a window that is not a CustomerPicker, or no pick leaves
    // the box as it was; the other two choosers behave the same way.
    const auto w = OpenWindow(context(), this, u"Tt_company_info"_s, *m_def.customerChooser);
    const auto *picker = dynamic_cast<const CustomerPicker *>(w.get());
    if (!picker || !picker->pickedCustomer())
        return;
    m_ui->cxtxtdt1->setText(*picker->pickedCustomer());
    m_ui->cxtxtdt5->setFocus();
}

void MoneyEditor::chooseAccount()
{
    const auto w = OpenWindow(context(), this, u"Tt_yh_detail"_s, m_def.accountChooser);
    const auto *picker = dynamic_cast<const AccountPicker *>(w.get());
    if (!picker || !picker->pickedAccount())
        return;
    m_ui->cxtxtdt5->setText(*picker->pickedAccount());
    // The amount is selected so the next keys replace it.
    m_ui->cxclcdt3->selectAll();
    m_ui->cxclcdt3->setFocus();
}

void MoneyEditor::chooseHandler()
{
    // The handler picker always opens in the same mode; the picked user's name fills the box and
    // focus moves as Enter in a filled handler box would.
    const auto w = OpenWindow(context(), this, u"Tt_user_info"_s, HandlerChooser::MoneyEditor);
    const auto *picker = dynamic_cast<const UserPicker *>(w.get());
    if (!picker || !picker->pickedUser())
        return;
    m_ui->cxtxtdt2->setText(picker->pickedUser()->name);
    (!m_def.customerChooser ? static_cast<QWidget *>(m_ui->cxtxtdt5) : m_ui->cxtxtdt3)->setFocus();
}

void MoneyEditor::save()
{
    MovementInput in;
    in.kind = kind();
    in.counterparty = m_ui->cxtxtdt1->text();
    in.handler = m_ui->cxtxtdt2->text();
    in.account = m_ui->cxtxtdt5->text();
    in.amount = m_ui->cxclcdt3->text();
    in.date = m_ui->cxdtdt1->date();
    in.remark = m_ui->cxtxtdt3->text();
    try {
        // A false result from guarded keeps the editor open; a FieldError naming one of the four
        // mapped fields returns the operator to that box.
        if (!guarded([&] {
                PostMovement(context().db(), context().session(), context().clock(), in);
            }))
            return;
    } catch (const FieldError &e) {
        ShowFieldError(context(),
                       this,
                       e,
                       {{MovementField::Counterparty, m_ui->cxtxtdt1},
                        {MovementField::Handler, m_ui->cxtxtdt2},
                        {MovementField::Account, m_ui->cxtxtdt5},
                        {MovementField::Amount, m_ui->cxclcdt3}});
        return;
    } catch (const UserError &e) {
        // Rolled back: the editor keeps every entry for another try.
        context().prompt().error(this, kTip, e.message());
        return;
    }
    // Reached only after a successful post; accept() closes the editor with an accepted result.
    context().prompt().info(this, kTip, u"操作成功"_s);
    accept();
}

void MoneyEditor::showDetail()
{
    // The overview needs a subject: the account box in the bank editor, else the counterparty box;
    // nothing opens while it is empty. The counterparty text is passed as the opening value either
    // way, empty in the bank editor.
    const bool bank = !m_def.customerChooser;
    if ((bank ? m_ui->cxtxtdt5 : m_ui->cxtxtdt1)->text().trimmed().isEmpty())
        return;
    OpenWindow(context(),
               this,
               u"Tt_sz_detail"_s,
               WindowOpening(m_def.overview).withValue(counterparty()),
               {kOverviewRight, RefusalText(RefusalWording::Manager, kOverviewRight)});
}

namespace {

MoneyEditorDef Def(const QString &objectName,
                   const QString &title,
                   MovementKind first,
                   std::optional<MovementKind> second,
                   const QString &openingAccount,
                   ChooserFor chooser,
                   IncomeExpense::Mode overview,
                   bool counterparty = true)
{
    MoneyEditorDef d;
    d.objectName = objectName;
    d.title = title;
    d.first = first;
    d.second = second;
    d.firstCaption = Movement(first).jslx;
    d.secondCaption = second ? Movement(*second).jslx : QString();
    d.openingAccountCaption = openingAccount;
    // Remark caption: plain 摘要 for two-movement or no-counterparty editors, else the first
    // movement's category before 摘要, as for Tt_qtsr and Tt_qtzc.
    d.remarkCaption = second || !counterparty ? u"摘要"_s : Movement(first).category() + u"摘要"_s;
    // One chooser mode serves both pickers; leaving customerChooser empty is what hides the
    // counterparty widgets.
    if (counterparty)
        d.customerChooser = chooser;
    d.accountChooser = chooser;
    d.overview = overview;
    d.helpPage = title;
    return d;
}

} // namespace

Tt_yh_cq::Tt_yh_cq(AppContext &ctx, QWidget *parent)
    : MoneyEditor(ctx,
                  Def(u"Tt_yh_cq"_s,
                      u"账户存取"_s,
                      MovementKind::Deposit,
                      MovementKind::Withdrawal,
                      u"存入账户"_s,
                      ChooserFor::BankMovement,
                      IncomeExpense::BankMovements,
                      false),
                  parent)
{}

Tt_dwjr::Tt_dwjr(AppContext &ctx, QWidget *parent)
    : MoneyEditor(ctx,
                  Def(u"Tt_dwjr"_s,
                      u"对外借入单"_s,
                      MovementKind::Borrow,
                      MovementKind::Repay,
                      u"收款账户"_s,
                      ChooserFor::Borrowing,
                      IncomeExpense::Borrowing),
                  parent)
{}

Tt_dwjc::Tt_dwjc(AppContext &ctx, QWidget *parent)
    : MoneyEditor(ctx,
                  Def(u"Tt_dwjc"_s,
                      u"对外借出单"_s,
                      MovementKind::Lend,
                      MovementKind::Recover,
                      u"支出账户"_s,
                      ChooserFor::Lending,
                      IncomeExpense::Lending),
                  parent)
{}

// Passing {} as the second movement hides both radio buttons.
Tt_qtsr::Tt_qtsr(AppContext &ctx, QWidget *parent)
    : MoneyEditor(ctx,
                  Def(u"Tt_qtsr"_s,
                      u"其它收入单"_s,
                      MovementKind::OtherIncome,
                      {},
                      u"收入账户"_s,
                      ChooserFor::OtherIncome,
                      IncomeExpense::OtherIncome),
                  parent)
{}

Tt_qtzc::Tt_qtzc(AppContext &ctx, QWidget *parent)
    : MoneyEditor(ctx,
                  Def(u"Tt_qtzc"_s,
                      u"其它支出单"_s,
                      MovementKind::OtherExpense,
                      {},
                      u"支出账户"_s,
                      ChooserFor::OtherExpense,
                      IncomeExpense::OtherExpense),
                  parent)
{}

} // namespace mv
