/*
 * Edits one customer in a dialog built from a Designer form, in New, Change or Copy mode. For
 * Change and Copy, firstShown loads the record that the window's opening names. The category box
 * takes a value only from the category picker, which eventFilter enforces. save sends the boxes to
 * Customers::Add or Customers::Update. A FieldError is shown against the name or category box;
 * otherwise New clears most boxes for the next customer, Copy closes the dialog and Change stays
 * open.
 */
#include "ui/catalogue/f_company_wh.h"

#include <QKeyEvent>

#include "core/catalogue/customers.h"
#include "core/fielderror.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/context/windowopener.h"
#include "ui/widgets/entermoves.h"
#include "ui/widgets/fielderrors.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/querywindow.h"
#include "ui_f_company_wh.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
constexpr CategoryPick kCategoryPickerMode = CategoryPick::CustomerClasses;
const QStringList &Provinces()
{
    static const QStringList list = {
        u"北京"_s, u"天津"_s,   u"上海"_s, u"重庆"_s, u"河北"_s, u"山西"_s, u"辽宁"_s,
        u"吉林"_s, u"黑龙江"_s, u"江苏"_s, u"浙江"_s, u"安徽"_s, u"福建"_s, u"江西"_s,
        u"山东"_s, u"河南"_s,   u"湖北"_s, u"湖南"_s, u"广东"_s, u"海南"_s, u"四川"_s,
        u"贵州"_s, u"云南"_s,   u"陕西"_s, u"甘肃"_s, u"青海"_s, u"台湾"_s, u"内蒙古"_s,
        u"广西"_s, u"西藏"_s,   u"宁夏"_s, u"新疆"_s, u"香港"_s, u"澳门"_s};
    return list;
}
} // namespace

Tt_company_wh::Tt_company_wh(AppContext &ctx, int mode, QWidget *parent)
    : RecordEditor(ctx, mode, 0, parent)
    , m_ui(std::make_unique<Ui::Tt_company_wh>())
{
    m_ui->setupUi(this);
    setObjectName(u"Tt_company_wh"_s);
    setHelpBox(u"客户维护"_s);
    setWindowTitle(mode == Change ? u"修改"_s : mode == Copy ? u"复制新增"_s : u"新增"_s);
    // The blank first entry allows a customer with no province, and index 0 is what New resets to
    // after a save.
    m_ui->cbProvince->addItem(QString());
    m_ui->cbProvince->addItems(Provinces());
    // The filter makes the category box picker-only: keys typed into it never reach it.
    m_ui->edClass->installEventFilter(this);
    auto *enter = new EnterMoves(this);
    enter->chain({m_ui->edName,
                  m_ui->edClass,
                  m_ui->edAddress,
                  m_ui->cbProvince,
                  m_ui->edHolder,
                  m_ui->edBank,
                  m_ui->edTaxNo,
                  m_ui->edAccountNo,
                  m_ui->edRemark,
                  m_ui->btnSave});
    connect(m_ui->btnClass, &QToolButton::clicked, this, &Tt_company_wh::chooseCategory);
    connect(m_ui->btnSave, &QPushButton::clicked, this, &Tt_company_wh::save);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

Tt_company_wh::~Tt_company_wh() = default;

void Tt_company_wh::firstShown()
{
    load();
    m_ui->edName->setFocus();
}

void Tt_company_wh::load()
{
    // Nothing is loaded in New mode or when the opening carries no id, so the boxes stay empty.
    if (mode() == New || !opening().id.isValid())
        return;
    // Copy mode also takes the id here, but in Copy mode save calls Add, so the source customer is
    // left unchanged.
    setId(opening().recordId());
    std::optional<Customers::Input> c;
    if (!guarded([&] {
            c = Customers::Find(context().db(), id());
        })
        || !c)
        return;
    m_ui->edId->setText(QString::number(id()));
    m_ui->edName->setText(c->name);
    m_ui->edClass->setText(c->category);
    m_ui->edAddress->setText(c->address);
    m_ui->cbProvince->setCurrentText(c->province);
    m_ui->edHolder->setText(c->holder);
    m_ui->edBank->setText(c->bank);
    m_ui->edTaxNo->setText(c->taxNo);
    m_ui->edAccountNo->setText(c->accountNo);
    m_ui->edRemark->setText(c->remark);
}

bool Tt_company_wh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_ui->edClass || event->type() != QEvent::KeyPress)
        return Tt_base_1::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Enter on an empty box opens the picker instead of moving on; Backspace clears the whole
    // category at once.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_ui->edClass->text().isEmpty()) {
        chooseCategory();
        return true;
    }
    if (key == Qt::Key_Backspace) {
        m_ui->edClass->clear();
        return true;
    }
    // Enter on a filled box moves on (EnterMoves); nothing can be typed into it.
    return key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Tab
           && key != Qt::Key_Backtab && key != Qt::Key_Escape;
}

void Tt_company_wh::chooseCategory()
{
    const auto w = OpenWindow(context(), this, u"Tt_flwh"_s, kCategoryPickerMode, {});
    const auto *picker = dynamic_cast<const CategoryPicker *>(w.get());
    if (!picker || !picker->pickedCategory())
        return;
    m_ui->edClass->setText(*picker->pickedCategory());
    // Focus goes to the address box, the one after the category in the Enter chain.
    m_ui->edAddress->setFocus();
}

void Tt_company_wh::save()
{
    const Customers::Input input{m_ui->edName->text(),
                                 m_ui->edClass->text(),
                                 m_ui->edAddress->text(),
                                 m_ui->cbProvince->currentText(),
                                 m_ui->edHolder->text(),
                                 m_ui->edBank->text(),
                                 m_ui->edTaxNo->text(),
                                 m_ui->edAccountNo->text(),
                                 m_ui->edRemark->text()};
    try {
        if (!guarded([&] {
                if (mode() == Change)
                    Customers::Update(context().db(), id(), input);
                else
                    Customers::Add(context().db(), input, mode() == New);
            }))
            return;
    } catch (const FieldError &e) {
        // Only name and category errors have a box to point at; the dialog stays open with the
        // input as typed.
        ShowFieldError(
            context(),
            this,
            e,
            {{Customers::NameField, m_ui->edName}, {Customers::CategoryField, m_ui->edClass}});
        return;
    }
    markSaved();
    context().prompt().info(this, kTip, u"操作成功！"_s);
    // Copy mode ends the dialog after one save; Change and New keep it open.
    if (mode() == Copy) {
        accept();
        return;
    }
    if (mode() == New) {
        // The category and remark are left filled for the next customer, and the province goes
        // back to the blank entry.
        for (QLineEdit *box : {m_ui->edName,
                               m_ui->edAddress,
                               m_ui->edBank,
                               m_ui->edAccountNo,
                               m_ui->edHolder,
                               m_ui->edTaxNo})
            box->clear();
        m_ui->cbProvince->setCurrentIndex(0);
        m_ui->edName->setFocus();
    }
}

} // namespace mv
