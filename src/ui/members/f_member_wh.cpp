/*
 * Adds or changes one member. The constructor builds the form, the photo panel and the Enter
 * order, and firstShown calls prepare, which fills the level list and then either resets the form
 * for adding or loads the member by id. Levels are chosen from the drop-down list or from the
 * level list in picker mode, never typed, and choosing one copies its discount. save gathers every
 * box into MemberInput, checks the birthday and the photo itself and leaves all other checks to
 * AddMember and UpdateMember, whose FieldError, UserError and DbError are shown in different ways.
 * Adding keeps the dialog open and clears it; changing closes it.
 */
#include "ui/members/f_member_wh.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

#include "core/data/datetime.h"
#include "core/members/levels.h"
#include "core/members/members.h"
#include "core/text/numbers.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/members/f_member_dj.h"
#include "ui/widgets/entermoves.h"
#include "ui/widgets/fielderrors.h"
#include "ui/widgets/photopanel.h"
#include "ui/widgets/querywindow.h"
#include "ui_f_member_wh.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Applied to the whole dialog, this greys every read-only line edit, including the balance boxes
// in Change mode.
const QString kReadOnlyStyle = u"QLineEdit[readOnly=\"true\"] { background-color: #efefef; }"_s;

// Both the main Return key and the keypad Enter count.
bool IsEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

Tt_member_wh::Tt_member_wh(AppContext &ctx, int mode, QWidget *parent)
    : RecordEditor(ctx, mode, 0, parent)
    , m_ui(std::make_unique<Ui::Tt_member_wh>())
{
    setObjectName(u"Tt_member_wh"_s);
    m_ui->setupUi(this);
    setStyleSheet(kReadOnlyStyle);
    m_photo = new PhotoPanel(ctx, m_ui->tabPhoto);
    m_photo->setObjectName(u"photoPanel"_s);
    m_ui->photoLayout->addWidget(m_photo);

    // Opening balances are typed only when a member is added.
    for (QLineEdit *box : {m_ui->edtPoints, m_ui->edtWallet, m_ui->edtVisitsLeft}) {
        // In Change mode points, wallet and visits left are shown but cannot be edited here.
        box->setReadOnly(!adding());
        // The grey of read-only boxes follows the property only when the style looks again.
        box->style()->unpolish(box);
        box->style()->polish(box);
    }

    // Two chains share the save button: sex through remark, and the three balances. The link makes
    // Enter in the name box continue into the first chain.
    auto *enter = new EnterMoves(this);
    enter->chain({m_ui->cbbSex,
                  m_ui->edtAge,
                  m_ui->edtBirthday,
                  m_ui->edtIdCard,
                  m_ui->edtMobile,
                  m_ui->edtPhone,
                  m_ui->chkDisabled,
                  m_ui->edtPassword,
                  m_ui->edtPasswordAgain,
                  m_ui->edtAddress,
                  m_ui->edtRemark,
                  m_ui->btnSave});
    enter->link(m_ui->edtName, m_ui->cbbSex);
    enter->chain({m_ui->edtPoints, m_ui->edtWallet, m_ui->edtVisitsLeft, m_ui->btnSave});
    // The card and the level boxes have their own Enter.
    m_ui->edtCard->installEventFilter(this);
    m_ui->cbbLevel->installEventFilter(this);
    // The combo box and its line edit both get the filter, because keys typed into an editable
    // combo box reach its line edit.
    m_ui->cbbLevel->lineEdit()->installEventFilter(this);

    // The list is read from the database again each time it is about to open, so levels added
    // meanwhile appear.
    connect(m_ui->cbbLevel, &LevelBox::aboutToShowPopup, this, &Tt_member_wh::fillLevels);
    // textActivated fires only when the user picks an entry, not on setEditText, so loading a
    // member does not overwrite its stored discount.
    connect(m_ui->cbbLevel, &QComboBox::textActivated, this, &Tt_member_wh::levelChosen);
    connect(m_ui->btnLevel, &QToolButton::clicked, this, &Tt_member_wh::pickLevel);
    connect(m_ui->btnSave, &QPushButton::clicked, this, &Tt_member_wh::save);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Removing the picture of a stored member clears it in the database at once, not on save.
    connect(m_photo, &PhotoPanel::photoCleared, this, &Tt_member_wh::photoCleared);
}

