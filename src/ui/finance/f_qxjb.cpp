/*
 * Runs the cash-box handover: load reads a CashBoxState when the window is first shown and fills
 * the figures, recompute keeps the balance in step with what is typed as taken out and put in, and
 * settle, from the button or F2, passes the stored state and the typed values to SettleCashBox and
 * closes on success. m_state feeds both recompute and settle, so both rely on load having run.
 */
#include "ui/finance/f_qxjb.h"

#include <QKeyEvent>

#include "core/admin/rights.h"
#include "core/fielderror.h"
#include "core/pos/posting.h"
#include "core/text/numbers.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/context/windowopener.h"
#include "ui/finance/f_qxjb_detail.h"
#include "ui/widgets/fielderrors.h"
#include "ui/widgets/formwait.h"
#include "ui_f_qxjb.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
const QString kHistoryRight = u"钱箱出入款历史"_s;

// The typed amount, an empty or unreadable box counting as 0 for the running figure (the
// settlement itself refuses what is no number).
double Typed(const QLineEdit *box)
{
    // For example " 12.5 " gives 12.5 after trimming, while an empty box or "abc" gives 0.
    bool ok = false;
    const double v = box->text().trimmed().toDouble(&ok);
    return ok ? v : 0;
}
} // namespace

Tt_qxjb::Tt_qxjb(AppContext &ctx, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_qxjb>())
{
    m_ui->setupUi(this);
    setObjectName(u"Tt_qxjb"_s);
    setHelpBox(u"钱箱款出入"_s);
    connect(m_ui->edOut, &QLineEdit::textEdited, this, &Tt_qxjb::recompute);
    connect(m_ui->edIn, &QLineEdit::textEdited, this, &Tt_qxjb::recompute);
    connect(m_ui->btnSettle, &QPushButton::clicked, this, &Tt_qxjb::settle);
    connect(m_ui->btnHistory, &QPushButton::clicked, this, &Tt_qxjb::openHistory);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Enter moves from what is taken out to what is put in, and on to the remark.
    connect(m_ui->edOut, &QLineEdit::returnPressed, m_ui->edIn, [this] {
        m_ui->edIn->selectAll();
        m_ui->edIn->setFocus();
    });
    connect(m_ui->edIn, &QLineEdit::returnPressed, m_ui->edRemark, [this] {
        m_ui->edRemark->setFocus();
    });
}

Tt_qxjb::~Tt_qxjb() = default;

void Tt_qxjb::firstShown()
{
    load();
}

void Tt_qxjb::load()
{
    // When the read fails guarded returns false and the boxes keep what they showed.
    if (!guarded([&] {
            m_state = ReadCashBox(context().db());
        }))
        return;
    const CashBoxState &s = m_state;
    // Without settings the box shows the takings as a plain number, not boxAmount(); either way
    // taken-out starts equal to it and put-in at 0.
    const QString box = s.hasSettings ? Fixed(s.boxAmount(), 2) : PlainNumber(s.takings);
    m_ui->edBox->setText(box);
    m_ui->edOut->setText(box);
    m_ui->edIn->setText(u"0"_s);
    m_ui->edPrevious->setText(s.hasSettings ? Fixed(s.previous, 2) : u"0"_s);
    m_ui->edLastBill->setText(QString::number(s.lastBill));
    m_ui->edTakings->setText(Fixed(s.takings, 2));
    m_ui->edBank->setText(Fixed(s.bank, 2));
    m_ui->edRecharge->setText(Fixed(s.recharge, 2));
    m_ui->edDiscount->setText(Fixed(s.discount, 2));
    m_ui->edRoundOff->setText(Fixed(s.roundOff, 2));
    m_ui->edPaid->setText(Fixed(s.paid, 2));
    m_ui->edChange->setText(Fixed(s.change, 2));
    m_ui->edRebate->setText(Fixed(s.rebate, 2));
    m_ui->edBills->setText(Fixed(s.bills, 0));
    // The balance is computed for these starting values, and the taken-out box is selected so
    // typing replaces it.
    recompute();
    m_ui->edOut->selectAll();
    m_ui->edOut->setFocus();
}

void Tt_qxjb::recompute()
{
    // The balance always starts from m_state.boxAmount(), even when the box showed the takings.
    m_ui->edBalance->setText(
        Fixed(CashBoxBalance(m_state.boxAmount(), Typed(m_ui->edOut), Typed(m_ui->edIn)), 2));
}

void Tt_qxjb::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2) {
        settle();
        return;
    }
    Tt_base_1::keyPressEvent(event);
}

void Tt_qxjb::settle()
{
    // An empty box settles as 0 instead of being refused; any other text goes to the settlement as
    // typed.
    for (QLineEdit *box : {m_ui->edOut, m_ui->edIn})
        if (box->text().trimmed().isEmpty())
            box->setText(u"0"_s);
    const HandoverInput input{m_state,
                              m_ui->edOut->text(),
                              m_ui->edIn->text(),
                              m_ui->edRemark->text(),
                              m_ui->chkBook->isChecked()};
    try {
        // The wait message lasts only while SettleCashBox runs, ending with the try block.
        WaitScope wait(this, u"正在处理钱箱金额，请稍候..."_s);
        SettleCashBox(context().db(), context().session(), context().clock(), input);
    } catch (const FieldError &e) {
        ShowFieldError(
            context(), this, e, {{kTakenOutField, m_ui->edOut}, {kPutInField, m_ui->edIn}});
        return;
    } catch (const UserError &e) {
        context().prompt().error(this, kTip, e.message());
        return;
    } catch (const std::exception &e) {
        ReportFailure(context(), this, e);
        return;
    }
    context().prompt().info(this, kTip, u"结算成功"_s);
    accept();
}

void Tt_qxjb::openHistory()
{
    OpenWindow(context(),
               this,
               u"Tt_qxjb_detail"_s,
               Tt_qxjb_detail::FromCashBox,
               {kHistoryRight, RefusalText(RefusalWording::Manager, kHistoryRight)});
}

} // namespace mv
