#pragma once

#include <memory>

#include "ui/context/recordeditor.h"

namespace Ui {
class Tt_company_fz;
}

namespace mv {

// The contact editor of a customer. Mode 1 adds a contact of the customer `id` named `company`;
// mode 2 changes the contact `id`. Both stay open after saving; no box is required.
class Tt_company_fz : public RecordEditor
{
    Q_OBJECT
public:
    enum Mode : int { New = 1, Change = 2 };
    Tt_company_fz(AppContext &ctx, int mode, qint64 id, const QString &company, QWidget *parent);
    ~Tt_company_fz() override;

    void save();

protected:
    void firstShown() override;

private:
    std::unique_ptr<Ui::Tt_company_fz> m_ui;
};

} // namespace mv
