#pragma once

#include <QColor>

#include "core/pos/cashiersettings.h"
#include "ui/context/f_base_1.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace mv {

// "基础设置": the cashier settings. Five tabs over the settings row t_jbsz and a few keys of
// config.ini; "保存" writes config.ini and the columns of the active tab only. Opened from the
// main window and from the sale window's "收银设置"; a colour chosen here recolours an open sale
// window at once (AppEvents::posColoursChanged).
class Tt_jcsz : public Tt_base_1
{
    Q_OBJECT
public:
    Tt_jcsz(AppContext &ctx, int mode = 0, QWidget *parent = nullptr);
    ~Tt_jcsz() override;

    QTabWidget *tabs() const
    {
        return m_tabs;
    }

private:
    QWidget *buildCashierTab();
    QWidget *buildReceiptTab();
    QWidget *buildUnitTab();
    QWidget *buildReminderTab();
    QWidget *buildColoursTab();

    void load();
    CashierSettings gather() const;
    void save();
    void testPrinter();
    void chooseColour(bool background);

    QTabWidget *m_tabs = nullptr;
    CashierSettings m_loaded;

    // 收银设置
    QComboBox *m_printer = nullptr;
    QCheckBox *m_parallel = nullptr;
    QLineEdit *m_parallelDevice = nullptr;
    QCheckBox *m_usb = nullptr;
    QLineEdit *m_usbDevice = nullptr;
    QCheckBox *m_display = nullptr;
    QComboBox *m_displayPort = nullptr;
    QComboBox *m_displayBaud = nullptr;
    QLineEdit *m_drawerPort = nullptr;
    QCheckBox *m_drawerViaPrinter = nullptr;
    QCheckBox *m_drawerViaPort = nullptr;
    QRadioButton *m_male = nullptr;
    QRadioButton *m_female = nullptr;
    QComboBox *m_voiceDigits = nullptr;
    QCheckBox *m_wholeBill = nullptr;
    QLineEdit *m_wholeBillStep = nullptr;
    QLineEdit *m_wholeBillTimes = nullptr;
    QCheckBox *m_itemPoints = nullptr;
    QLineEdit *m_itemTimes = nullptr;
    QCheckBox *m_scanner = nullptr;
    QCheckBox *m_printDirect = nullptr;
    QLabel *m_printerFound = nullptr;

    // POS小票内容设置
    QLineEdit *m_header1 = nullptr;
    QLineEdit *m_header2 = nullptr;
    QLineEdit *m_footers[4] = {};
    QComboBox *m_feed = nullptr;
    QCheckBox *m_billNumber = nullptr;
    QCheckBox *m_offer = nullptr;
    QCheckBox *m_reduction = nullptr;
    QLineEdit *m_title = nullptr;

    // 单位信息
    QLineEdit *m_unit[8] = {};

    // 开机提醒
    QCheckBox *m_reminder = nullptr;

    // 收银界面颜色设置
    QPushButton *m_background = nullptr;
    QPushButton *m_text = nullptr;
    QCheckBox *m_cursorToCheckout = nullptr;
};

} // namespace mv
