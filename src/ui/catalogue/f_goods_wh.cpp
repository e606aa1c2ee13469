#include "ui/catalogue/f_goods_wh.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "ui/app/appcontext.h"
#include "core/catalogue/categoryedit.h"
#include "ui/catalogue/f_flwh.h"
#include "core/catalogue/goods.h"
#include "ui/catalogue/refillcombobox.h"
#include "core/members/photo.h"
#include "core/text/numbers.h"
#include "ui_f_goods_wh.h"
#include "ui/widgets/formwait.h"
#include "ui/widgets/photopanel.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString kTip = u"提示"_s;

bool IsAdd(int mode)
{
    return mode == 1 || mode == 4;
}

} // namespace

Tt_goods_wh::Tt_goods_wh(AppContext &ctx, int mode, QWidget *parent)
    : Tt_goods_wh(ctx, mode, 0, parent)
{}

Tt_goods_wh::Tt_goods_wh(AppContext &ctx, int mode, qint64 goodsid, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_goods_wh>())
    , m_goodsid(goodsid)
{
    setMode(mode);
    m_ui->setupUi(this);
    setWindowTitle(mode == 2   ? u"修改收费项目"_s
                   : mode == 3 ? u"复制收费项目(快捷新增)"_s
                               : u"新增收费项目"_s);
    setHelpBox(mode == 4 ? u"期初新增"_s : u"商品信息维护"_s);
    m_ui->edtGoodsid->setVisible(mode == 2);
    m_ui->lblGoodsid->setVisible(mode == 2);
    // The member price is written as a price row by a copy only; elsewhere it would be lost.
    m_ui->edtMemberPrice->setEnabled(mode == 3);
    m_ui->edtDpjf->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"\\d{0,9}"_s), m_ui->edtDpjf));

    m_ui->cbbClass->setSource([this] {
        return CategoryNames(context().db(), CategoryKind::ItemClasses);
    });
    m_ui->cbbClass->setInsertPolicy(QComboBox::NoInsert);
    m_ui->cbbClass->lineEdit()->installEventFilter(this);
    const QList<QWidget *> chain = {
        m_ui->edtGoods,  m_ui->edtSpec,  m_ui->edtUnit,        m_ui->edtCompany, m_ui->edtTm,
        m_ui->edtZbtm,   m_ui->edtColor, m_ui->edtPrice,       m_ui->edtJjtc,    m_ui->edtBz,
        m_ui->chkDpjfqy, m_ui->edtDpjf,  m_ui->edtMemberPrice, m_ui->edtCkjj,    m_ui->edtCksj,
        m_ui->edtKcsx,   m_ui->edtKcxx,  m_ui->chkSpjr,        m_ui->chkSpjx,    m_ui->chkFkc,
        m_ui->edtGtbh};
    for (QWidget *w : chain)
        w->installEventFilter(this);

    m_photo = new PhotoPanel(ctx, m_ui->grpPhoto);
    // Smaller views than the member editor's: the photo sits beside the prices and limits, so
    // the editor stays low enough to leave the main window's help area in sight.
    m_photo->setViewSize(QSize(240, 180));
    m_ui->photoLayout->addWidget(m_photo);
    if (auto *clear = m_photo->findChild<QPushButton *>(u"btnClear"_s))
        clear->setText(u"清空图片"_s);
    connect(m_photo, &PhotoPanel::photoCleared, this, &Tt_goods_wh::photoCleared);

    connect(m_ui->btnClass, &QPushButton::clicked, this, &Tt_goods_wh::chooseClass);
    connect(m_ui->btnSave, &QPushButton::clicked, this, &Tt_goods_wh::save);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    fill();
}

Tt_goods_wh::~Tt_goods_wh() = default;

