/*
 * Redeems a gift for member points. The card box loads the member's name, points, use count,
 * redeemed points and wallet. The gift comes from the gift list in choose mode, which also fills
 * its points and cost. redeem passes card, gift, points and quantity as text to RedeemGift and
 * closes the dialog on success. Enter is handled in eventFilter and moves from card to gift to
 * points or quantity, then to the button, which redeems.
 */
#include "ui/members/f_member_zp.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include "core/fielderror.h"
#include "core/members/gifts.h"
#include "core/members/members.h"
#include "core/text/numbers.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/members/f_zp_detail.h"
#include "ui/widgets/fielderrors.h"
#include "ui/widgets/formwait.h"
#include "ui/widgets/querywindow.h"
#include "ui_f_member_zp.h"

using namespace Qt::StringLiterals;

namespace mv {

Tt_member_zp::Tt_member_zp(AppContext &ctx, int mode, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_member_zp>())
{
    // The mode is set before anything reads it; firstShown depends on it for the member-list card.
    setMode(mode);
    setObjectName(u"Tt_member_zp"_s);
    m_ui->setupUi(this);
    setHelpBox(u"会员赠品(礼品)兑换"_s);
    m_ui->cxlbl0->setStyleSheet(u"color: #b00000;"_s);

    // Digits only: points and quantity are whole numbers here.
    for (QLineEdit *box : {m_ui->cxclcdt1, m_ui->cxclcdt2}) {
        // The validator is owned by its box and allows at most nine digits, with no sign or
        // decimal point.
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,9}"_s), box));
        box->setAlignment(Qt::AlignRight);
    }
    m_ui->cxclcdt3->setAlignment(Qt::AlignRight);
    // Points start at 0, quantity at 1 and cost at 0, the same values redeem fills into empty
    // points and quantity boxes.
    m_ui->cxclcdt1->setText(u"0"_s);
    m_ui->cxclcdt2->setText(u"1"_s);
    m_ui->cxclcdt3->setText(u"0"_s);
    for (QWidget *w : {static_cast<QWidget *>(m_ui->cxtxtdt1),
                       static_cast<QWidget *>(m_ui->cxtxtdt7),
                       static_cast<QWidget *>(m_ui->cxclcdt1),
                       static_cast<QWidget *>(m_ui->cxclcdt2),
                       static_cast<QWidget *>(m_ui->btn1)})
        w->installEventFilter(this);

    connect(m_ui->btn3, &QPushButton::clicked, this, &Tt_member_zp::findMember);
    connect(m_ui->btn4, &QPushButton::clicked, this, &Tt_member_zp::chooseGift);
    connect(m_ui->btn1, &QPushButton::clicked, this, &Tt_member_zp::redeem);
    connect(m_ui->btn2, &QPushButton::clicked, this, &QDialog::reject);
}

Tt_member_zp::~Tt_member_zp() = default;

void Tt_member_zp::firstShown()
{
    // m_card is the default; the member-list mode with a card handed over replaces it.
    QString card = m_card;
    if (mode() == FromMemberList && opening().value.isValid())
        card = opening().value.toString();
    m_ui->cxtxtdt1->setText(card.trimmed());
    // An empty card does no lookup and sets the member boxes to empty and zeros.
    loadMember(card);
    // With a member the operator goes straight to the gift.
    if (m_ui->cxtxtdt2->text().isEmpty() && card.trimmed().isEmpty())
        m_ui->cxtxtdt1->setFocus();
    else
        m_ui->cxtxtdt7->setFocus();
}

bool Tt_member_zp::loadMember(const QString &card)
{
    std::optional<Member> m;
    if (!guarded([&] {
            // A blank card skips the lookup, so m stays empty.
            if (!card.trimmed().isEmpty())
                m = FindMemberByCard(context().db(), card.trimmed());
        }))
        return false;
    // Not found or blank: the name is cleared and the numbers show 0. A failed lookup returns
    // earlier and leaves the boxes unchanged.
    m_ui->cxtxtdt2->setText(m ? m->name : QString());
    m_ui->cxtxtdt3->setText(PlainNumber(m ? m->points : 0));
    m_ui->cxtxtdt4->setText(QString::number(m ? m->usedCount : 0));
    m_ui->cxtxtdt5->setText(PlainNumber(m ? m->redeemedPoints : 0));
    m_ui->cxtxtdt6->setText(PlainNumber(m ? m->wallet : 0));
    if (m)
        m_ui->cxtxtdt1->setText(m->card);
    return m.has_value();
}

