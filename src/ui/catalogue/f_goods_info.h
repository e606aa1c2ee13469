#pragma once

#include <optional>

#include "core/data/sqltext.h"
#include "ui/context/f_base_1.h"
#include "ui/widgets/pickers.h"

class QLabel;
class QMenu;
class QPushButton;

namespace mv {

class AppContext;
class CategoryTreePanel;
class DataGrid;
class ListTools;
class SearchStrip;

// "收费项目": the charge-item catalogue. Mode 2 manages the items (category tree with its panel,
// add, change, delete, copy); modes 14 (sale) and 8 (return) serve as the item picker of those
// windows: they open on the opener's lookup (setLookup) and hand the chosen item back through
// pickedGoods(). Not a fixed-size window: the list wants the room. Esc closes it.
class Tt_goods_info : public Tt_base_1, public GoodsPicker
{
    Q_OBJECT
public:
    // The opening modes.
    enum Mode : int {
        Manage = 2,
        ReturnPicker = 8, // the item picker of the return window
        SalePicker = 14,  // the item picker of the sale window
    };

    Tt_goods_info(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_goods_info() override;

    // The opener's search for the picker modes; read when the window opens.
    void setLookup(const GoodsLookup &lookup)
    {
        m_lookup = lookup;
    }
    std::optional<PickedGoods> pickedGoods() const override
    {
        return m_picked;
    }

    DataGrid *grid() const
    {
        return m_grid;
    }
    SearchStrip *searchStrip() const
    {
        return m_strip;
    }
    CategoryTreePanel *categoryPanel() const
    {
        return m_panel;
    }
    QLabel *stockLabel() const
    {
        return m_stock;
    }

    // "查询": the search of the strip.
    void search();
    // The initial list of the mode.
    void runOpeningList();
    // Shows the stock line of the current item.
    void showStock();
    // "商品选择", or a double click or Enter on a row in a picker mode.
    void pick();

protected:
    void firstShown() override;

private:
    void buildLayout();
    bool showStatement(const SqlStatement &statement);
    void openEditor(int editorMode);
    void deleteItem();

    GoodsLookup m_lookup;
    std::optional<PickedGoods> m_picked;
    CategoryTreePanel *m_panel = nullptr;
    DataGrid *m_grid = nullptr;
    SearchStrip *m_strip = nullptr;
    QLabel *m_stock = nullptr;
    QPushButton *m_chooseButton = nullptr;
    ListTools *m_tools = nullptr;
};

} // namespace mv
