#pragma once

#include <memory>

#include <QString>

#include "ui/context/f_base_1.h"

namespace Ui {
class Tt_member_cz;
}

namespace mv {

// "会员充值" and the other balance operations on one member, opened from the member list on its
// current member. The opening mode is the operation: 1 recharge, 2 points adjustment, 3 cash
// reward, 4 points conversion, 5 transfer to another card, 6 use-count recharge. F2 confirms;
// after a completed operation the dialog closes accepted.
class Tt_member_cz : public Tt_base_1
{
    Q_OBJECT
public:
    // The opening modes: the operation, numbered as BalanceOperation.
    enum Mode : int {
        Recharge = 1,
        PointsAdjust = 2,
        CashReward = 3,
        Conversion = 4,
        Transfer = 5,
        UseRecharge = 6,
    };

    Tt_member_cz(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_member_cz() override;

    // The member to work on; without it the opener's current row ("memberid").
    void setMemberId(qint64 id)
    {
        m_memberId = id;
    }
    // After a completed operation: the card the member list shows (the receiving card of a
    // transfer, else the member's own).
    const QString &shownCard() const
    {
        return m_shownCard;
    }

    // "确定(F2)".
    void confirm();

protected:
    void firstShown() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void arrange();
    void load();

    std::unique_ptr<Ui::Tt_member_cz> m_ui;
    qint64 m_memberId = 0;
    QString m_shownCard;
};

} // namespace mv
