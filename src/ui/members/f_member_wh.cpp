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

const QString kReadOnlyStyle = u"QLineEdit[readOnly=\"true\"] { background-color: #efefef; }"_s;

bool IsEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

Tt_member_wh::Tt_member_wh(AppContext &ctx, int mode, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_member_wh>())
{
    setMode(mode);
    setObjectName(u"Tt_member_wh"_s);
    m_ui->setupUi(this);
    setStyleSheet(kReadOnlyStyle);
    m_photo = new PhotoPanel(ctx, m_ui->tabPhoto);
    m_photo->setObjectName(u"photoPanel"_s);
    m_ui->photoLayout->addWidget(m_photo);

    // Opening balances are typed only when a member is added.
    for (QLineEdit *box : {m_ui->cxtxtdt13, m_ui->cxtxtdt15, m_ui->cxtxtdt17}) {
        box->setReadOnly(!adding());
        // The grey of read-only boxes follows the property only when the style looks again.
        box->style()->unpolish(box);
        box->style()->polish(box);
    }

    auto *enter = new EnterMoves(this);
    enter->chain({m_ui->cbb2,
                  m_ui->cxtxtdt5,
                  m_ui->cxdtdt1,
                  m_ui->cxtxtdt6,
                  m_ui->cxtxtdt7,
                  m_ui->cxtxtdt8,
                  m_ui->cxchckbx1,
                  m_ui->cxtxtdt9,
                  m_ui->cxtxtdt10,
                  m_ui->cxtxtdt11,
                  m_ui->cxtxtdt12,
                  m_ui->btn1});
    enter->link(m_ui->cxtxtdt4, m_ui->cbb2);
    enter->chain({m_ui->cxtxtdt13, m_ui->cxtxtdt15, m_ui->cxtxtdt17, m_ui->btn1});
    // The card and the level boxes have their own Enter.
    m_ui->cxtxtdt2->installEventFilter(this);
    m_ui->cbb1->installEventFilter(this);
    m_ui->cbb1->lineEdit()->installEventFilter(this);

    connect(m_ui->cbb1, &LevelBox::aboutToShowPopup, this, &Tt_member_wh::fillLevels);
    connect(m_ui->cbb1, &QComboBox::textActivated, this, &Tt_member_wh::levelChosen);
    connect(m_ui->rzbtbtn1, &QToolButton::clicked, this, &Tt_member_wh::pickLevel);
    connect(m_ui->btn1, &QPushButton::clicked, this, &Tt_member_wh::save);
    connect(m_ui->btn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_photo, &PhotoPanel::photoCleared, this, &Tt_member_wh::photoCleared);
}

Tt_member_wh::~Tt_member_wh() = default;

void Tt_member_wh::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (m_prepared)
        return;
    m_prepared = true;
    prepare();
}

void Tt_member_wh::prepare()
{
    fillLevels();
    if (adding()) {
        m_ui->cbb1->setEditText({});
        m_ui->cxtxtdt3->setText(u"0"_s);
        m_ui->cxtxtdt5->setText(u"0"_s);
        // A birthday nobody told us stays empty rather than becoming today.
        m_ui->cxdtdt1->clear();
    } else {
        if (m_memberId == 0)
            m_memberId = opening().recordId();
        loadMember();
    }
    m_ui->pgcntrl1->setCurrentIndex(0);
    m_ui->cbb1->setFocus();
}

