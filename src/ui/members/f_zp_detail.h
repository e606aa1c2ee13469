#pragma once

#include <optional>

#include "core/members/gifts.h"
#include "ui/widgets/querywindow.h"

class QPushButton;

namespace mv {

// "赠品管理": the gift list, where gifts are added, changed and deleted. In mode Choose (the
// redemption window's "选择兑换赠品") "选择赠品", a double click or Enter chooses the current gift
// and closes the list. "会员兑换历史跟踪" opens member tracking on the gift's redemptions.
class Tt_zp_detail : public QueryWindow
{
    Q_OBJECT
public:
    enum Mode : int {
        Maintain = 0,
        Choose = 1,
    };

    Tt_zp_detail(AppContext &ctx, int mode, QWidget *parent = nullptr);

    static QueryWindowSpec Spec();

    const std::optional<Gift> &pickedGift() const
    {
        return m_picked;
    }

    void addGift();
    void changeGift();
    void deleteGift();
    void chooseGift();
    void openHistory();

protected:
    SqlStatement buildSql(const QuerySearch &search) override;
    void rowActivated(int row) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();

    std::optional<Gift> m_picked;
};

} // namespace mv
