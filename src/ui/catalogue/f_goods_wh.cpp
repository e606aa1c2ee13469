/*
 * Edits one charge item in a designer form. The constructor wires the form and calls fill(), which
 * leaves an add form nearly blank or loads the record m_goodsid for a change or copy. save()
 * gathers the form into a GoodsSave and checks its numbers and the booking times, then writes the
 * item with its photo, followed by its service times; m_goodsid takes the id that SaveGoods
 * returns. Key filtering makes Enter walk the fields and keeps typing out of the category box.
 */
#include "ui/catalogue/f_goods_wh.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "core/booking/booking.h"
#include "core/catalogue/categoryedit.h"
#include "core/catalogue/goods.h"
#include "core/members/photo.h"
#include "core/text/numbers.h"
#include "ui/catalogue/f_flwh.h"
#include "ui/catalogue/refillcombobox.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/widgets/fielderrors.h"
#include "ui/widgets/formwait.h"
#include "ui/widgets/photopanel.h"
#include "ui_f_goods_wh.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

bool IsAdd(int mode)
{
    // Modes 1 and 4 behave alike everywhere in this file except for the help box.
    return mode == Tt_goods_wh::AddFromCatalogue || mode == Tt_goods_wh::AddFromMainWindow;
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
    // Any mode other than 2 or 3 gets the add title.
    setWindowTitle(mode == Change ? u"修改收费项目"_s
                   : mode == Copy ? u"复制收费项目(快捷新增)"_s
                                  : u"新增收费项目"_s);
    setHelpBox(mode == AddFromMainWindow ? u"期初新增"_s : u"商品信息维护"_s);
    m_ui->edtGoodsid->setVisible(mode == Change);
    m_ui->lblGoodsid->setVisible(mode == Change);
    // The member price is written as a price row by a copy only; elsewhere it would be lost.
    m_ui->edtMemberPrice->setEnabled(mode == Copy);
    // The points box accepts zero to nine digits.
    m_ui->edtDpjf->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"\\d{0,9}"_s), m_ui->edtDpjf));

    // The source is asked again on every refill, so categories added through the tree window show
    // up once chooseClass refills.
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
    // The clear button is found by object name; if the panel has none under that name, it keeps
    // its own text.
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
            // Enter on an empty box opens the tree to choose a category; with a category present,
            // it moves on to the item name.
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
        // Any other key that would type text is swallowed; keys without text, such as the arrows,
        // still reach the box and never the base filter.
        return !key->text().isEmpty();
    }
    // In every other watched field, Enter is consumed and moves focus to the next field.
    if (enter) {
        focusNextChild();
        return true;
    }
    return Tt_base_1::eventFilter(watched, event);
}

void Tt_goods_wh::fill()
{
    // The category list is refilled and left with nothing chosen; a change or copy then sets the
    // item's category as text.
    m_ui->cbbClass->refill();
    m_ui->cbbClass->setCurrentIndex(-1);
    m_ui->cbbClass->setEditText(QString());
    // The add modes load nothing; only the points box is preset.
    if (IsAdd(mode())) {
        m_ui->edtDpjf->setText(u"0"_s);
        return;
    }
    WaitScope wait(this, u"正在处理数据！请稍候..."_s);
    std::optional<GoodsRecord> item;
    try {
        // A failed or missing load leaves the form empty, and only a database failure is reported.
        item = LoadGoods(context().db(), m_goodsid);
    } catch (const DbError &e) {
        // The form stays empty, and the cashier learns why.
        ReportFailure(context(), this, e);
    }
    if (!item)
        return;
    const GoodsRecord &r = *item;
    m_ui->edtGoods->setText(r.name);
    m_ui->cbbClass->setEditText(r.itemClass);
    m_ui->edtSpec->setText(r.spec);
    m_ui->edtUnit->setText(r.unit);
    m_ui->edtCompany->setText(r.company);
    m_ui->edtTm->setText(r.barcode);
    m_ui->edtZbtm->setText(r.ownCode);
    m_ui->edtColor->setText(r.color);
    m_ui->edtPrice->setText(Fixed(r.price, 2));
    m_ui->edtJjtc->setText(Fixed(r.commission, 2));
    m_ui->edtBz->setText(r.remark);
    m_ui->chkDpjfqy->setChecked(r.pointsEnabled);
    m_ui->edtDpjf->setText(QString::number(r.points));
    m_ui->edtCkjj->setText(Fixed(r.referenceCost, 2));
    m_ui->edtCksj->setText(Fixed(r.referencePrice, 2));
    m_ui->edtKcsx->setText(Fixed(r.stockCeiling, 2));
    m_ui->edtKcxx->setText(Fixed(r.stockFloor, 2));
    m_ui->chkSpjr->setChecked(r.noPurchase);
    m_ui->chkSpjx->setChecked(r.noSale);
    m_ui->chkFkc->setChecked(r.negativeStock);
    m_ui->edtGtbh->setText(r.shelf);
    try {
        // Booking times and the photo load separately: a failure in either is only logged, and the
        // rest of the form stays filled.
        const ServiceTimes times = LoadServiceTimes(context().db(), m_goodsid);
        m_ui->edtYysc->setText(QString::number(times.duration));
        m_ui->edtYycl->setText(QString::number(times.processing));
    } catch (const DbError &e) {
        // The booking boxes stay empty.
        LogFailure(e);
    }
    try {
        m_photo->showStored(ReadPhoto(context().db(), PhotoOwner::Item, m_goodsid));
    } catch (const DbError &e) {
        // No picture then.
        LogFailure(e);
    }
    // A change shows the item number; a copy starts its member price at 0 instead, as that box is
    // enabled only for a copy.
    if (mode() == Change)
        m_ui->edtGoodsid->setText(QString::number(r.id));
    else
        m_ui->edtMemberPrice->setText(u"0"_s);
}

