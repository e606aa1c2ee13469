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
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_company_fz>())
    , m_id(id)
{
    setMode(mode);
    m_ui->setupUi(this);
    setObjectName(u"Tt_company_fz"_s);
    m_ui->edCompany->setText(company);
    auto *enter = new EnterMoves(this);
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
        const auto w = OpenWindow(context(), this, u"Tt_flwh"_s, kDepartmentPickerMode, {});
        if (const auto *p = dynamic_cast<const CategoryPicker *>(w.get()); p && p->pickedCategory())
            m_ui->cbDepartment->setCurrentText(*p->pickedCategory());
    });
    connect(m_ui->btnSave, &QPushButton::clicked, this, &Tt_company_fz::save);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

Tt_company_fz::~Tt_company_fz() = default;

void Tt_company_fz::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    if (mode() == Change) {
        guarded([&] {
            Query q(context().db(), u"select * from t_company_fz where id=:i"_s);
            q.bind(u"i"_s, m_id);
            if (!q.first())
                return;
            m_ui->edCompany->setText(q.text(u"company"_s));
            m_ui->edOffice->setText(q.text(u"bgdh"_s));
            m_ui->edMobile->setText(q.text(u"yddh"_s));
            m_ui->edFax->setText(q.text(u"czdh"_s));
            m_ui->edHome->setText(q.text(u"zzdh"_s));
            m_ui->cbDepartment->setCurrentText(q.text(u"bm"_s));
            m_ui->edEmail->setText(q.text(u"email"_s));
            m_ui->edPosition->setText(q.text(u"zw"_s));
            m_ui->edRemark->setText(q.text(u"bz"_s));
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
            if (mode() == Change)
                Customers::ChangeContact(context().db(), m_id, input);
            else
                Customers::AddContact(context().db(), m_id, m_ui->edCompany->text(), input);
        }))
        m_saved = true;
}

} // namespace mv
