#include "ui/catalogue/f_xg.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>

#include "ui/app/appcontext.h"
#include "core/catalogue/goods.h"
#include "ui/catalogue/refillcombobox.h"
#include "core/members/photo.h"
#include "core/text/numbers.h"
#include "ui_f_xg.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
const QString kTip = u"提示"_s;
} // namespace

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
    try {
        fillFromData();
    } catch (const DbError &e) {
        context().prompt().error(this, kTip, e.message());
    }
}

void Tt_xg::fillFromData()
{
    Db &db = context().db();
    const std::optional<SlipLine> line = LoadSlipLine(db, m_kind, m_lineId);
    if (!line)
        return;
    // The item as it is now; a line whose item is gone keeps its own texts.
    const std::optional<GoodsRecord> item = LoadGoods(db, line->goodsid);
    m_itemPrice = item ? item->price : 0;
    m_ui->edtGoods->setText(item ? item->goods : line->goods);
    m_ui->edtSpec->setText(item ? item->spec : line->spec);
    m_ui->edtUnit->setText(item ? item->unit : line->unit);
    m_ui->edtCompany->setText(item ? item->company : line->company);
    m_ui->edtColor->setText(item ? item->color : line->color);
    m_ui->edtGoodsid->setText(QString::number(line->goodsid));
    m_ui->edtStore->setText(line->store);
    if (item) {
        m_ui->edtTm->setText(item->tm);
        m_ui->edtZbtm->setText(item->zbtm);
        m_ui->edtClass->setText(item->itemClass);
        m_ui->edtJjtc->setText(Fixed(item->jjtc, 2));
        m_ui->edtItemPrice->setText(Fixed(item->price, 2));
        m_ui->edtCkjj->setText(Fixed(item->ckjj, 2));
        m_ui->edtCksj->setText(Fixed(item->cksj, 2));
        m_ui->edtKcsx->setText(Fixed(item->kcsx, 2));
        m_ui->edtKcxx->setText(Fixed(item->kcxx, 2));
        m_ui->edtDpjf->setText(QString::number(item->dpjf));
        m_ui->edtGtbh->setText(item->gtbh);
        m_ui->chkSpjr->setChecked(item->spjr);
        m_ui->chkSpjx->setChecked(item->spjx);
        m_ui->chkFkc->setChecked(item->fkc);
        m_ui->chkDpjfqy->setChecked(item->dpjfqy);
        if (const auto member = StrategyPrice(db, line->goodsid, u"会员价"_s))
            m_ui->edtMemberPrice->setText(Fixed(*member, 2));
        if (const auto retail = StrategyPrice(db, line->goodsid, u"零售价"_s))
            m_ui->edtRetailPrice->setText(Fixed(*retail, 2));
        const StoredPhoto photo = ReadPhoto(db, PhotoOwner::Item, line->goodsid);
        QPixmap picture;
        if (!photo.isEmpty()
            && picture.loadFromData(photo.data, photo.formatName().toLatin1().constData()))
            m_ui->lblPicture->setPixmap(picture.scaled(
                m_ui->lblPicture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    m_ui->cbbGuide->refill();
    m_ui->cbbGuide->setCurrentIndex(m_ui->cbbGuide->findText(line->cxyname));
    if (m_ui->cbbGuide->currentIndex() < 0 && !line->cxyname.isEmpty()) {
        m_ui->cbbGuide->addItem(line->cxyname);
        m_ui->cbbGuide->setCurrentIndex(m_ui->cbbGuide->count() - 1);
    }
    m_ui->edtPrice->setText(Fixed(line->price, 2));
    m_ui->edtTotal->setText(Fixed(line->total, 2));
    m_ui->edtRemark->setText(m_kind == SlipKind::Sale ? PlainNumber(line->dpzk) : line->bz);
}

bool Tt_xg::readNumber(QLineEdit *box, const QString &label, double &value)
{
    bool ok = false;
    value = box->text().trimmed().toDouble(&ok);
    if (ok)
        return true;
    context().prompt().warning(this, kTip, label + u"必须是数字"_s);
    m_ui->tabs->setCurrentWidget(m_ui->tabBasic);
    box->setFocus();
    box->selectAll();
    return false;
}

void Tt_xg::discountLeft()
{
    if (m_ui->edtRemark->text().trimmed().isEmpty())
        m_ui->edtRemark->setText(u"100"_s);
    bool ok = false;
    const double discount = m_ui->edtRemark->text().trimmed().toDouble(&ok);
    if (ok)
        m_ui->edtPrice->setText(PriceForDiscount(m_itemPrice, discount));
}

void Tt_xg::priceLeft()
{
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
    edit.goods = m_ui->edtGoods->text();
    edit.spec = m_ui->edtSpec->text();
    edit.unit = m_ui->edtUnit->text();
    edit.company = m_ui->edtCompany->text();
    edit.cxyname = m_ui->cbbGuide->currentText();
    if ((m_kind == SlipKind::Sale && !readNumber(m_ui->edtRemark, u"折扣"_s, edit.dpzk))
        || !readNumber(m_ui->edtPrice, u"单价"_s, edit.price)
        || !readNumber(m_ui->edtTotal, u"数量"_s, edit.total))
        return;
    try {
        SaveSlipLine(context().db(), m_kind, m_lineId, edit);
    } catch (const DbError &e) {
        context().prompt().error(this, kTip, e.message());
        return;
    }
    context().prompt().info(this, kTip, u"修改成功！"_s);
    accept();
}

} // namespace mv
