/*
 * The gift editor dialog. The constructor builds the form and chains Enter through name, points,
 * cost and the save button. In Change mode, firstShown fills the three boxes from the stored gift.
 * save hands the three texts, as typed, to AddGift or UpdateGift and closes accepted only when
 * that succeeds; a field error is shown against its box.
 */
#include "ui/members/f_zp_wh.h"

#include "core/fielderror.h"
#include "core/members/gifts.h"
#include "core/text/numbers.h"
#include "ui/context/appcontext.h"
#include "ui/widgets/entermoves.h"
#include "ui/widgets/fielderrors.h"
#include "ui/widgets/querywindow.h"
#include "ui_f_zp_wh.h"

using namespace Qt::StringLiterals;

namespace mv {

Tt_zp_wh::Tt_zp_wh(AppContext &ctx, int mode, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_zp_wh>())
{
    // Any mode other than Change is treated as Add, so an unknown mode opens an empty editor. The
    // title uses the same test.
    setMode(mode == Change ? Change : Add);
    setObjectName(u"Tt_zp_wh"_s);
    m_ui->setupUi(this);
    setWindowTitle(mode == Change ? u"修改赠品"_s : u"新增赠品"_s);
    m_ui->btn1->setAutoDefault(true);
    auto *enter = new EnterMoves(this);
    enter->chain({m_ui->cxtxtdt1, m_ui->cxtxtdt2, m_ui->cxtxtdt3, m_ui->btn1});
    connect(m_ui->btn1, &QPushButton::clicked, this, &Tt_zp_wh::save);
    connect(m_ui->btn2, &QPushButton::clicked, this, &QDialog::reject);
}

Tt_zp_wh::~Tt_zp_wh() = default;

void Tt_zp_wh::firstShown()
{
    if (mode() == Change) {
        // An id of 0 means setGiftId() was not called, so the id is taken from the opening's
        // record id instead.
        if (m_giftId == 0)
            m_giftId = opening().recordId();
        guarded([&] {
            // When no gift has this id, the boxes stay empty and no message is shown.
            if (const std::optional<Gift> g = LoadGift(context().db(), m_giftId)) {
                m_ui->cxtxtdt1->setText(g->name);
                m_ui->cxtxtdt2->setText(PlainNumber(g->points));
                m_ui->cxtxtdt3->setText(PlainNumber(g->cost));
            }
        });
    }
    m_ui->cxtxtdt1->setFocus();
}

void Tt_zp_wh::save()
{
    // The texts are passed untrimmed and unparsed. Checking them is left to AddGift and
    // UpdateGift, which report a bad field by throwing FieldError.
    const GiftInput in{m_ui->cxtxtdt1->text(), m_ui->cxtxtdt2->text(), m_ui->cxtxtdt3->text()};
    // The catch expects a FieldError to pass out of guarded. It maps the error's field (name,
    // points or cost) to its box.
    try {
        const bool done = guarded([&] {
            if (mode() == Change)
                UpdateGift(context().db(), m_giftId, in);
            else
                AddGift(context().db(), in);
        });
        // On any other failure, guarded has already reported it and the dialog stays open.
        if (done)
            accept();
    } catch (const FieldError &e) {
        ShowFieldError(context(),
                       this,
                       e,
                       {{u"name"_s, m_ui->cxtxtdt1},
                        {u"points"_s, m_ui->cxtxtdt2},
                        {u"cost"_s, m_ui->cxtxtdt3}});
    }
}

} // namespace mv
