/*
 * Lets the signed-in operator change their own password. save passes the three boxes and the
 * session's user to ChangePassword. A UserError shows its message and puts focus back on one box.
 * A DbError goes to ReportFailure. The dialog stays open in every case.
 */
#include "ui/admin/f_mm.h"

#include "core/admin/users.h"
#include "core/usererror.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/widgets/entermoves.h"
#include "ui_f_mm.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {} // namespace

Tt_mm::Tt_mm(AppContext &ctx, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_mm>())
{
    m_ui->setupUi(this);
    setObjectName(u"Tt_mm"_s);
    // Typed characters echo as '*'.
    for (QLineEdit *box : {m_ui->edtOld, m_ui->edtNew, m_ui->edtRepeat})
        box->setStyleSheet(u"QLineEdit { lineedit-password-character: 42; }"_s);
    // Enter moves through the three boxes in order and ends on the save button.
    auto *enter = new EnterMoves(this);
    enter->chain({m_ui->edtOld, m_ui->edtNew, m_ui->edtRepeat, m_ui->btnSave});
    connect(m_ui->btnSave, &QPushButton::clicked, this, &Tt_mm::save);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    m_ui->edtOld->setFocus();
}

Tt_mm::~Tt_mm() = default;

void Tt_mm::save()
{
    try {
        ChangePassword(context().db(),
                       context().session(),
                       context().clock(),
                       context().session().userId,
                       m_ui->edtOld->text(),
                       m_ui->edtNew->text(),
                       m_ui->edtRepeat->text());
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
        // Only the wrong-old-password message sends the user back to the old box. Any other user
        // error selects the new box so it can be retyped.
        QLineEdit *box = e.message() == kWrongOldPassword ? m_ui->edtOld : m_ui->edtNew;
        box->selectAll();
        box->setFocus();
        return;
    } catch (const DbError &e) {
        ReportFailure(context(), this, e, u"密码更新失败！"_s);
        return;
    }
    context().prompt().info(this, kTip, u"密码更新成功，下次登录即时生效"_s);
}

} // namespace mv
