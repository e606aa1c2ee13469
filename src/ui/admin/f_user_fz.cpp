/*
 * Edits one contact record in one of two modes. In Add, the key is a user id: load() fills only
 * the name and user number of that user, and save() calls AddContact. In Change, the key is a
 * contact row: load() fills every box from LoadContact, and save() calls UpdateContact. A missing
 * contact or a database error while loading disables saving. The window closes with Accepted only
 * after storing has succeeded.
 */
#include "ui/admin/f_user_fz.h"

#include "core/admin/users.h"
#include "core/usererror.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/widgets/entermoves.h"
#include "ui_f_user_fz.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {} // namespace

Tt_user_fz::Tt_user_fz(AppContext &ctx, int mode, qint64 key, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_user_fz>())
    , m_key(key)
{
    // Any mode other than 2 becomes 1, so mode() is always Add or Change from here on.
    setMode(mode == 2 ? 2 : 1);
    m_ui->setupUi(this);
    setObjectName(u"Tt_user_fz"_s);
    setWindowTitle(this->mode() == Change ? u"修改"_s : u"新增"_s);
    m_ui->cbbEducation->addItems(EducationLevels());
    m_ui->cbbEducation->setInsertPolicy(QComboBox::NoInsert);
    // Index -1 leaves the box empty instead of on the first level; in Change mode load() sets it
    // from the stored text.
    m_ui->cbbEducation->setCurrentIndex(-1);

    auto *enter = new EnterMoves(this);
    // Enter moves through the boxes in this order and ends on the save button.
    enter->chain({m_ui->edtOffice,
                  m_ui->edtMobile,
                  m_ui->edtFax,
                  m_ui->edtHome,
                  m_ui->edtEmail,
                  m_ui->edtSchool,
                  m_ui->cbbEducation,
                  m_ui->edtRemark,
                  m_ui->btnSave});

    connect(m_ui->btnSave, &QPushButton::clicked, this, &Tt_user_fz::save);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    load();
    m_ui->edtOffice->setFocus();
}

Tt_user_fz::~Tt_user_fz() = default;

void Tt_user_fz::load()
{
    try {
        if (mode() == Add) {
            // When the user is not found, the name and number stay empty while saving stays
            // enabled.
            const std::optional<UserRecord> user = LoadUser(context().db(), m_key);
            if (user) {
                m_ui->edtName->setText(user->fields.name);
                m_ui->edtUserId->setText(QString::number(user->userId));
            }
            return;
        }
        const std::optional<ContactRecord> contact = LoadContact(context().db(), m_key);
        // No contact for the key: the boxes stay empty and saving is disabled.
        if (!contact) {
            m_ui->btnSave->setEnabled(false);
            return;
        }
        const ContactInput &f = contact->fields;
        m_ui->edtName->setText(contact->name);
        m_ui->edtUserId->setText(QString::number(contact->userId));
        m_ui->edtOffice->setText(f.officePhone);
        m_ui->edtMobile->setText(f.mobile);
        m_ui->edtFax->setText(f.fax);
        m_ui->edtHome->setText(f.homePhone);
        m_ui->edtEmail->setText(f.email);
        m_ui->edtSchool->setText(f.school);
        m_ui->cbbEducation->setCurrentText(f.education);
        m_ui->edtRemark->setText(f.remark);
    } catch (const DbError &e) {
        m_ui->btnSave->setEnabled(false);
        ReportFailure(context(), this, e);
    }
}

void Tt_user_fz::save()
{
    ContactInput in;
    in.officePhone = m_ui->edtOffice->text();
    in.mobile = m_ui->edtMobile->text();
    in.fax = m_ui->edtFax->text();
    in.homePhone = m_ui->edtHome->text();
    in.email = m_ui->edtEmail->text();
    in.school = m_ui->edtSchool->text();
    in.education = m_ui->cbbEducation->currentText();
    in.remark = m_ui->edtRemark->text();
    // On either error the window stays open with what was typed: a UserError shows its message,
    // and a DbError is reported as "保存失败！".
    try {
        if (mode() == Add)
            AddContact(context().db(), m_key, in);
        else
            UpdateContact(context().db(), m_key, in);
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
        return;
    } catch (const DbError &e) {
        ReportFailure(context(), this, e, u"保存失败！"_s);
        return;
    }
    accept();
}

} // namespace mv