bool Tt_goods_wh::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return Tt_base_1::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == m_ui->cbbClass->lineEdit()) {
        // The category is chosen from the list or the tree, never typed.
        if (enter) {
            if (m_ui->cbbClass->currentText().isEmpty())
                chooseClass();
            else
                m_ui->edtGoods->setFocus();
            return true;
        }
        // Backspace empties the box: half a name would match no category.
        if (key->key() == Qt::Key_Backspace) {
            m_ui->cbbClass->setCurrentIndex(-1);
            m_ui->cbbClass->setEditText(QString());
            return true;
        }
        return !key->text().isEmpty();
    }
    if (enter) {
        focusNextChild();
        return true;
    }
    return Tt_base_1::eventFilter(watched, event);
}

void Tt_goods_wh::fill()
{
    m_ui->cbbClass->refill();
    m_ui->cbbClass->setCurrentIndex(-1);
    m_ui->cbbClass->setEditText(QString());
    if (IsAdd(mode())) {
        m_ui->edtDpjf->setText(u"0"_s);
        return;
    }
    WaitScope wait(this, u"正在处理数据！请稍候..."_s);
    std::optional<GoodsRecord> item;
    try {
        item = LoadGoods(context().db(), m_goodsid);
    } catch (const DbError &) {
        // The form stays empty, as for an item that is gone.
    }
    if (!item)
        return;
    const GoodsRecord &r = *item;
    m_ui->edtGoods->setText(r.goods);
    m_ui->cbbClass->setEditText(r.itemClass);
    m_ui->edtSpec->setText(r.spec);
    m_ui->edtUnit->setText(r.unit);
    m_ui->edtCompany->setText(r.company);
    m_ui->edtTm->setText(r.tm);
    m_ui->edtZbtm->setText(r.zbtm);
    m_ui->edtColor->setText(r.color);
    m_ui->edtPrice->setText(Fixed(r.price, 2));
    m_ui->edtJjtc->setText(Fixed(r.jjtc, 2));
    m_ui->edtBz->setText(r.bz);
    m_ui->chkDpjfqy->setChecked(r.dpjfqy);
    m_ui->edtDpjf->setText(QString::number(r.dpjf));
    m_ui->edtCkjj->setText(Fixed(r.ckjj, 2));
    m_ui->edtCksj->setText(Fixed(r.cksj, 2));
    m_ui->edtKcsx->setText(Fixed(r.kcsx, 2));
    m_ui->edtKcxx->setText(Fixed(r.kcxx, 2));
    m_ui->chkSpjr->setChecked(r.spjr);
    m_ui->chkSpjx->setChecked(r.spjx);
    m_ui->chkFkc->setChecked(r.fkc);
    m_ui->edtGtbh->setText(r.gtbh);
    try {
        m_photo->showStored(ReadPhoto(context().db(), PhotoOwner::Item, m_goodsid));
    } catch (const DbError &) {
        // No picture then.
    }
    if (mode() == 2)
        m_ui->edtGoodsid->setText(QString::number(r.goodsid));
    else
        m_ui->edtMemberPrice->setText(u"0"_s);
}

void Tt_goods_wh::chooseClass()
{
    Tt_flwh tree(context(), 5, this);
    tree.exec();
    m_ui->cbbClass->refill();
    if (const std::optional<QString> picked = tree.pickedCategory())
        m_ui->cbbClass->setEditText(*picked);
    m_ui->cbbClass->setFocus();
}

bool Tt_goods_wh::readNumber(QLineEdit *box, const QString &label, double &value)
{
    const QString text = box->text().trimmed();
    bool ok = true;
    value = text.isEmpty() ? 0 : text.toDouble(&ok);
    if (ok)
        return true;
    context().prompt().warning(this, kTip, label + u"必须是数字"_s);
    m_ui->tabs->setCurrentWidget(m_ui->tabBasic->isAncestorOf(box) ? m_ui->tabBasic
                                                                   : m_ui->tabPhoto);
    box->setFocus();
    box->selectAll();
    return false;
}