void Tt_member_wh::loadMember()
{
    std::optional<Member> m;
    if (!guarded([&] {
            m = LoadMember(context().db(), m_memberId);
        }))
        return;
    if (!m)
        return;
    m_ui->cxtxtdt1->setText(QString::number(m->id));
    m_ui->cxtxtdt2->setText(m->card);
    m_ui->cbb1->setEditText(m->level);
    m_ui->cxtxtdt3->setText(PlainNumber(m->discount));
    m_ui->cxtxtdt4->setText(m->name);
    m_ui->cbb2->setCurrentIndex(qMax(0, m_ui->cbb2->findText(m->sex)));
    m_ui->cxtxtdt5->setText(m->age ? QString::number(*m->age) : QString());
    m_ui->cxdtdt1->setText(m->birthDate.isValid() ? m->birthDate.toString(u"yyyy-MM-dd"_s)
                                                  : QString());
    m_ui->cxtxtdt6->setText(m->idCard);
    m_ui->cxtxtdt7->setText(m->mobile);
    m_ui->cxtxtdt8->setText(m->phone);
    m_ui->cxtxtdt11->setText(m->address);
    m_ui->cxtxtdt12->setText(m->remark);
    m_ui->cxchckbx1->setChecked(m->stopped);
    // The stored password is a hash: the boxes stay empty and keep it unless something is typed.
    if (m->hasPassword) {
        m_ui->cxtxtdt9->setPlaceholderText(u"不修改请留空"_s);
        m_ui->cxtxtdt10->setPlaceholderText(u"不修改请留空"_s);
    }
    m_ui->cxtxtdt13->setText(PlainNumber(m->points));
    m_ui->cxtxtdt14->setText(PlainNumber(m->redeemedPoints));
    m_ui->cxtxtdt15->setText(Fixed(m->wallet, 2));
    m_ui->cxtxtdt16->setText(QString::number(m->recharges));
    m_ui->cxtxtdt17->setText(QString::number(m->uses));
    m_ui->cxtxtdt18->setText(QString::number(m->usedCount));
    m_photo->showStored(m->photo);
}

void Tt_member_wh::fillLevels()
{
    const QString current = m_ui->cbb1->currentText();
    QStringList names;
    if (!guarded([&] {
            names = LevelNames(context().db());
        }))
        return;
    const QSignalBlocker block(m_ui->cbb1);
    m_ui->cbb1->clear();
    m_ui->cbb1->addItems(names);
    m_ui->cbb1->setCurrentIndex(-1);
    m_ui->cbb1->setEditText(current);
}

void Tt_member_wh::levelChosen(const QString &name)
{
    guarded([&] {
        if (const std::optional<MemberLevel> level = FindLevel(context().db(), name))
            m_ui->cxtxtdt3->setText(QString::number(level->discount));
    });
}

void Tt_member_wh::pickLevel()
{
    Tt_member_dj list(context(), 2, this);
    if (list.exec() != QDialog::Accepted || !list.pickedLevel())
        return;
    const PickedLevel level = *list.pickedLevel();
    m_ui->cbb1->setEditText(level.name);
    m_ui->cxtxtdt3->setText(QString::number(level.discount));
    m_ui->cxtxtdt4->setFocus();
}

bool Tt_member_wh::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return Tt_base_1::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_ui->cxtxtdt2 && IsEnter(key)) {
        if (m_ui->cxtxtdt2->text().trimmed().isEmpty())
            context().prompt().info(this, kTip, u"请输入会员卡号"_s);
        else
            m_ui->cbb1->setFocus();
        return true;
    }
    if (watched == m_ui->cbb1 || watched == m_ui->cbb1->lineEdit()) {
        if (IsEnter(key)) {
            if (m_ui->cbb1->currentText().trimmed().isEmpty())
                pickLevel();
            else
                m_ui->cxtxtdt4->setFocus();
            return true;
        }
        // Levels are chosen, never typed: Backspace empties the box, other typing is ignored.
        if (key->key() == Qt::Key_Backspace) {
            m_ui->cbb1->setEditText({});
            m_ui->cxtxtdt3->setText(u"0"_s);
            return true;
        }
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            return true;
    }
    return Tt_base_1::eventFilter(watched, event);
}

