/*
 * Builds and runs the settlement without money for the open sale slip, in one of two kinds picked
 * by Kind through a small shared table of object name, title and caption. The constructor reads
 * the slip total and, for points, the points to deduct from the database, each read wrapped in
 * guarded; the starting 0 and "0" are what stays shown if a read does not complete. post copies
 * the slip fields the posting reads, adds the typed password and hands the matching posting call
 * to RunPosting. Only a successful posting sets posted and accepts; F2 and the button both reach
 * post.
 */
#include "ui/pos/f_jfjs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/pos/checkout.h"
#include "core/pos/posting.h"
#include "core/text/numbers.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/pos/afterposting.h"
#include "ui/widgets/entermoves.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// What each kind shows and posts.
struct SettlementKind
{
    QString name;
    QString title;
    QString deductedCaption;
};

// Returns a reference to function-local statics, so it stays valid for the program's life; any
// kind other than Points maps to the use-count set.
const SettlementKind &KindOf(Tt_jfjs::Kind kind)
{
    static const SettlementKind points{u"Tt_jfjs"_s, u"积分结算"_s, u"扣除积分"_s};
    static const SettlementKind uses{u"Tt_xfcsjs"_s, u"消费次数结算"_s, u"扣除消费"_s};
    return kind == Tt_jfjs::Kind::Points ? points : uses;
}

} // namespace

Tt_jfjs::Tt_jfjs(AppContext &ctx, const SaleSlipInfo &slip, Kind kind, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_slip(slip)
    , m_kind(kind)
{
    const SettlementKind &k = KindOf(kind);
    // One class yields two differently named dialogs, Tt_jfjs or Tt_xfcsjs, so code that looks a
    // dialog up by name can tell the kinds apart.
    setObjectName(k.name);
    setWindowTitle(k.title);

    // The slip's own total, summed as the posting sums it.
    double slipTotal = 0;
    guarded([&] {
        slipTotal = OpenSaleSlipTotal(context().db());
    });
    auto *total = new QLineEdit(TotalText(slipTotal), this);
    total->setObjectName(u"edtTotal"_s);
    total->setReadOnly(true);
    auto *deducted = new QLineEdit(this);
    deducted->setObjectName(u"edtDeducted"_s);
    deducted->setReadOnly(true);
    // A use-count settlement deducts one use, so the box shows the fixed 1 rather than a computed
    // figure.
    if (kind == Kind::UseCount) {
        deducted->setText(u"1"_s);
    } else {
        // The points the sale window checked against the member's points.
        QString points = u"0"_s;
        guarded([&] {
            // Given the same slipTotal shown above, so the points shown follow the total shown.
            points = QString::number(PointsForSettlement(context().db(), slipTotal));
        });
        deducted->setText(points);
    }
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"edtPassword"_s);
    m_password->setEchoMode(QLineEdit::Password);
    for (QLineEdit *box : {total, deducted, m_password})
        box->setMinimumWidth(200);

    auto *post = new QPushButton(u"结算(F2)"_s, this);
    post->setObjectName(u"btnPost"_s);
    post->setAutoDefault(true); // Enter on it posts
    auto *cancel = new QPushButton(u"取消(Esc)"_s, this);
    cancel->setObjectName(u"btnCancel"_s);
    cancel->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(u"消费合计"_s, total);
    form->addRow(k.deductedCaption, deducted);
    form->addRow(u"消费密码"_s, m_password);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(post);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    auto *enter = new EnterMoves(this);
    // With autoDefault on the post button, Enter in the password moves focus there and a second
    // Enter posts.
    enter->link(m_password, post);
    connect(post, &QPushButton::clicked, this, &Tt_jfjs::post);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_password->setFocus();
}

Tt_jfjs::~Tt_jfjs() = default;

// F2 is caught here rather than by a shortcut; every other key goes on to Tt_base_1.
void Tt_jfjs::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2) {
        post();
        return;
    }
    Tt_base_1::keyPressEvent(event);
}

void Tt_jfjs::post()
{
    // Only the fields a posting reads are copied; the member name and points in SaleSlipInfo are
    // not passed on.
    SettlementInput input;
    input.slip.card = m_slip.card;
    input.slip.businessDate = m_slip.businessDate;
    input.slip.memo = m_slip.memo;
    input.slip.defaultGuide = m_slip.guide;
    // The drawer is handed over only when the sale window asked for it; otherwise the pointer is
    // null.
    input.slip.drawer = m_slip.openDrawer ? &context().drawer() : nullptr;
    input.password = m_password->text();
    const std::optional<PostingResult> result = RunPosting(
        context(),
        this,
        [&] {
            // Both postings take the same inputs; m_kind alone chooses which one runs.
            return m_kind == Kind::Points
                       ? PostPointsSettlement(
                           context().db(), context().session(), context().clock(), input)
                       : PostUseCountSettlement(
                           context().db(), context().session(), context().clock(), input);
        },
        [&](const UserError &) {
            // The consumption password did not match.
            m_password->clear();
            m_password->setFocus();
        });
    // An empty result leaves the dialog open and posted() false, so the caller sees the slip was
    // not posted.
    if (!result)
        return;
    // Set before accept so a caller reading posted() after the dialog closes finds it true.
    m_posted = true;
    accept();
}

} // namespace mv
