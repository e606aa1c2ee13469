/*
 * Edits one user record. In add mode the boxes start from defaults and users are saved one after
 * another. In change mode the record for id() is loaded. save() reads the boxes through gather(),
 * where CheckUserInput either returns a checked UserInput or throws a FieldError that is shown
 * against its box. It then calls AddUser or UpdateUser. The department is filled in either by
 * typing or from a picker window that is created by name through the window registry.
 */
#include "ui/admin/f_user_wh.h"

#include <QKeyEvent>

#include "core/admin/password.h"
#include "core/admin/users.h"
#include "core/fielderror.h"
#include "core/text/numbers.h"
#include "core/usererror.h"
#include "ui/catalogue/f_flwh.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/widgets/entermoves.h"
#include "ui/widgets/fielderrors.h"
#include "ui/widgets/pickers.h"
#include "ui_f_user_wh.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The window registry looks up this name. If nothing is registered under it, chooseDepartment()
// only shows a message.
const QString kDepartmentPicker = u"Tt_flwh"_s;
constexpr CategoryPick kDepartmentPickerMode = CategoryPick::Departments;

} // namespace

Tt_user_wh::Tt_user_wh(AppContext &ctx, int mode, qint64 userId, QWidget *parent)
    : RecordEditor(ctx, mode, userId, parent)
    , m_ui(std::make_unique<Ui::Tt_user_wh>())
{
    // Every mode other than 2 becomes Add, e.g. 0 or 5 opens an empty add form.
    setMode(mode == 2 ? 2 : 1);
    m_ui->setupUi(this);
    setHelpBox(u"用户维护"_s);
    setObjectName(u"Tt_user_wh"_s);
    setWindowTitle(this->mode() == Change ? u"修改"_s : u"新增"_s);

    // Enter moves focus through these widgets in this order and ends on the save button.
    auto *enter = new EnterMoves(this);
    enter->chain({m_ui->edtName,
                  m_ui->edtDept,
                  m_ui->cbbSex,
                  m_ui->edtAge,
                  m_ui->edtIdCard,
                  m_ui->dtpBirth,
                  m_ui->edtPosition,
                  m_ui->edtNumber,
                  m_ui->edtWage,
                  m_ui->edtAllowance,
                  m_ui->edtRemark,
                  m_ui->dtpStart,
                  m_ui->btnSave});
    // Installed after the chain, so it sees Enter on the department box first.
    m_ui->edtDept->installEventFilter(this);
    // Age, wage and allowance are numbers, so they are right-aligned.
    for (QLineEdit *box : {m_ui->edtAge, m_ui->edtWage, m_ui->edtAllowance})
        box->setAlignment(Qt::AlignRight);

    connect(m_ui->btnDept, &QToolButton::clicked, this, &Tt_user_wh::chooseDepartment);
    connect(m_ui->btnSave, &QPushButton::clicked, this, &Tt_user_wh::save);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    load();
    m_ui->edtName->setFocus();
}

Tt_user_wh::~Tt_user_wh() = default;

void Tt_user_wh::load()
{
    // Both dates start at the context clock's date, and the change form also falls back to it when
    // a stored date is invalid.
    const QDate today = context().clock().today();
    if (mode() == Add) {
        m_ui->lblNotice->setText(u"注意:新增用户默认密码是：“"_s + kDefaultUserPassword + u"”"_s);
        // Index -1 leaves the sex box with no choice.
        m_ui->cbbSex->setCurrentIndex(-1);
        m_ui->edtAge->setText(u"0"_s);
        m_ui->edtWage->setText(u"0"_s);
        m_ui->edtAllowance->setText(u"0"_s);
        m_ui->dtpBirth->setDate(today);
        m_ui->dtpStart->setDate(today);
        return;
    }
    m_ui->lblNotice->hide();
    std::optional<UserRecord> user;
    guarded([&] {
        user = LoadUser(context().db(), id());
    });
    // With no record, the boxes stay empty and saving is disabled, so no blank form can overwrite
    // anything.
    if (!user) {
        m_ui->btnSave->setEnabled(false);
        return;
    }
    const UserInput &f = user->fields;
    m_ui->edtName->setText(f.name);
    m_ui->edtDept->setText(f.department);
    // findText() gives -1 when the stored value is not one of the items, which leaves the box
    // without a choice.
    m_ui->cbbSex->setCurrentIndex(m_ui->cbbSex->findText(f.sex));
    m_ui->edtAge->setText(QString::number(f.age));
    m_ui->edtIdCard->setText(f.idCard);
    m_ui->dtpBirth->setDate(f.birthDate.isValid() ? f.birthDate : today);
    m_ui->edtPosition->setText(f.position);
    m_ui->edtNumber->setText(f.number);
    m_ui->edtWage->setText(Fixed(f.wage, 2));
    m_ui->edtAllowance->setText(Fixed(f.allowance, 2));
    m_ui->edtRemark->setText(f.remark);
    m_ui->dtpStart->setDate(f.startDate.isValid() ? f.startDate : today);
}

