/*
 * Builds the full-amount promotion dialog: two right-aligned boxes for the threshold and the
 * reduction, Enter chained through them to 确定, and F2 or the button both calling confirm. An event
 * filter on both boxes puts 1 into a box left empty or at zero. confirm passes the raw texts to
 * ApplyPromotion inside guarded; a FieldError reaching the catch is shown against the box its key
 * names, a false from guarded returns without closing, and only success accepts.
 */
#include "ui/pos/f_mecx.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/fielderror.h"
#include "core/pos/promotion.h"
#include "ui/context/appcontext.h"
#include "ui/widgets/entermoves.h"
#include "ui/widgets/fielderrors.h"

using namespace Qt::StringLiterals;

namespace mv {

Tt_mecx::Tt_mecx(AppContext &ctx, QWidget *parent)
    : Tt_base_1(ctx, parent)
{
    setObjectName(u"Tt_mecx"_s);
    setWindowTitle(u"满额促销"_s);
    setHelpBox(u"满额促销"_s);

    m_threshold = new QLineEdit(this);
    m_threshold->setObjectName(u"edtThreshold"_s);
    m_reduction = new QLineEdit(this);
    m_reduction->setObjectName(u"edtReduction"_s);
    for (QLineEdit *box : {m_threshold, m_reduction}) {
        box->setFixedWidth(90);
        box->setAlignment(Qt::AlignRight);
        // The filter is installed for its FocusOut handling, which keeps neither box empty or zero
        // once left.
        box->installEventFilter(this);
    }
    auto *ok = new QPushButton(u"确定(F2)"_s, this);
    ok->setObjectName(u"btnOk"_s);
    ok->setAutoDefault(true); // Enter on it confirms
    auto *cancel = new QPushButton(u"取消(Esc)"_s, this);
    cancel->setObjectName(u"btnCancel"_s);
    cancel->setAutoDefault(false);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(u"满"_s, this));
    row->addWidget(m_threshold);
    row->addWidget(new QLabel(u"元 折"_s, this));
    row->addWidget(m_reduction);
    row->addWidget(new QLabel(u"元"_s, this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);

    auto *enter = new EnterMoves(this);
    // Enter moves threshold, then reduction, then the button, whose autoDefault makes the next
    // Enter confirm.
    enter->chain({m_threshold, m_reduction, ok});
    connect(ok, &QPushButton::clicked, this, &Tt_mecx::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_threshold->setFocus();
}

Tt_mecx::~Tt_mecx() = default;

void Tt_mecx::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2) {
        confirm();
        return;
    }
    Tt_base_1::keyPressEvent(event);
}

// Leaving a box with nothing or 0 in it leaves 1 there.
bool Tt_mecx::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        auto *box = qobject_cast<QLineEdit *>(watched);
        // A watched object that is not a line edit gives empty text but is never changed, as box
        // is checked again below.
        const QString text = box ? box->text().trimmed() : QString();
        bool number = false;
        const double v = text.toDouble(&number);
        // Leaving "" or "0.00" writes 1; "5" stays, and text that is not a number, such as "abc",
        // also stays for ApplyPromotion to judge.
        if (box && (text.isEmpty() || (number && v == 0)))
            box->setText(u"1"_s);
    }
    // The event is always passed on, so the focus change itself still happens.
    return Tt_base_1::eventFilter(watched, event);
}

void Tt_mecx::confirm()
{
    try {
        if (!guarded([&] {
                // The texts go over unparsed; reading and checking the numbers is left to
                // ApplyPromotion, which reports a bad box through FieldError.
                ApplyPromotion(context().db(), {m_threshold->text(), m_reduction->text()});
            }))
            return;
    } catch (const FieldError &e) {
        ShowFieldError(
            context(), this, e, {{u"threshold"_s, m_threshold}, {u"reduction"_s, m_reduction}});
        return;
    }
    accept();
}

} // namespace mv
