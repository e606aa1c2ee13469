#pragma once

#include <memory>

#include "ui/context/f_base_1.h"

namespace Ui {
class Tt_company_fz;
}

namespace mv {

// The contact editor of a customer. Mode 1 adds a contact of the customer `id` named `company`;
// mode 2 changes the contact `id`. Both stay open after saving; no box is required.
class Tt_company_fz : public Tt_base_1
{
    Q_OBJECT
public:
    enum Mode : int { New = 1, Change = 2 };
    Tt_company_fz(AppContext &ctx, int mode, qint64 id, const QString &company, QWidget *parent);
    ~Tt_company_fz() override;

    bool saved() const
    {
        return m_saved;
    }
    void save();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::Tt_company_fz> m_ui;
    qint64 m_id = 0;
    bool m_loaded = false;
    bool m_saved = false;
};

} // namespace mv