bool Tt_user_wh::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on an empty department box opens the department tree; on a filled one it moves on.
    if (watched == m_ui->edtDept && event->type() == QEvent::KeyPress
        && m_ui->edtDept->text().trimmed().isEmpty()) {
        // Only reached while the box is empty; once it has text, Enter goes to the EnterMoves
        // chain and moves on.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseDepartment();
            // Returning true consumes the key, so the chain does not also move focus away.
            return true;
        }
    }
    return Tt_base_1::eventFilter(watched, event);
}

void Tt_user_wh::chooseDepartment()
{
    // The unique_ptr owns the dialog, and the dialog is destroyed when this method returns.
    const std::unique_ptr<QDialog> picker =
        context().windows().create(kDepartmentPicker, context(), kDepartmentPickerMode, this);
    if (!picker) {
        context().prompt().info(this, kTip, u"部门选择窗口尚未安装"_s);
        return;
    }
    // The dialog's result code is ignored; the choice comes only from pickedCategory().
    picker->exec();
    // A window that is not a CategoryPicker gives no choice, and the box is left as it was.
    const auto *departments = dynamic_cast<const CategoryPicker *>(picker.get());
    const std::optional<QString> chosen =
        departments ? departments->pickedCategory() : std::nullopt;
    if (!chosen)
        return;
    m_ui->edtDept->setText(*chosen);
    // Goes to the sex box, the next widget after the department in the Enter chain.
    m_ui->cbbSex->setFocus(Qt::TabFocusReason);
}

std::optional<UserInput> Tt_user_wh::gather()
{
    // Text boxes are taken as typed. Age, wage and allowance are passed as raw text for
    // CheckUserInput to check and convert.
    UserInput in;
    in.name = m_ui->edtName->text();
    in.department = m_ui->edtDept->text();
    in.number = m_ui->edtNumber->text();
    in.sex = m_ui->cbbSex->currentText();
    in.idCard = m_ui->edtIdCard->text();
    in.birthDate = m_ui->dtpBirth->date();
    in.startDate = m_ui->dtpStart->date();
    in.position = m_ui->edtPosition->text();
    in.remark = m_ui->edtRemark->text();
    try {
        return CheckUserInput(
            in, {m_ui->edtAge->text(), m_ui->edtWage->text(), m_ui->edtAllowance->text()});
    } catch (const FieldError &e) {
        // The list pairs each field name the check can report with the box it belongs to.
        ShowFieldError(context(),
                       this,
                       e,
                       {{u"name"_s, m_ui->edtName},
                        {u"department"_s, m_ui->edtDept},
                        {u"number"_s, m_ui->edtNumber},
                        {u"age"_s, m_ui->edtAge},
                        {u"wage"_s, m_ui->edtWage},
                        {u"allowance"_s, m_ui->edtAllowance}});
    }
    return std::nullopt;
}

void Tt_user_wh::save()
{
    const std::optional<UserInput> input = gather();
    if (!input)
        return;
    try {
        // The inner try catches UserError only when adding; a DbError from either branch goes to
        // the outer catch.
        if (mode() == Add) {
            try {
                AddUser(context().db(), context().session(), context().clock(), *input);
            } catch (const UserError &e) {
                // A name in use: the personal boxes are cleared all the same.
                context().prompt().info(this, kTip, e.message());
                // On a refused add the personal boxes are cleared and the window stays open.
                clearPersonalBoxes();
                return;
            }
            markSaved();
            context().prompt().info(this, kTip, u"操作成功"_s);
            // After a successful add the form is ready for the next user, with department, number
            // and remark kept.
            clearPersonalBoxes();
        } else {
            // In change mode the window stays open with the saved values.
            UpdateUser(context().db(), context().session(), context().clock(), id(), *input);
            markSaved();
            context().prompt().info(this, kTip, u"操作成功"_s);
        }
    } catch (const DbError &e) {
        ReportFailure(context(), this, e, u"保存失败！"_s);
    }
}

// Clears only the personal boxes: department, number and remark are left as they are for the next
// user.
void Tt_user_wh::clearPersonalBoxes()
{
    const QDate today = context().clock().today();
    m_ui->edtName->clear();
    m_ui->cbbSex->setCurrentIndex(-1);
    m_ui->edtIdCard->clear();
    m_ui->edtAge->setText(u"0"_s);
    m_ui->dtpBirth->setDate(today);
    m_ui->dtpStart->setDate(today);
    m_ui->edtPosition->clear();
    m_ui->edtWage->setText(u"0"_s);
    m_ui->edtAllowance->setText(u"0"_s);
    m_ui->edtName->setFocus();
}

} // namespace mv
