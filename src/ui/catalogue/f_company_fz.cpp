/*
 * Edits one contact record of a customer in a dialog built from a Designer form. The constructor
 * wires Enter to walk the boxes and the department button to a category picker. In Change mode
 * firstShown then fills the boxes from the stored contact. save sends the boxes to Customers,
 * either as a new contact under the customer id or as an update of the contact id, and calls
 * markSaved only when guarded reports the call went through.
 */
#include "ui/catalogue/f_company_fz.h"

#include "core/catalogue/customers.h"
#include "core/data/db.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/context/windowopener.h"
#include "ui/widgets/entermoves.h"
#include "ui/widgets/pickers.h"
#include "ui_f_company_fz.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
constexpr CategoryPick kDepartmentPickerMode = CategoryPick::DepartmentsOfUsers;
}

Tt_company_fz::Tt_company_fz(
    AppContext &ctx, int mode, qint64 id, const QString &company, QWidget *parent)
    : RecordEditor(ctx, mode, id, parent)
    , m_ui(std::make_unique<Ui::Tt_company_fz>())
{
    m_ui->setupUi(this);
    setObjectName(u"Tt_company_fz"_s);
    // The passed name is shown at once; in Change mode the stored company replaces it only if
    // firstShown finds the contact.
    m_ui->edCompany->setText(company);
    auto *enter = new EnterMoves(this);
    // The chain starts at the office box, so Enter never lands on the company name; the last Enter
    // reaches the save button.
    enter->chain({m_ui->edOffice,
                  m_ui->edMobile,
                  m_ui->edFax,
                  m_ui->edHome,
                  m_ui->cbDepartment,
                  m_ui->edEmail,
                  m_ui->edPosition,
                  m_ui->edRemark,
                  m_ui->btnSave});
    connect(m_ui->btnDepartment, &QToolButton::clicked, this, [this] {
        // The picker is opened in the department-of-users mode; if it returns no category, the
        // department box keeps its text.
        const auto w = OpenWindow(context(), this, u"Tt_flwh"_s, kDepartmentPickerMode, {});
        if (const auto *p = dynamic_cast<const CategoryPicker *>(w.get()); p && p->pickedCategory())
            m_ui->cbDepartment->setCurrentText(*p->pickedCategory());
    });
    connect(m_ui->btnSave, &QPushButton::clicked, this, &Tt_company_fz::save);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

Tt_company_fz::~Tt_company_fz() = default;

void Tt_company_fz::firstShown()
{
    if (mode() == Change) {
        guarded([&] {
            const std::optional<Customers::Contact> contact =
                Customers::LoadContact(context().db(), id());
            // A contact id that finds no row leaves every box as the constructor set it.
            if (!contact)
                return;
            const Customers::ContactInput &c = contact->input;
            m_ui->edCompany->setText(contact->company);
            m_ui->edOffice->setText(c.office);
            m_ui->edMobile->setText(c.mobile);
            m_ui->edFax->setText(c.fax);
            m_ui->edHome->setText(c.home);
            m_ui->cbDepartment->setCurrentText(c.department);
            m_ui->edEmail->setText(c.email);
            m_ui->edPosition->setText(c.position);
            m_ui->edRemark->setText(c.remark);
        });
    }
    m_ui->edOffice->setFocus();
}

void Tt_company_fz::save()
{
    const Customers::ContactInput input{m_ui->edOffice->text(),
                                        m_ui->edMobile->text(),
                                        m_ui->edFax->text(),
                                        m_ui->edHome->text(),
                                        m_ui->edEmail->text(),
                                        m_ui->cbDepartment->currentText(),
                                        m_ui->edPosition->text(),
                                        m_ui->edRemark->text()};
    if (guarded([&] {
            // In Change mode id() is the contact's own id; otherwise it is the customer's id, and
            // the company text is stored with the new contact.
            if (mode() == Change)
                Customers::UpdateContact(context().db(), id(), input);
            else
                Customers::AddContact(context().db(), id(), m_ui->edCompany->text(), input);
        }))
        markSaved();
}

} // namespace mv
