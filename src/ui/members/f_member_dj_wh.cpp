/*
 * Edits one member level: the constructor wires the form, firstShown loads the stored level and
 * focuses the name box, and save hands the typed texts to AddLevel or UpdateLevel. In Change mode
 * the level id comes from setLevelId() or, failing that, from the opening record, and load does
 * nothing in any other mode. After a successful add the boxes are emptied and the dialog stays
 * open for the next level; a change only reports success and keeps the saved values on screen.
 * Refusals arrive as UserError and database failures as DbError, and each is shown differently.
 */
#include "ui/members/f_member_dj_wh.h"

#include <QRegularExpressionValidator>

#include "core/members/levels.h"
#include "core/usererror.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/widgets/entermoves.h"
#include "ui/widgets/querywindow.h"
#include "ui_f_member_dj_wh.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {}

Tt_member_dj_wh::Tt_member_dj_wh(AppContext &ctx, int mode, QWidget *parent)
    : RecordEditor(ctx, mode, 0, parent)
    , m_ui(std::make_unique<Ui::Tt_member_dj_wh>())
{
    setObjectName(u"Tt_member_dj_wh"_s);
    m_ui->setupUi(this);
    setHelpBox(u"会员等级"_s);
    // Whole percents only: a fraction of a percent cannot be typed.
    m_ui->cxtxtdt3->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"\\d{0,3}"_s), this));

    // Enter moves from the name through points, discount and remark to the discount check box and
    // then to the save button, matching the order load fills them.
    auto *enter = new EnterMoves(this);
    enter->chain({m_ui->cxtxtdt1,
                  m_ui->cxtxtdt2,
                  m_ui->cxtxtdt3,
                  m_ui->cxtxtdt4,
                  m_ui->cxchckbx1,
                  m_ui->btn1});
    connect(m_ui->btn1, &QPushButton::clicked, this, &Tt_member_dj_wh::save);
    connect(m_ui->btn2, &QPushButton::clicked, this, &QDialog::reject);
}

Tt_member_dj_wh::~Tt_member_dj_wh() = default;

void Tt_member_dj_wh::firstShown()
{
    load();
    m_ui->cxtxtdt1->setFocus();
}

void Tt_member_dj_wh::load()
{
    // Only Change mode has a stored level to show; Add starts from the empty form.
    if (mode() != Change)
        return;
    // An id given through setLevelId() before the first show wins; otherwise the record handed
    // over by the opener is used.
    if (id() == 0)
        setId(opening().recordId());
    guarded([&] {
        const std::optional<MemberLevel> level = LevelById(context().db(), id());
        // A level that is not found leaves every box as it was.
        if (!level)
            return;
        m_ui->cxtxtdt1->setText(level->name);
        // The 'g' format with 15 significant digits drops trailing zeros, so 1500 shows as "1500"
        // and 12.5 as "12.5".
        m_ui->cxtxtdt2->setText(QString::number(level->points, 'g', 15));
        m_ui->cxtxtdt3->setText(QString::number(level->discount));
        m_ui->cxtxtdt4->setText(level->remark);
        m_ui->cxchckbx1->setChecked(level->discountEnabled);
    });
}

void Tt_member_dj_wh::save()
{
    // The name is the only required box; the check uses the trimmed text, so spaces alone count as
    // empty.
    if (m_ui->cxtxtdt1->text().trimmed().isEmpty()) {
        context().prompt().info(this, kTip, u"请输入会员等级名称"_s);
        m_ui->cxtxtdt1->setFocus();
        return;
    }
    // Empty points and discount are saved as 0, and the box keeps showing that 0 afterwards.
    if (m_ui->cxtxtdt2->text().trimmed().isEmpty())
        m_ui->cxtxtdt2->setText(u"0"_s);
    if (m_ui->cxtxtdt3->text().trimmed().isEmpty())
        m_ui->cxtxtdt3->setText(u"0"_s);
    // The boxes are passed as text; AddLevel and UpdateLevel may refuse them with a UserError.
    const LevelInput input{m_ui->cxtxtdt1->text(),
                           m_ui->cxtxtdt2->text(),
                           m_ui->cxtxtdt3->text(),
                           m_ui->cxtxtdt4->text(),
                           m_ui->cxchckbx1->isChecked()};
    try {
        if (mode() == Change) {
            UpdateLevel(context().db(), id(), input);
            markSaved();
            context().prompt().info(this, kTip, u"会员等级修改成功"_s);
            return;
        }
        // After an add the four boxes and the check box are reset so the next level can be typed
        // at once.
        AddLevel(context().db(), input);
        markSaved();
        context().prompt().info(this, kTip, u"会员等级新增成功"_s);
        for (QLineEdit *box : {m_ui->cxtxtdt1, m_ui->cxtxtdt2, m_ui->cxtxtdt3, m_ui->cxtxtdt4})
            box->clear();
        m_ui->cxchckbx1->setChecked(false);
        m_ui->cxtxtdt1->setFocus();
    } catch (const UserError &e) {
        // Every refusal selects the points box, whatever the message is about.
        context().prompt().info(this, kTip, e.message());
        m_ui->cxtxtdt2->selectAll();
        m_ui->cxtxtdt2->setFocus();
    } catch (const DbError &e) {
        // A database failure goes to the shared failure report and leaves the form untouched.
        ReportFailure(context(), this, e);
    }
}

} // namespace mv
