#pragma once

#include <memory>

#include "ui/context/recordeditor.h"

namespace Ui {
class Tt_yh_wh;
}

namespace mv {

// The account editor. Mode 1 adds accounts and stays open for the next one; mode 2 changes the
// account `id` and stays open.
class Tt_yh_wh : public RecordEditor
{
    Q_OBJECT
public:
    enum Mode : int { New = 1, Change = 2 };
    Tt_yh_wh(AppContext &ctx, int mode, qint64 id, QWidget *parent = nullptr);
    ~Tt_yh_wh() override;

    void save();

protected:
    void firstShown() override;

private:
    std::unique_ptr<Ui::Tt_yh_wh> m_ui;
};

} // namespace mv
