#pragma once

#include <memory>

#include "ui/context/f_base_1.h"

namespace Ui {
class Tt_user_fz;
}

namespace mv {

// The contact editor: mode 1 adds a contact for the user `key`, mode 2 edits the contact row
// `key`. Enter moves from box to box; a successful save closes the window (Accepted).
class Tt_user_fz : public Tt_base_1
{
    Q_OBJECT
public:
    // The opening modes.
    enum Mode : int { Add = 1, Change = 2 };

    Tt_user_fz(AppContext &ctx, int mode, qint64 key, QWidget *parent = nullptr);
    ~Tt_user_fz() override;

private:
    void load();
    void save();

    std::unique_ptr<Ui::Tt_user_fz> m_ui;
    qint64 m_key = 0;
};

} // namespace mv
