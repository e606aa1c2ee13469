/*
 * Edits one account in a modal dialog: mode New adds accounts and mode Change updates account id.
 * The constructor sets the opening amount to 0 and wires Enter to move between the boxes toward
 * the save button. In Change mode, firstShown fills the boxes from Accounts::Load. save passes the
 * three texts to Accounts::Add or Accounts::Update and maps a FieldError back to the name or
 * opening box. On success it marks the dialog saved, and in New mode it clears the form for the
 * next account.
 */
#include "ui/finance/f_yh_wh.h"

#include "core/data/db.h"
#include "core/fielderror.h"
#include "core/finance/accounts.h"
#include "core/text/numbers.h"
#include "ui/context/appcontext.h"
#include "ui/context/guard.h"
#include "ui/widgets/entermoves.h"
#include "ui/widgets/fielderrors.h"
#include "ui_f_yh_wh.h"

using namespace Qt::StringLiterals;

namespace mv {

Tt_yh_wh::Tt_yh_wh(AppContext &ctx, int mode, qint64 id, QWidget *parent)
    : RecordEditor(ctx, mode, id, parent)
    , m_ui(std::make_unique<Ui::Tt_yh_wh>())
{
    m_ui->setupUi(this);
    setObjectName(u"Tt_yh_wh"_s);
    setWindowTitle(mode == Change ? u"修改账户"_s : u"新增账户"_s);
    m_ui->cxtxtdt2->setText(u"0"_s);
    auto *enter = new EnterMoves(this);
    // Enter in the name box goes straight to the save button, while the opening and remark boxes
    // lead one after another to it.
    enter->link(m_ui->cxtxtdt1, m_ui->btn1);
    enter->chain({m_ui->cxtxtdt2, m_ui->cxtxtdt3, m_ui->btn1});
    connect(m_ui->btn1, &QPushButton::clicked, this, &Tt_yh_wh::save);
    connect(m_ui->btn2, &QPushButton::clicked, this, &QDialog::reject);
}

Tt_yh_wh::~Tt_yh_wh() = default;

void Tt_yh_wh::firstShown()
{
    if (mode() == Change) {
        guarded([&] {
            const std::optional<Accounts::Input> account = Accounts::Load(context().db(), id());
            // An account that does not load leaves the boxes as the constructor set them, with the
            // opening at 0.
            if (!account)
                return;
            m_ui->cxtxtdt1->setText(account->name);
            m_ui->cxtxtdt2->setText(account->opening);
            m_ui->cxtxtdt3->setText(account->remark);
        });
    }
    m_ui->cxtxtdt1->setFocus();
}

void Tt_yh_wh::save()
{
    const Accounts::Input input{
        m_ui->cxtxtdt1->text(), m_ui->cxtxtdt2->text(), m_ui->cxtxtdt3->text()};
    try {
        // done is false when guarded did not complete the body; the form then stays as it is and
        // nothing is marked saved. A FieldError gets past guarded and reaches the catch below.
        const bool done = guarded([&] {
            if (mode() == Change)
                Accounts::Update(
                    context().db(), context().session(), context().clock(), id(), input);
            else
                Accounts::Add(context().db(), context().session(), context().clock(), input);
        });
        if (!done)
            return;
    } catch (const FieldError &e) {
        ShowFieldError(
            context(),
            this,
            e,
            {{Accounts::NameField, m_ui->cxtxtdt1}, {Accounts::OpeningField, m_ui->cxtxtdt2}});
        return;
    }
    // markSaved is what the opener checks through saved() after exec returns; Change mode stops
    // here and keeps the values.
    markSaved();
    if (mode() == Change)
        return;
    // New mode readies the form for another account: the name and remark are emptied, the opening
    // goes back to 0 and focus returns to the name.
    m_ui->cxtxtdt1->clear();
    m_ui->cxtxtdt2->setText(u"0"_s);
    m_ui->cxtxtdt3->clear();
    m_ui->cxtxtdt1->setFocus();
}

} // namespace mv