Tt_member_wh::~Tt_member_wh() = default;

void Tt_member_wh::firstShown()
{
    prepare();
}

void Tt_member_wh::prepare()
{
    // The level list is filled before any level text is set, since fillLevels restores whatever
    // text the box shows.
    fillLevels();
    if (adding()) {
        m_ui->cbbLevel->setEditText({});
        m_ui->edtDiscount->setText(u"0"_s);
        m_ui->edtAge->setText(u"0"_s);
        // A birthday nobody told us stays empty rather than becoming today.
        m_ui->edtBirthday->clear();
    } else {
        // An id given through setMemberId() wins; otherwise the record handed over by the opener
        // is used.
        if (id() == 0)
            setId(opening().recordId());
        loadMember();
    }
    // Both add and change open on the first tab with the level box focused.
    m_ui->pgcntrl1->setCurrentIndex(0);
    m_ui->cbbLevel->setFocus();
}

void Tt_member_wh::loadMember()
{
    std::optional<Member> m;
    // A failed load returns early, and so does a member that is not found; either way the form
    // keeps what prepare put there.
    if (!guarded([&] {
            m = LoadMember(context().db(), id());
        }))
        return;
    if (!m)
        return;
    m_ui->edtCode->setText(QString::number(m->id));
    m_ui->edtCard->setText(m->card);
    m_ui->cbbLevel->setEditText(m->level);
    m_ui->edtDiscount->setText(PlainNumber(m->discount));
    m_ui->edtName->setText(m->name);
    // A sex not in the list falls back to the first entry: findText gives -1 and qMax turns it
    // into 0.
    m_ui->cbbSex->setCurrentIndex(qMax(0, m_ui->cbbSex->findText(m->sex)));
    // A missing age shows an empty box rather than 0.
    m_ui->edtAge->setText(m->age ? QString::number(*m->age) : QString());
    // A stored birthday shows as yyyy-MM-dd, for example 1990-05-01, the form the save message
    // asks for.
    m_ui->edtBirthday->setText(m->birthDate.isValid() ? m->birthDate.toString(u"yyyy-MM-dd"_s)
                                                      : QString());
    m_ui->edtIdCard->setText(m->idCard);
    m_ui->edtMobile->setText(m->mobile);
    m_ui->edtPhone->setText(m->phone);
    m_ui->edtAddress->setText(m->address);
    m_ui->edtRemark->setText(m->remark);
    m_ui->chkDisabled->setChecked(m->stopped);
    // The stored password is a hash: the boxes stay empty and keep it unless something is typed.
    if (m->hasPassword) {
        m_ui->edtPassword->setPlaceholderText(u"不修改请留空"_s);
        m_ui->edtPasswordAgain->setPlaceholderText(u"不修改请留空"_s);
    }
    m_ui->edtPoints->setText(PlainNumber(m->points));
    m_ui->edtPointsRedeemed->setText(PlainNumber(m->redeemedPoints));
    m_ui->edtWallet->setText(Fixed(m->wallet, 2));
    m_ui->edtTopUps->setText(QString::number(m->recharges));
    m_ui->edtVisitsLeft->setText(QString::number(m->uses));
    m_ui->edtVisitsUsed->setText(QString::number(m->usedCount));
    m_photo->showStored(m->photo);
}

