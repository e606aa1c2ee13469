/*
 * Runs the retail checkout of the open sale slip: eight large figure boxes are filled from the
 * slip's own total on first show, and 应收 and 找零 are recomputed through ComputeCheckout whenever an
 * editable box changes. Edits made before m_filled is set are ignored, so the filling in
 * firstShown triggers no partial recomputes. post reads and checks the typed figures, hands
 * PostCheckout to RunPosting and, on success, lets FinishPosting show the change, speak and print
 * as the slip flags ask before accepting. Every close passes through done, which returns the
 * customer display to its idle 0.00.
 */
#include "ui/pos/f_lsjs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/fielderror.h"
#include "core/pos/checkout.h"
#include "core/pos/posting.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/pos/afterposting.h"
#include "ui/widgets/fielderrors.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// All figures are right-aligned at 22 px; read-only ones are bold, so the computed boxes stand
// apart from the editable ones by weight as well as by being read-only.
QLineEdit *Figure(const QString &name, QWidget *parent, bool editable)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(!editable);
    e->setAlignment(Qt::AlignRight);
    QFont f = e->font();
    f.setPixelSize(22);
    f.setBold(!editable);
    e->setFont(f);
    e->setMinimumHeight(36);
    return e;
}

} // namespace

Tt_lsjs::Tt_lsjs(AppContext &ctx, const SaleSlipInfo &slip, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_slip(slip)
{
    setObjectName(u"Tt_lsjs"_s);
    setWindowTitle(u"零售结算"_s);
    buildLayout();
}

Tt_lsjs::~Tt_lsjs() = default;

void Tt_lsjs::buildLayout()
{
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_totalBox = Figure(u"edtTotal"_s, this, false);
    m_receivable = Figure(u"edtReceivable"_s, this, false);
    m_discount = Figure(u"edtDiscount"_s, this, true);
    m_wallet = Figure(u"edtWallet"_s, this, true);
    m_bank = Figure(u"edtBank"_s, this, true);
    m_tendered = Figure(u"edtTendered"_s, this, true);
    m_roundOff = Figure(u"edtRoundOff"_s, this, true);
    m_change = Figure(u"edtChange"_s, this, false);
    m_change->setStyleSheet(u"color: #c00000;"_s);
    // Only digits are accepted, the empty text included, so the discount can carry no sign or
    // decimal point; an emptied box is refilled with 100 by discountEdited.
    m_discount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), this));
    const QList<std::pair<QString, QLineEdit *>> rows = {
        {u"合计"_s, m_totalBox},
        {u"应收"_s, m_receivable},
        {u"整单折扣"_s, m_discount},
        {u"充值卡"_s, m_wallet},
        {u"银联卡"_s, m_bank},
        {u"实收"_s, m_tendered},
        {u"手动抹零金额"_s, m_roundOff},
        {u"找零"_s, m_change},
    };
    for (const auto &[caption, box] : rows) {
        auto *label = new QLabel(caption, this);
        QFont f = label->font();
        f.setPixelSize(18);
        label->setFont(f);
        form->addRow(label, box);
        // The filter sits on every box, read-only ones included, so Enter in any of them is routed
        // by eventFilter.
        box->installEventFilter(this);
    }
    root->addLayout(form);

    auto *buttons = new QHBoxLayout;
    m_post = new QPushButton(u"结算(F2)"_s, this);
    m_post->setObjectName(u"btnPost"_s);
    m_cancel = new QPushButton(u"取消(Esc)"_s, this);
    m_cancel->setObjectName(u"btnCancel"_s);
    for (QPushButton *b : {m_post, m_cancel}) {
        b->setMinimumHeight(40);
        // Both buttons are autoDefault, so Enter on whichever button holds focus presses that
        // button.
        b->setAutoDefault(true);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    m_totalBox->setMinimumWidth(260);

    connect(m_post, &QPushButton::clicked, this, &Tt_lsjs::post);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // F2 clicks the button rather than calling post directly, so it takes the same path as the
    // mouse.
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, m_post, &QPushButton::click);

    // An emptied amount box is 0 again at once; the wallet and bank boxes also mend an emptied
    // round-off.
    for (QLineEdit *box : {m_wallet, m_bank, m_tendered, m_roundOff}) {
        // One connection per box; the captured box tells the lambda which text to refill.
        connect(box, &QLineEdit::textChanged, this, [this, box](const QString &text) {
            if (!m_filled)
                return;
            if (text.isEmpty()) {
                box->setText(u"0"_s);
                return; // the change of text comes back here
            }
            if ((box == m_wallet || box == m_bank) && m_roundOff->text().isEmpty())
                m_roundOff->setText(u"0"_s);
            recompute();
        });
    }
    connect(m_discount, &QLineEdit::textChanged, this, &Tt_lsjs::discountEdited);
    connect(m_discount, &QLineEdit::editingFinished, this, [this] {
        // Rewrites the text only when the settled form differs, so an already settled discount
        // causes no extra textChanged and recompute.
        const QString settled = SettledDiscountText(m_discount->text());
        if (settled != m_discount->text())
            m_discount->setText(settled);
    });
    connect(m_tendered, &QLineEdit::editingFinished, this, &Tt_lsjs::tenderedLeft);
}

