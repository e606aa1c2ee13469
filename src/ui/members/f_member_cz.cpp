/*
 * Runs one balance operation on one member, in a dialog whose texts and boxes follow the opening
 * mode. arrange shows the amount box, adds the money box for a conversion or swaps in the card box
 * for a transfer, sets number validators and makes Enter in the last box confirm. firstShown loads
 * the member's name, card, uses, points and wallet. confirm packs the mode and the box texts into
 * a BalanceInput for PostBalanceOperation. When points are short it asks whether to go on and
 * posts again with allowShortPoints; on completion it stores the card to show and accepts.
 */
#include "ui/members/f_member_cz.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include "core/fielderror.h"
#include "core/members/members.h"
#include "core/members/recharge.h"
#include "core/text/numbers.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/widgets/entermoves.h"
#include "ui/widgets/fielderrors.h"
#include "ui/widgets/querywindow.h"
#include "ui_f_member_cz.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

struct ModeText
{
    QString title;
    QString heading;
    QString label;
};

// Texts for each mode number; mode 1 and any unlisted number get the recharge texts.
ModeText TextOf(int mode)
{
    switch (mode) {
    case 2:
        return {u"积分调整"_s, u"会员积分调整"_s, u"积分"_s};
    case 3:
        return {u"现金奖励"_s, u"会员现金奖励"_s, u"现金"_s};
    case 4:
        return {u"积分转换"_s, u"会员积分转换"_s, u"积分"_s};
    case 5:
        return {u"会员过户"_s, u"会员过户"_s, u"卡号"_s};
    case 6:
        return {u"次数充值"_s, u"次数充值"_s, u"次数"_s};
    default:
        return {u"会员充值"_s, u"会员充值"_s, u"充值"_s};
    }
}

} // namespace

Tt_member_cz::Tt_member_cz(AppContext &ctx, int mode, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_member_cz>())
{
    // Modes outside 1..6 become Recharge, so mode 9 opens a recharge. The mode is set before
    // arrange, because arrange reads mode().
    setMode(mode < Recharge || mode > UseRecharge ? Recharge : mode);
    setObjectName(u"Tt_member_cz"_s);
    m_ui->setupUi(this);
    arrange();

    connect(m_ui->btn1, &QPushButton::clicked, this, &Tt_member_cz::confirm);
    connect(m_ui->btn2, &QPushButton::clicked, this, &QDialog::reject);
}

Tt_member_cz::~Tt_member_cz() = default;

void Tt_member_cz::arrange()
{
    const ModeText text = TextOf(mode());
    setWindowTitle(text.title);
    m_ui->cxlbl1->setText(text.heading);
    QFont heading = m_ui->cxlbl1->font();
    heading.setPixelSize(18);
    heading.setBold(true);
    m_ui->cxlbl1->setFont(heading);
    m_ui->cxlbl2->setText(text.label);

    const bool conversion = mode() == Conversion;
    const bool transfer = mode() == Transfer;
    // A transfer replaces the amount box with the card box; a conversion adds the second amount
    // box with its labels.
    m_ui->cxclcdt1->setVisible(!transfer);
    m_ui->cxlbl3->setVisible(conversion);
    m_ui->cxclcdt2->setVisible(conversion);
    m_ui->cxlbl4->setVisible(conversion);
    m_ui->cxtxtdt1->setVisible(transfer);
    m_ui->cxclcdt1->setMaximumWidth(conversion ? 120 : 200);
    m_ui->cxtxtdt1->setMinimumWidth(220);
    m_ui->cxlbl2->setBuddy(transfer ? m_ui->cxtxtdt1 : m_ui->cxclcdt1);

    // Amounts may be negative; counts are whole numbers.
    const QString number = mode() == UseRecharge ? u"-?\\d{0,9}"_s : u"-?\\d{0,12}(\\.\\d{0,6})?"_s;
    for (QLineEdit *box : {m_ui->cxclcdt1, m_ui->cxclcdt2}) {
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(number), box));
        // Both boxes start at 0, including the money box in modes where it is hidden.
        box->setText(u"0"_s);
        box->setAlignment(Qt::AlignRight);
    }
    // Enter goes from the points to the money of a conversion; Enter in the last box confirms.
    if (conversion) {
        auto *enter = new EnterMoves(this);
        enter->link(m_ui->cxclcdt1, m_ui->cxclcdt2);
    }
    // last is the box the operator fills last: the card box for a transfer, the money box for a
    // conversion, otherwise the amount box.
    QLineEdit *last = transfer ? m_ui->cxtxtdt1 : conversion ? m_ui->cxclcdt2 : m_ui->cxclcdt1;
    connect(last, &QLineEdit::returnPressed, this, &Tt_member_cz::confirm);
}

void Tt_member_cz::firstShown()
{
    load();
    // Focus starts in the box the operation is typed into, with its text selected so typing
    // replaces it.
    QLineEdit *first = mode() == Transfer ? m_ui->cxtxtdt1 : m_ui->cxclcdt1;
    first->setFocus();
    first->selectAll();
}

void Tt_member_cz::keyPressEvent(QKeyEvent *event)
{
    // F2 from any box: the boxes leave the key to the dialog.
    if (event->key() == Qt::Key_F2) {
        confirm();
        return;
    }
    Tt_base_1::keyPressEvent(event);
}

void Tt_member_cz::load()
{
    // The id is taken from the opening only when none was set; a member that does not load leaves
    // the display boxes as they are.
    if (m_memberId == 0)
        m_memberId = opening().recordId();
    guarded([&] {
        const std::optional<Member> m = LoadMember(context().db(), m_memberId);
        if (!m)
            return;
        m_ui->cxtxtdt2->setText(m->name);
        m_ui->cxtxtdt3->setText(m->card);
        m_ui->cxtxtdt4->setText(QString::number(m->uses));
        m_ui->cxtxtdt5->setText(PlainNumber(m->points));
        m_ui->cxtxtdt6->setText(Fixed(m->wallet, 2));
    });
}

void Tt_member_cz::confirm()
{
    BalanceInput in;
    in.operation = static_cast<BalanceOperation>(mode());
    // The card sent is the one loaded into cxtxtdt3. Every box text goes as typed, including the
    // texts of hidden boxes.
    in.card = m_ui->cxtxtdt3->text();
    in.amount = m_ui->cxclcdt1->text();
    in.money = m_ui->cxclcdt2->text();
    in.toCard = m_ui->cxtxtdt1->text();
    const FieldBoxes boxes = {{BalanceField::kAmount, m_ui->cxclcdt1},
                              {BalanceField::kMoney, m_ui->cxclcdt2},
                              {BalanceField::kToCard, m_ui->cxtxtdt1}};
    // The loop repeats only after a ShortPoints question is answered Yes, posting again with
    // allowShortPoints set; every other path returns.
    for (;;) {
        try {
            BalanceResult result;
            if (!guarded([&] {
                    result = PostBalanceOperation(
                        context().db(), context().session(), context().clock(), in);
                }))
                return;
            // A card that no longer matches a member: nothing happens.
            if (!result.done)
                return;
            // shownCard is set only on success, just before accept, so the member list reads it
            // only from an accepted dialog.
            m_shownCard = result.showCard;
            accept();
            return;
        } catch (const ShortPoints &e) {
            if (context().prompt().question(this, kSmallTip, e.message()) != Prompt::Answer::Yes)
                return;
            in.allowShortPoints = true;
        } catch (const FieldError &e) {
            // A FieldError marks whichever of the amount, money or card boxes belongs to its
            // field.
            ShowFieldError(context(), this, e, boxes);
            return;
        }
    }
}

} // namespace mv
