/*
 * Modal dialog asking for a short reason through a combo box filled with the configured common
 * reasons. The OK button and Return in the combo's edit both call confirm, which refuses a blank
 * reason and keeps the dialog open. AskReason runs the dialog and returns the trimmed text only
 * when it was accepted.
 */
#include "ui/widgets/f_reason.h"

#include <QLineEdit>

#include "core/data/config.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui_f_reason.h"

using namespace Qt::StringLiterals;

namespace mv {

Tt_reason::Tt_reason(AppContext &ctx, const QString &question, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_reason>())
{
    m_ui->setupUi(this);
    setObjectName(u"Tt_reason"_s);
    m_ui->lblQuestion->setText(question);
    m_ui->cbbReason->addItems(ctx.config().commonReasons());
    // No entry is preselected and the edit text is emptied, so the cashier must choose or type a
    // reason before OK succeeds.
    m_ui->cbbReason->setCurrentIndex(-1);
    m_ui->cbbReason->setEditText({});
    connect(m_ui->btnOk, &QPushButton::clicked, this, &Tt_reason::confirm);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->cbbReason->lineEdit(), &QLineEdit::returnPressed, this, &Tt_reason::confirm);
    m_ui->cbbReason->setFocus();
}

Tt_reason::~Tt_reason() = default;

QString Tt_reason::reason() const
{
    // Trimming makes whitespace-only input such as "  " empty, which confirm then refuses.
    return m_ui->cbbReason->currentText().trimmed();
}

void Tt_reason::confirm()
{
    if (reason().isEmpty()) {
        context().prompt().info(this, kTip, u"请选择或输入原因"_s);
        m_ui->cbbReason->setFocus();
        return;
    }
    accept();
}

std::optional<QString> AskReason(AppContext &ctx, QWidget *parent, const QString &question)
{
    Tt_reason dialog(ctx, question, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.reason();
}

} // namespace mv