void Tt_goods_wh::chooseClass()
{
    Tt_flwh tree(context(), Tt_flwh::ItemClasses, this);
    // The tree window can add or rename categories, so the list is refilled whether or not one was
    // picked; a cancelled tree leaves the box's text as it was.
    tree.exec();
    m_ui->cbbClass->refill();
    if (const std::optional<QString> picked = tree.pickedCategory())
        m_ui->cbbClass->setEditText(*picked);
    m_ui->cbbClass->setFocus();
}

void Tt_goods_wh::save()
{
    GoodsSave input;
    // Modes 1 and 4 save as an add, 2 as a change, and anything else as a copy.
    input.kind = IsAdd(mode())      ? GoodsSave::Kind::Add
                 : mode() == Change ? GoodsSave::Kind::Change
                                    : GoodsSave::Kind::Copy;
    GoodsRecord &r = input.record;
    // r.id is m_goodsid: 0 until an add mode has saved once, the changed item for a change, or the
    // source item for a copy.
    r.id = m_goodsid;
    r.name = m_ui->edtGoods->text();
    r.itemClass = m_ui->cbbClass->currentText();
    r.spec = m_ui->edtSpec->text();
    r.unit = m_ui->edtUnit->text();
    r.company = m_ui->edtCompany->text();
    r.barcode = m_ui->edtTm->text();
    r.ownCode = m_ui->edtZbtm->text();
    r.color = m_ui->edtColor->text();
    r.remark = m_ui->edtBz->text();
    r.shelf = m_ui->edtGtbh->text();
    r.pointsEnabled = m_ui->chkDpjfqy->isChecked();
    r.noPurchase = m_ui->chkSpjr->isChecked();
    r.noSale = m_ui->chkSpjx->isChecked();
    r.negativeStock = m_ui->chkFkc->isChecked();
    // The validator lets only digits through, and an empty box gives 0 from toLongLong.
    r.points = m_ui->edtDpjf->text().trimmed().toLongLong();
    // Each key names a field a FieldError may refer to and is paired with its box for
    // ShowFieldError.
    const FieldBoxes boxes = {{u"goods"_s, m_ui->edtGoods},
                              {u"class"_s, m_ui->cbbClass},
                              {u"price"_s, m_ui->edtPrice},
                              {u"jjtc"_s, m_ui->edtJjtc},
                              {u"memberPrice"_s, m_ui->edtMemberPrice},
                              {u"ckjj"_s, m_ui->edtCkjj},
                              {u"cksj"_s, m_ui->edtCksj},
                              {u"kcsx"_s, m_ui->edtKcsx},
                              {u"kcxx"_s, m_ui->edtKcxx}};
    try {
        // The seven texts go in a fixed order: price, commission, member price, reference cost,
        // reference price, stock ceiling and stock floor. Swapping two would store one value in
        // the other's field.
        ReadGoodsNumbers(input,
                         {m_ui->edtPrice->text(),
                          m_ui->edtJjtc->text(),
                          m_ui->edtMemberPrice->text(),
                          m_ui->edtCkjj->text(),
                          m_ui->edtCksj->text(),
                          m_ui->edtKcsx->text(),
                          m_ui->edtKcxx->text()});
    } catch (const FieldError &e) {
        ShowFieldError(context(), this, e, boxes, FieldErrorBox::Warning);
        return;
    }

    // The booking times are checked before anything is written.
    ServiceTimes times;
    // A bad time raises its warning on the booking boxes, and SaveGoods is never reached.
    try {
        times = ReadServiceTimes(m_ui->edtYysc->text(), m_ui->edtYycl->text());
    } catch (const FieldError &e) {
        ShowFieldError(context(),
                       this,
                       e,
                       {{u"yysc"_s, m_ui->edtYysc}, {u"yycl"_s, m_ui->edtYycl}},
                       FieldErrorBox::Warning);
        return;
    }

    if (m_photo->hasPhoto())
        input.photo = m_photo->jpegData();
    try {
        // The wait scope ends with the try block, before any message box appears.
        WaitScope wait(this, u"正在保存数据！请稍候..."_s);
        // m_goodsid is updated before the times are saved, so they attach to the id just written,
        // which is a new one for an add or a copy. If SaveServiceTimes then throws, the item
        // itself is already saved.
        m_goodsid = SaveGoods(context().db(), input);
        SaveServiceTimes(context().db(), m_goodsid, times);
    } catch (const FieldError &e) {
        ShowFieldError(context(), this, e, boxes, FieldErrorBox::Warning);
        return;
    } catch (const Error &e) {
        ReportFailure(context(), this, e, u"初始化新增失败！"_s);
        return;
    }

    if (IsAdd(mode())) {
        clearForNext();
        context().prompt().info(this, kTip, u"保存成功！"_s);
        m_ui->tabs->setCurrentWidget(m_ui->tabBasic);
        // Focus returns to the item name on the basic tab, ready for the next item.
        m_ui->edtGoods->setFocus();
    } else {
        context().prompt().info(this, kTip, u"保存成功！"_s);
        if (mode() == Copy)
            accept();
    }
}

void Tt_goods_wh::photoCleared()
{
    // When changing an item the picture goes at once; a new item simply has none.
    if (mode() != Change)
        return;
    guarded([&] {
        ClearPhoto(context().db(), PhotoOwner::Item, m_goodsid);
    });
}

void Tt_goods_wh::clearForNext()
{
    // Name, spec, remark, unit, maker and barcode are cleared, the category is unset and both
    // reference prices go back to 0. Price, commission, own code, colour, points, limits, shelf,
    // member price, booking times and photo carry over to the next item.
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
