#pragma once

#include <memory>

#include "ui/context/f_base_1.h"
#include "ui/widgets/pickers.h"

namespace Ui {
class Tt_member_zp;
}

namespace mv {

// "会员赠品": a member redeems points for a gift. Mode 1 (member list "会员赠品") works on the
// list's current member; mode 2 (sale window) on the card given by setMemberCard(). The gift is
// typed or chosen from the gift list ("选择兑换赠品"); "确定兑换" redeems and closes.
class Tt_member_zp : public Tt_base_1, public MemberCardTaker
{
    Q_OBJECT
public:
    // The opening modes.
    enum Mode : int {
        FromMemberList = 1,
        FromSaleWindow = 2,
    };

    Tt_member_zp(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_member_zp() override;

    void setMemberCard(const QString &card) override
    {
        m_card = card;
    }

    // "查询会员".
    void findMember();
    // "选择兑换赠品": the gift list in its choose mode.
    void chooseGift();
    // "确定兑换".
    void redeem();

protected:
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Fills the member boxes from the card; false when no member holds it.
    bool loadMember(const QString &card);

    std::unique_ptr<Ui::Tt_member_zp> m_ui;
    QString m_card;
};

} // namespace mv
