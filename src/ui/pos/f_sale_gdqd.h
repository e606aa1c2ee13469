#pragma once

#include "ui/context/f_base_1.h"

class QLabel;
class QPushButton;

namespace mv {

class DataGrid;

// "零售挂单": the held slips. The list shows one entry per held moment and guide, the lower grid
// the lines of the selected entry. "取单", a double click or Enter on an entry brings that held
// slip back into the open sale slip (asking first when the slip has lines) and tells the sale
// window through AppEvents::heldSlipRetrieved; the window stays open for further retrieves.
class Tt_sale_gdqd : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_sale_gdqd(AppContext &ctx, QWidget *parent = nullptr);
    ~Tt_sale_gdqd() override;

    DataGrid *list() const
    {
        return m_list;
    }
    DataGrid *lines() const
    {
        return m_lines;
    }

private:
    void reload();
    void showLines();
    void retrieve();

    DataGrid *m_list = nullptr;
    DataGrid *m_lines = nullptr;
    QPushButton *m_retrieve = nullptr;
};

} // namespace mv
