#pragma once

#include <memory>

#include "ui/context/f_base_1.h"

class QLineEdit;

namespace Ui {
class Tt_goods_wh;
}

namespace mv {

class PhotoPanel;

// The charge-item editor. Modes: 1 add (from the catalogue) and 4 add (from the main window):
// after a save part of the form is cleared for the next item; 2 change the item `goodsid`;
// 3 copy the item `goodsid` into a new one, also writing its retail and member price rows, and
// close.
class Tt_goods_wh : public Tt_base_1
{
    Q_OBJECT
public:
    // The opening modes.
    enum Mode : int {
        AddFromCatalogue = 1,
        Change = 2,
        Copy = 3,
        AddFromMainWindow = 4,
    };

    Tt_goods_wh(AppContext &ctx, int mode, qint64 goodsid, QWidget *parent = nullptr);
    Tt_goods_wh(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_goods_wh() override;

    // The item being changed (mode 2), or the one added last.
    qint64 goodsid() const
    {
        return m_goodsid;
    }
    // "保存".
    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();
    void chooseClass();
    void clearForNext();
    void photoCleared();

    std::unique_ptr<Ui::Tt_goods_wh> m_ui;
    qint64 m_goodsid = 0;
    PhotoPanel *m_photo = nullptr;
};

} // namespace mv
