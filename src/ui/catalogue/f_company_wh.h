#pragma once

#include <memory>

#include "ui/context/recordeditor.h"

namespace Ui {
class Tt_company_wh;
}

namespace mv {

// The customer editor over the customer list that opened it. Mode 1 adds customers (and stays
// open), mode 2 changes the list's current customer (and stays open), mode 3 adds a copy of it
// and closes.
class Tt_company_wh : public RecordEditor
{
    Q_OBJECT
public:
    enum Mode : int { New = 1, Change = 2, Copy = 3 };
    Tt_company_wh(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_company_wh() override;

    void save();
    void chooseCategory();

protected:
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();

    std::unique_ptr<Ui::Tt_company_wh> m_ui;
};

} // namespace mv