void Tt_member_wh::fillLevels()
{
    // The typed or loaded text is kept across the refill.
    const QString current = m_ui->cbbLevel->currentText();
    QStringList names;
    if (!guarded([&] {
            names = LevelNames(context().db());
        }))
        return;
    // Signals are blocked so that clearing and refilling do not count as a choice. Index -1 leaves
    // no entry selected before the old text comes back. If LevelNames fails, the old entries stay.
    const QSignalBlocker block(m_ui->cbbLevel);
    m_ui->cbbLevel->clear();
    m_ui->cbbLevel->addItems(names);
    m_ui->cbbLevel->setCurrentIndex(-1);
    m_ui->cbbLevel->setEditText(current);
}

void Tt_member_wh::levelChosen(const QString &name)
{
    guarded([&] {
        // An unknown name leaves the discount as it was.
        if (const std::optional<MemberLevel> level = FindLevel(context().db(), name))
            m_ui->edtDiscount->setText(QString::number(level->discount));
    });
}

void Tt_member_wh::pickLevel()
{
    // Mode 2 opens the level list as a picker. Cancelling, or closing it without a pick, keeps the
    // current level and discount.
    Tt_member_dj list(context(), 2, this);
    if (list.exec() != QDialog::Accepted || !list.pickedLevel())
        return;
    const PickedLevel level = *list.pickedLevel();
    // The level and the discount both come from the picked level, with no further lookup.
    m_ui->cbbLevel->setEditText(level.name);
    m_ui->edtDiscount->setText(QString::number(level.discount));
    m_ui->edtName->setFocus();
}

bool Tt_member_wh::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are handled here; every other event goes to the base filter.
    if (event->type() != QEvent::KeyPress)
        return Tt_base_1::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Enter in the card box moves on only when a card has been typed. Enter is consumed either
    // way, so it goes no further than this filter.
    if (watched == m_ui->edtCard && IsEnter(key)) {
        if (m_ui->edtCard->text().trimmed().isEmpty())
            context().prompt().info(this, kTip, u"请输入会员卡号"_s);
        else
            m_ui->cbbLevel->setFocus();
        return true;
    }
    if (watched == m_ui->cbbLevel || watched == m_ui->cbbLevel->lineEdit()) {
        if (IsEnter(key)) {
            // Enter in an empty level box opens the picker; with a level it moves on to the name.
            if (m_ui->cbbLevel->currentText().trimmed().isEmpty())
                pickLevel();
            else
                m_ui->edtName->setFocus();
            return true;
        }
        // Levels are chosen, never typed: Backspace empties the box, other typing is ignored.
        if (key->key() == Qt::Key_Backspace) {
            // Emptying the level also resets the discount to 0, so no discount is left behind
            // without its level.
            m_ui->cbbLevel->setEditText({});
            m_ui->edtDiscount->setText(u"0"_s);
            return true;
        }
        // Printable characters are swallowed. Keys without printable text, such as arrows, pass on
        // to the base filter.
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            return true;
    }
    return Tt_base_1::eventFilter(watched, event);
}

FieldBoxes Tt_member_wh::fieldBoxes() const
{
    // Pairs each field name that a FieldError may carry with the box that shows it.
    return {{MemberFieldName(MemberField::Card), m_ui->edtCard},
            {MemberFieldName(MemberField::Level), m_ui->cbbLevel},
            {MemberFieldName(MemberField::Age), m_ui->edtAge},
            {MemberFieldName(MemberField::Points), m_ui->edtPoints},
            {MemberFieldName(MemberField::Wallet), m_ui->edtWallet},
            {MemberFieldName(MemberField::Uses), m_ui->edtVisitsLeft},
            {MemberFieldName(MemberField::Password), m_ui->edtPassword}};
}

void Tt_member_wh::showError(const QString &message)
{
    context().prompt().info(this, kTip, message);
    // Errors that name no box switch back to the first tab.
    m_ui->pgcntrl1->setCurrentIndex(0);
}