FieldBoxes Tt_member_wh::fieldBoxes() const
{
    return {{MemberFieldName(MemberField::Card), m_ui->cxtxtdt2},
            {MemberFieldName(MemberField::Level), m_ui->cbb1},
            {MemberFieldName(MemberField::Age), m_ui->cxtxtdt5},
            {MemberFieldName(MemberField::Points), m_ui->cxtxtdt13},
            {MemberFieldName(MemberField::Wallet), m_ui->cxtxtdt15},
            {MemberFieldName(MemberField::Uses), m_ui->cxtxtdt17},
            {MemberFieldName(MemberField::Password), m_ui->cxtxtdt9}};
}

void Tt_member_wh::showError(const QString &message)
{
    context().prompt().info(this, kTip, message);
    m_ui->pgcntrl1->setCurrentIndex(0);
}

void Tt_member_wh::save()
{
    MemberInput in;
    in.card = m_ui->cxtxtdt2->text();
    in.level = m_ui->cbb1->currentText();
    in.discount = m_ui->cxtxtdt3->text();
    in.name = m_ui->cxtxtdt4->text();
    in.sex = m_ui->cbb2->currentText();
    in.age = m_ui->cxtxtdt5->text();
    const QString birthText = m_ui->cxdtdt1->text().trimmed();
    in.birthDate = ParseTypedDate(birthText);
    if (!birthText.isEmpty() && !in.birthDate.isValid()) {
        ShowFieldError(
            context(),
            this,
            FieldError(u"csrq"_s, u"出生日期请按“年-月-日”输入，如1990-05-01；不知道可以不填"_s),
            {{u"csrq"_s, m_ui->cxdtdt1}});
        return;
    }
    in.idCard = m_ui->cxtxtdt6->text();
    in.mobile = m_ui->cxtxtdt7->text();
    in.phone = m_ui->cxtxtdt8->text();
    in.address = m_ui->cxtxtdt11->text();
    in.remark = m_ui->cxtxtdt12->text();
    in.password = m_ui->cxtxtdt9->text();
    in.passwordAgain = m_ui->cxtxtdt10->text();
    in.stopped = m_ui->cxchckbx1->isChecked();
    in.points = m_ui->cxtxtdt13->text();
    in.wallet = m_ui->cxtxtdt15->text();
    in.uses = m_ui->cxtxtdt17->text();
    if (m_photo->hasPhoto()) {
        in.photoJpeg = m_photo->jpegData();
        if (in.photoJpeg.isEmpty()) {
            showError(u"照片无法保存为JPEG格式，请重新拍照或选择图片"_s);
            return;
        }
    }

    const QDate today = context().clock().today();
    try {
        if (adding()) {
            m_memberId = AddMember(context().db(), in, today);
            m_saved = true;
            context().prompt().info(this, kTip, u"会员"_s + in.name.trimmed() + u"新增成功"_s);
            clearAfterAdd();
            return;
        }
        UpdateMember(context().db(), m_memberId, in, today);
        m_saved = true;
        accept();
    } catch (const FieldError &e) {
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
    m_ui->cbb1->setEditText({});
    for (QLineEdit *box : {m_ui->cxtxtdt2,
                           m_ui->cxtxtdt4,
                           m_ui->cxtxtdt5,
                           m_ui->cxtxtdt6,
                           m_ui->cxtxtdt7,
                           m_ui->cxtxtdt8,
                           m_ui->cxtxtdt11,
                           m_ui->cxtxtdt12})
        box->clear();
    m_ui->cbb2->setCurrentIndex(0);
    m_ui->cxtxtdt3->setText(u"0"_s);
    m_ui->cxdtdt1->clear();
    // The picture belongs to the member just saved, never to the next one.
    m_photo->clear();
    m_ui->pgcntrl1->setCurrentIndex(0);
    m_ui->cxtxtdt4->setFocus();
}

void Tt_member_wh::photoCleared()
{
    if (adding() || m_memberId == 0)
        return;
    guarded([&] {
        ClearPhoto(context().db(), PhotoOwner::Member, m_memberId);
    });
}

} // namespace mv
