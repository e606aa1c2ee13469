/*
 * Sells an item by its name through NoCodeSale, which receives the texts of the four boxes. A
 * FieldError is pinned to the name, quantity or price box; the remark has no mapping. When
 * NoCodeSale reports that it created an item, the dialog keeps its text. Otherwise the price goes
 * to the customer display, the boxes are emptied and the dialog accepts.
 */
#include "ui/pos/f_sale_wm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/fielderror.h"
#include "core/pos/nocode.h"
#include "ui/context/appcontext.h"
#include "ui/widgets/entermoves.h"
#include "ui/widgets/fielderrors.h"

using namespace Qt::StringLiterals;

namespace mv {

Tt_sale_wm::Tt_sale_wm(AppContext &ctx, QWidget *parent)
    : Tt_base_1(ctx, parent)
{
    setObjectName(u"Tt_sale_wm"_s);
    setWindowTitle(u"无码销售"_s);

    // Builds an object-named line edit with the shared minimum width.
    const auto box = [this](const QString &name) {
        auto *b = new QLineEdit(this);
        b->setObjectName(name);
        b->setMinimumWidth(220);
        return b;
    };
    m_name = box(u"edtName"_s);
    m_quantity = box(u"edtQuantity"_s);
    m_price = box(u"edtPrice"_s);
    m_remark = box(u"edtRemark"_s);
    auto *ok = new QPushButton(u"确定"_s, this);
    ok->setObjectName(u"btnOk"_s);
    ok->setAutoDefault(true); // Enter on it confirms
    auto *exit = new QPushButton(u"退出(Esc)"_s, this);
    exit->setObjectName(u"btnExit"_s);
    exit->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(u"无码商品"_s, m_name);
    form->addRow(u"数量"_s, m_quantity);
    form->addRow(u"价格"_s, m_price);
    form->addRow(u"备注"_s, m_remark);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    auto *enter = new EnterMoves(this);
    // Enter walks name, quantity and price and then reaches 确定. The remark sits outside that
    // chain, and Enter in it goes straight to 确定.
    enter->chain({m_name, m_quantity, m_price, ok});
    enter->link(m_remark, ok);
    connect(ok, &QPushButton::clicked, this, &Tt_sale_wm::confirm);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    m_name->setFocus();
}

Tt_sale_wm::~Tt_sale_wm() = default;

void Tt_sale_wm::confirm()
{
    NoCodeResult result;
    try {
        // If guarded reports a failure, the dialog stays open as it is; a FieldError that passes
        // out of guarded is caught below.
        if (!guarded([&] {
                result = NoCodeSale(
                    context().db(),
                    {m_name->text(), m_quantity->text(), m_price->text(), m_remark->text()});
            }))
            return;
    } catch (const FieldError &e) {
        ShowFieldError(context(),
                       this,
                       e,
                       {{u"name"_s, m_name}, {u"quantity"_s, m_quantity}, {u"price"_s, m_price}});
        return;
    }
    // The boxes keep their text, so the same entry can be confirmed again.
    if (result.itemCreated)
        return; // the new item is in the catalogue; "确定" again sells it
    context().display().send(DisplayMode::Price, result.priceText);
    // The boxes are emptied before accept.
    for (QLineEdit *b : {m_name, m_quantity, m_price, m_remark})
        b->clear();
    accept();
}

} // namespace mv