void Tt_goods_wh::save()
{
    GoodsSave input;
    input.kind = IsAdd(mode()) ? GoodsSave::Kind::Add
                 : mode() == 2 ? GoodsSave::Kind::Change
                               : GoodsSave::Kind::Copy;
    GoodsRecord &r = input.record;
    r.goodsid = m_goodsid;
    r.goods = m_ui->edtGoods->text();
    r.itemClass = m_ui->cbbClass->currentText();
    r.spec = m_ui->edtSpec->text();
    r.unit = m_ui->edtUnit->text();
    r.company = m_ui->edtCompany->text();
    r.tm = m_ui->edtTm->text();
    r.zbtm = m_ui->edtZbtm->text();
    r.color = m_ui->edtColor->text();
    r.bz = m_ui->edtBz->text();
    r.gtbh = m_ui->edtGtbh->text();
    r.dpjfqy = m_ui->chkDpjfqy->isChecked();
    r.spjr = m_ui->chkSpjr->isChecked();
    r.spjx = m_ui->chkSpjx->isChecked();
    r.fkc = m_ui->chkFkc->isChecked();
    r.dpjf = m_ui->edtDpjf->text().trimmed().toLongLong();
    if (!readNumber(m_ui->edtPrice, u"销售价"_s, r.price)
        || !readNumber(m_ui->edtJjtc, u"提成奖金"_s, r.jjtc)
        || !readNumber(m_ui->edtMemberPrice, u"会员价格"_s, input.memberPrice)
        || !readNumber(m_ui->edtCkjj, u"参考进价"_s, r.ckjj)
        || !readNumber(m_ui->edtCksj, u"参考售价"_s, r.cksj)
        || !readNumber(m_ui->edtKcsx, u"库存上限"_s, r.kcsx)
        || !readNumber(m_ui->edtKcxx, u"库存下限"_s, r.kcxx))
        return;

    if (m_photo->hasPhoto())
        input.photo = m_photo->jpegData();
    try {
        WaitScope wait(this, u"正在保存数据！请稍候..."_s);
        m_goodsid = SaveGoods(context().db(), input);
    } catch (const GoodsFieldMissing &e) {
        context().prompt().warning(this, kTip, e.message());
        if (e.field() == GoodsFieldMissing::Field::Name) {
            m_ui->tabs->setCurrentWidget(m_ui->tabBasic);
            m_ui->edtGoods->setFocus();
        } else {
            m_ui->tabs->setCurrentWidget(m_ui->tabBasic);
            m_ui->cbbClass->setFocus();
        }
        return;
    } catch (const Error &) {
        context().prompt().error(this, kTip, u"初始化新增失败！"_s);
        return;
    }

    if (IsAdd(mode())) {
        clearForNext();
        context().prompt().info(this, kTip, u"保存成功！"_s);
        m_ui->tabs->setCurrentWidget(m_ui->tabBasic);
        m_ui->edtGoods->setFocus();
    } else {
        context().prompt().info(this, kTip, u"保存成功！"_s);
        if (mode() == 3)
            accept();
    }
}

void Tt_goods_wh::photoCleared()
{
    // When changing an item the picture goes at once; a new item simply has none.
    if (mode() != 2)
        return;
    try {
        ClearPhoto(context().db(), PhotoOwner::Item, m_goodsid);
    } catch (const Error &e) {
        context().prompt().error(this, kTip, e.message());
    }
}

void Tt_goods_wh::clearForNext()
{
    for (QLineEdit *box :
         {m_ui->edtGoods, m_ui->edtSpec, m_ui->edtBz, m_ui->edtUnit, m_ui->edtCompany, m_ui->edtTm})
        box->clear();
    m_ui->cbbClass->setCurrentIndex(-1);
    m_ui->cbbClass->setEditText(QString());
    m_ui->edtCkjj->setText(u"0"_s);
    m_ui->edtCksj->setText(u"0"_s);
    m_ui->chkSpjr->setChecked(false);
    m_ui->chkSpjx->setChecked(false);
    m_ui->chkFkc->setChecked(false);
}

} // namespace mv
