/*
 * Changes one line of a sale or return slip. fill() loads the line together with its item as it is
 * now and shows the item's details for reference. For a sale, the remark box holds the discount,
 * and leaving either the discount or the price box recomputes the other from the item's current
 * price. save() reads the boxes into a SlipLineEdit and writes it with the session and clock, then
 * closes.
 */
#include "ui/catalogue/f_xg.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>

#include "core/catalogue/goods.h"
#include "core/members/photo.h"
#include "core/text/numbers.h"
#include "ui/catalogue/refillcombobox.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/widgets/fielderrors.h"
#include "ui_f_xg.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {} // namespace

Tt_xg::Tt_xg(AppContext &ctx, SlipKind kind, qint64 lineId, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_xg>())
    , m_kind(kind)
    , m_lineId(lineId)
{
    m_ui->setupUi(this);
    m_ui->lblRemark->setText(kind == SlipKind::Sale ? u"折扣"_s : u"备注"_s);
    // A return line's remark is shown only: the line editor never writes it.
    m_ui->edtRemark->setReadOnly(kind == SlipKind::Return);
    m_ui->cbbGuide->setSource([this] {
        return GuideNames(context().db());
    });
    for (QWidget *w : {static_cast<QWidget *>(m_ui->edtRemark),
                       static_cast<QWidget *>(m_ui->edtPrice),
                       static_cast<QWidget *>(m_ui->edtTotal)})
        w->installEventFilter(this);
    // Only a sale links discount and price; a return's price box stands alone.
    if (kind == SlipKind::Sale) {
        connect(m_ui->edtRemark, &QLineEdit::editingFinished, this, &Tt_xg::discountLeft);
        connect(m_ui->edtPrice, &QLineEdit::editingFinished, this, &Tt_xg::priceLeft);
    }
    connect(m_ui->btnSave, &QPushButton::clicked, this, &Tt_xg::save);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    fill();
}

Tt_xg::~Tt_xg() = default;

bool Tt_xg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter is consumed: from the total box it jumps to the guide list, and elsewhere it moves
        // to the next field. That focus change is what can still fire the sale handlers.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_ui->edtTotal)
                m_ui->cbbGuide->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    return Tt_base_1::eventFilter(watched, event);
}

void Tt_xg::fill()
{
    // A failed load is left to the guard, and the window opens with a blank form.
    guarded([&] {
        fillFromData();
    });
}