// The total is read once here and kept in m_total for every later compute and the posting's
// checks, so later edits never reread the slip.
void Tt_lsjs::firstShown()
{
    // The slip's own total, summed as the posting sums it.
    guarded([&] {
        m_total = OpenSaleSlipTotal(context().db());
    });
    const QString total = TotalText(m_total);
    // All boxes are set while m_filled is still false, so their textChanged handlers return at
    // once; the single recompute below runs over the complete set. For a total of 58.00, tendered
    // starts at 58.00, wallet, bank and round-off at 0, discount at 100.
    m_discount->setText(u"100"_s);
    m_bank->setText(u"0"_s);
    m_wallet->setText(u"0"_s);
    m_roundOff->setText(u"0"_s);
    m_totalBox->setText(total);
    m_tendered->setText(total);
    m_filled = true;
    recompute();
    // With tendered preselected, typing replaces it; for an exact cash payment, Enter moves focus
    // to post and a second Enter posts.
    m_tendered->selectAll();
    m_tendered->setFocus();
    context().display().send(DisplayMode::Total, total);
}

void Tt_lsjs::done(int result)
{
    // done sees every close, accepted or rejected, so the display never keeps showing this sale's
    // figures.
    context().display().send(DisplayMode::Idle, u"0.00"_s);
    Tt_base_1::done(result);
}

bool Tt_lsjs::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves discount, bank card and round-off to tendered, wallet to bank card, and
            // any other box to the post button.
            if (watched == m_discount || watched == m_bank || watched == m_roundOff)
                m_tendered->setFocus();
            else if (watched == m_wallet)
                m_bank->setFocus();
            else // tendered, receivable, total, change
                m_post->setFocus();
            // Consuming Enter keeps it from reaching the dialog's default-button handling, which
            // would otherwise press an autoDefault button from inside a box.
            return true;
        }
    }
    return Tt_base_1::eventFilter(watched, event);
}

void Tt_lsjs::discountEdited(const QString &text)
{
    // An emptied discount is set back to 100; that change comes back through this slot and
    // recomputes on its second pass.
    if (!m_filled)
        return;
    if (text.isEmpty()) {
        m_discount->setText(u"100"_s);
        return;
    }
    recompute();
}

CheckoutFigures Tt_lsjs::typedFigures() const
{
    // The texts are passed in the order discount, wallet, bank card, tendered, round-off.
    return ReadCheckoutTexts({m_discount->text(),
                              m_wallet->text(),
                              m_bank->text(),
                              m_tendered->text(),
                              m_roundOff->text()});
}

// 应收 and 找零 by the calculation the posting books.
void Tt_lsjs::recompute()
{
    CheckoutFigures f;
    try {
        f = typedFigures();
    } catch (const FieldError &) {
        return; // refused when posting; the figures shown stay as they were
    }
    // Both shown figures come from one draft over the same m_total, so 应收 and 找零 always agree.
    const CheckoutDraft draft = ComputeCheckout(m_total, f);
    m_receivable->setText(ReceivableText(draft.receivable));
    m_change->setText(ChangeText(draft.change));
}

void Tt_lsjs::tenderedLeft()
{
    // A tendered box left empty becomes 0 before the display shows the tendered amount.
    if (m_tendered->text().isEmpty())
        m_tendered->setText(u"0"_s);
    context().display().send(DisplayMode::Tendered, m_tendered->text());
}

void Tt_lsjs::post()
{
    // Figures are read and checked before anything is posted; a FieldError's key is mapped to its
    // box so ShowFieldError can point the cashier at it.
    CheckoutFigures f;
    try {
        f = typedFigures();
        CheckCheckoutFigures(ComputeCheckout(m_total, f));
    } catch (const FieldError &e) {
        ShowFieldError(context(),
                       this,
                       e,
                       {{u"discount"_s, m_discount},
                        {u"wallet"_s, m_wallet},
                        {u"bankCard"_s, m_bank},
                        {u"tendered"_s, m_tendered},
                        {u"roundOff"_s, m_roundOff}});
        return;
    }
    // Brings 应收 and 找零 in line with exactly the figures about to be posted.
    recompute();

    CheckoutInput input;
    input.slip.card = m_slip.card;
    input.slip.businessDate = m_slip.businessDate;
    input.slip.memo = m_slip.memo;
    input.slip.defaultGuide = m_slip.guide;
    // The drawer is handed over only when the sale window asked for it; otherwise the pointer is
    // null.
    input.slip.drawer = m_slip.openDrawer ? &context().drawer() : nullptr;
    input.discount = f.discount;
    input.wallet = f.wallet;
    input.bankCard = f.bankCard;
    input.tendered = f.tendered;
    input.roundOff = f.roundOff;

    m_outcome = RunPosting(
        context(),
        this,
        [&] {
            return PostCheckout(context().db(), context().session(), context().clock(), input);
        },
        [&](const UserError &) {
            // A short payment goes back to 实收; the stored-value refusals to 充值卡.
            if (ComputeCheckout(m_total, f).isShort()) {
                m_tendered->selectAll();
                m_tendered->setFocus();
            } else {
                m_wallet->setFocus();
            }
        });
    if (!m_outcome)
        return;
    AfterPosting after;
    // Only this checkout shows the change after posting; announcing and printing follow the flags
    // handed in by the sale window.
    after.showChange = true;
    after.announce = m_slip.announce;
    after.printReceipt = m_slip.printReceipt;
    FinishPosting(context(), this, *m_outcome, after);
    accept();
}

} // namespace mv