void Tt_member_wh::save()
{
    MemberInput in;
    in.card = m_ui->edtCard->text();
    in.level = m_ui->cbbLevel->currentText();
    in.discount = m_ui->edtDiscount->text();
    in.name = m_ui->edtName->text();
    in.sex = m_ui->cbbSex->currentText();
    in.age = m_ui->edtAge->text();
    // An empty birthday is allowed; text that ParseTypedDate cannot read stops the save before
    // anything reaches the database.
    const QString birthText = m_ui->edtBirthday->text().trimmed();
    in.birthDate = ParseTypedDate(birthText);
    if (!birthText.isEmpty() && !in.birthDate.isValid()) {
        ShowFieldError(
            context(),
            this,
            FieldError(u"csrq"_s, u"出生日期请按“年-月-日”输入，如1990-05-01；不知道可以不填"_s),
            {{u"csrq"_s, m_ui->edtBirthday}});
        return;
    }
    in.idCard = m_ui->edtIdCard->text();
    in.mobile = m_ui->edtMobile->text();
    in.phone = m_ui->edtPhone->text();
    in.address = m_ui->edtAddress->text();
    in.remark = m_ui->edtRemark->text();
    in.password = m_ui->edtPassword->text();
    in.passwordAgain = m_ui->edtPasswordAgain->text();
    in.stopped = m_ui->chkDisabled->isChecked();
    in.points = m_ui->edtPoints->text();
    in.wallet = m_ui->edtWallet->text();
    in.uses = m_ui->edtVisitsLeft->text();
    // A photo that cannot be encoded as JPEG stops the save rather than being dropped; an empty
    // result from jpegData marks the failure.
    if (m_photo->hasPhoto()) {
        in.photoJpeg = m_photo->jpegData();
        if (in.photoJpeg.isEmpty()) {
            showError(u"照片无法保存为JPEG格式，请重新拍照或选择图片"_s);
            return;
        }
    }

    // Both add and change get today's date from the context's clock.
    const QDate today = context().clock().today();
    try {
        if (adding()) {
            // The new id is kept after clearAfterAdd, so memberId() returns the last member added.
            setId(AddMember(context().db(), in, today));
            markSaved();
            context().prompt().info(this, kTip, u"会员"_s + in.name.trimmed() + u"新增成功"_s);
            clearAfterAdd();
            return;
        }
        UpdateMember(context().db(), id(), in, today);
        markSaved();
        // A change closes the dialog as accepted only after the update succeeded.
        accept();
    } catch (const FieldError &e) {
        // A refusal that names a field is shown at its box through fieldBoxes().
        ShowFieldError(context(), this, e, fieldBoxes());
    } catch (const UserError &e) {
        showError(e.message());
    } catch (const DbError &e) {
        ReportFailure(context(), this, e);
    }
}

void Tt_member_wh::clearAfterAdd()
{
    // Passwords, "停用" and the opening balances keep their values for the next member.
    m_ui->cbbLevel->setEditText({});
    for (QLineEdit *box : {m_ui->edtCard,
                           m_ui->edtName,
                           m_ui->edtAge,
                           m_ui->edtIdCard,
                           m_ui->edtMobile,
                           m_ui->edtPhone,
                           m_ui->edtAddress,
                           m_ui->edtRemark})
        box->clear();
    // Sex goes back to the first entry of its list.
    m_ui->cbbSex->setCurrentIndex(0);
    m_ui->edtDiscount->setText(u"0"_s);
    m_ui->edtBirthday->clear();
    // The picture belongs to the member just saved, never to the next one.
    m_photo->clear();
    m_ui->pgcntrl1->setCurrentIndex(0);
    m_ui->edtName->setFocus();
}

void Tt_member_wh::photoCleared()
{
    // A member being added has no stored photo, and id 0 means no member has been loaded.
    if (adding() || id() == 0)
        return;
    guarded([&] {
        ClearPhoto(context().db(), PhotoOwner::Member, id());
    });
}

} // namespace mv