void Tt_xg::fillFromData()
{
    const std::optional<SlipLineView> view = LoadSlipLineView(context().db(), m_kind, m_lineId);
    // When no line is found, the form stays empty.
    if (!view)
        return;
    const SlipLine *line = &view->line;
    // The item as it is now; a line whose item is gone keeps its own texts.
    const std::optional<GoodsRecord> &item = view->item;
    // With the item gone, the base price is 0, and the discount and price conversions then work
    // from it.
    m_itemPrice = item ? item->price : 0;
    m_ui->edtGoods->setText(item ? item->name : line->goods);
    m_ui->edtSpec->setText(item ? item->spec : line->spec);
    m_ui->edtUnit->setText(item ? item->unit : line->unit);
    m_ui->edtCompany->setText(item ? item->company : line->company);
    m_ui->edtColor->setText(item ? item->color : line->color);
    m_ui->edtGoodsid->setText(QString::number(line->goodsid));
    m_ui->edtStore->setText(line->store);
    // Codes, prices, limits, flags and the picture are filled only from a current item.
    if (item) {
        m_ui->edtTm->setText(item->barcode);
        m_ui->edtZbtm->setText(item->ownCode);
        m_ui->edtClass->setText(item->itemClass);
        m_ui->edtJjtc->setText(Fixed(item->commission, 2));
        m_ui->edtItemPrice->setText(Fixed(item->price, 2));
        m_ui->edtCkjj->setText(Fixed(item->referenceCost, 2));
        m_ui->edtCksj->setText(Fixed(item->referencePrice, 2));
        m_ui->edtKcsx->setText(Fixed(item->stockCeiling, 2));
        m_ui->edtKcxx->setText(Fixed(item->stockFloor, 2));
        m_ui->edtDpjf->setText(QString::number(item->points));
        m_ui->edtGtbh->setText(item->shelf);
        m_ui->chkSpjr->setChecked(item->noPurchase);
        m_ui->chkSpjx->setChecked(item->noSale);
        m_ui->chkFkc->setChecked(item->negativeStock);
        m_ui->chkDpjfqy->setChecked(item->pointsEnabled);
        if (view->memberPrice)
            m_ui->edtMemberPrice->setText(Fixed(*view->memberPrice, 2));
        if (view->retailPrice)
            m_ui->edtRetailPrice->setText(Fixed(*view->retailPrice, 2));
        const StoredPhoto &photo = view->photo;
        QPixmap picture;
        // The picture appears only if stored data exists and decodes with its own format name; it
        // is scaled to the label and keeps its shape.
        if (!photo.isEmpty()
            && picture.loadFromData(photo.data, photo.formatName().toLatin1().constData()))
            m_ui->lblPicture->setPixmap(picture.scaled(
                m_ui->lblPicture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    m_ui->cbbGuide->refill();
    // A guide missing from the list is added and selected, so save() writes back the stored name;
    // an empty stored name leaves nothing selected.
    m_ui->cbbGuide->setCurrentIndex(m_ui->cbbGuide->findText(line->cxyname));
    if (m_ui->cbbGuide->currentIndex() < 0 && !line->cxyname.isEmpty()) {
        m_ui->cbbGuide->addItem(line->cxyname);
        m_ui->cbbGuide->setCurrentIndex(m_ui->cbbGuide->count() - 1);
    }
    m_ui->edtPrice->setText(Fixed(line->price, 2));
    m_ui->edtTotal->setText(Fixed(line->total, 2));
    // A sale shows its discount as a plain number; a return shows its remark.
    m_ui->edtRemark->setText(m_kind == SlipKind::Sale ? PlainNumber(line->dpzk) : line->bz);
}

void Tt_xg::discountLeft()
{
    // An empty discount counts as 100 before the price is worked out; text that does not parse
    // leaves the price as it is.
    if (m_ui->edtRemark->text().trimmed().isEmpty())
        m_ui->edtRemark->setText(u"100"_s);
    bool ok = false;
    const double discount = m_ui->edtRemark->text().trimmed().toDouble(&ok);
    if (ok)
        m_ui->edtPrice->setText(PriceForDiscount(m_itemPrice, discount));
}

void Tt_xg::priceLeft()
{
    // An empty price counts as 0, and the discount is then recomputed from it against the item
    // price.
    if (m_ui->edtPrice->text().trimmed().isEmpty())
        m_ui->edtPrice->setText(u"0"_s);
    bool ok = false;
    const double price = m_ui->edtPrice->text().trimmed().toDouble(&ok);
    if (ok)
        m_ui->edtRemark->setText(DiscountForPrice(m_itemPrice, price));
}

void Tt_xg::save()
{
    SlipLineEdit edit;
    // The goods texts come from the boxes, which fill() took from the current item while it still
    // exists.
    edit.goods = m_ui->edtGoods->text();
    edit.spec = m_ui->edtSpec->text();
    edit.unit = m_ui->edtUnit->text();
    edit.company = m_ui->edtCompany->text();
    edit.cxyname = m_ui->cbbGuide->currentText();
    try {
        // Remark, price and total go in that order; for a return, the read-only remark is passed
        // too.
        ReadSlipLineNumbers(
            edit,
            m_kind,
            {m_ui->edtRemark->text(), m_ui->edtPrice->text(), m_ui->edtTotal->text()});
    } catch (const FieldError &e) {
        // The discount key points at the remark box and the quantity key at the total box.
        ShowFieldError(context(),
                       this,
                       e,
                       {{u"discount"_s, m_ui->edtRemark},
                        {u"price"_s, m_ui->edtPrice},
                        {u"quantity"_s, m_ui->edtTotal}},
                       FieldErrorBox::Warning);
        return;
    }
    // A failed save keeps the window open; only a successful one shows the message and accepts.
    if (!guarded([&] {
            SaveSlipLine(
                context().db(), context().session(), context().clock(), m_kind, m_lineId, edit);
        }))
        return;
    context().prompt().info(this, kTip, u"修改成功！"_s);
    accept();
}

} // namespace mv