void Tt_member_zp::findMember()
{
    // Unlike Enter in the card box, the button refuses an empty card with a message.
    const QString card = m_ui->cxtxtdt1->text().trimmed();
    if (card.isEmpty()) {
        context().prompt().info(this, kTip, u"请输入检查会员卡号"_s);
        m_ui->cxtxtdt1->setFocus();
        return;
    }
    if (loadMember(card)) {
        m_ui->cxtxtdt7->setFocus();
        return;
    }
    context().prompt().info(this, kTip, u"请检查会员卡号输入是否正确"_s);
    m_ui->cxtxtdt1->setFocus();
}

void Tt_member_zp::chooseGift()
{
    Tt_zp_detail list(context(), Tt_zp_detail::Choose, this);
    // Cancelling, or closing the list without a pick, leaves the gift boxes as they were.
    if (list.exec() != QDialog::Accepted || !list.pickedGift())
        return;
    const Gift &g = *list.pickedGift();
    m_ui->cxtxtdt7->setText(g.name);
    m_ui->cxclcdt1->setText(PlainNumber(g.points));
    m_ui->cxclcdt3->setText(PlainNumber(g.cost));
    m_ui->cxclcdt2->setFocus();
    // The quantity is selected so the operator can type over it at once.
    m_ui->cxclcdt2->selectAll();
}

void Tt_member_zp::redeem()
{
    // The gift name is required; empty points become 0 and an empty quantity becomes 1.
    if (m_ui->cxtxtdt7->text().trimmed().isEmpty()) {
        context().prompt().info(this, kTip, u"请输入兑换的礼品名称"_s);
        m_ui->cxtxtdt7->setFocus();
        return;
    }
    if (m_ui->cxclcdt1->text().trimmed().isEmpty())
        m_ui->cxclcdt1->setText(u"0"_s);
    if (m_ui->cxclcdt2->text().trimmed().isEmpty())
        m_ui->cxclcdt2->setText(u"1"_s);
    // The card is the card box's text as it stands, whether or not a member was found for it.
    const RedemptionInput in{m_ui->cxtxtdt1->text(),
                             m_ui->cxtxtdt7->text(),
                             m_ui->cxclcdt1->text(),
                             m_ui->cxclcdt2->text()};
    try {
        // done is false when guarded reports a failure, and the dialog then stays open. The wait
        // notice lives only inside the lambda, so it is gone before accept or any message.
        const bool done = guarded([&] {
            const WaitScope wait(this, u"正在处理兑换数据！请稍候..."_s);
            RedeemGift(context().db(), context().session(), context().clock(), in);
        });
        if (done)
            accept();
    } catch (const FieldError &e) {
        // A refusal naming gift, points, quantity or card is shown at that box.
        ShowFieldError(context(),
                       this,
                       e,
                       {{u"gift"_s, m_ui->cxtxtdt7},
                        {u"points"_s, m_ui->cxclcdt1},
                        {u"quantity"_s, m_ui->cxclcdt2},
                        {u"card"_s, m_ui->cxtxtdt1}});
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
    }
}

bool Tt_member_zp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return Tt_base_1::eventFilter(watched, event);
    // Only Enter is handled; every other key goes to the base filter.
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return Tt_base_1::eventFilter(watched, event);
    if (watched == m_ui->cxtxtdt1) {
        // Enter in the card box looks the member up; a card that finds nothing is selected for
        // retyping, with no message.
        if (loadMember(m_ui->cxtxtdt1->text()))
            m_ui->cxtxtdt7->setFocus();
        else
            m_ui->cxtxtdt1->selectAll();
    } else if (watched == m_ui->cxtxtdt7) {
        // Enter in an empty gift box opens the gift list.
        if (m_ui->cxtxtdt7->text().trimmed().isEmpty())
            chooseGift();
        else
            m_ui->cxclcdt1->setFocus();
    } else if (watched == m_ui->cxclcdt1 || watched == m_ui->cxclcdt2) {
        m_ui->btn1->setFocus();
    } else if (watched == m_ui->btn1) {
        // Enter on the redeem button redeems directly.
        redeem();
    }
    // Every Enter in a watched widget is consumed and never reaches the dialog.
    return true;
}

} // namespace mv
