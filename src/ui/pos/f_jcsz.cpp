/*
 * The "基础设置" dialog, built entirely in code as five tabs. load() fills the form from two places:
 * Config (config.ini) for print, reminder, title and colour keys, and the stored cashier settings
 * for the rest, which it keeps in m_loaded. On save, gather() starts from m_loaded so fields the
 * form does not show keep their stored values. save() writes the Config keys first, then the
 * stored settings together with the current tab, and then applies the unit name and reopens the
 * display. The receipt printer choice and the two colours are written to Config the moment they
 * are chosen, outside save().
 */
#include "ui/pos/f_jcsz.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/data/config.h"
#include "core/fielderror.h"
#include "core/pos/displaysettings.h"
#include "devices/printers.h"
#include "modules/printmodule.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/context/printing.h"
#include "ui/widgets/fielderrors.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString kSaved = u"收银设置保存成功！"_s;
const QString kSaveFailed = u"收银设置保存失败"_s;
const QString kNoEffect = u"此项暂不生效：设置不会保存，也不影响收银"_s;

// A width of 0 leaves the box's width to the layout.
QLineEdit *Box(QWidget *parent, const QString &name, int width = 0)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    if (width > 0)
        box->setFixedWidth(width);
    return box;
}

QCheckBox *Check(QWidget *parent, const QString &caption, const QString &name)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QComboBox *List(QWidget *parent, const QString &name, const QStringList &items, bool editable)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    list->setEditable(editable);
    return list;
}

// Selects `text` in a list, adding it first when a stored value is not among the choices.
void Select(QComboBox *list, const QString &text)
{
    // An empty text that is not in the list changes nothing. For example, an empty stored feed
    // leaves m_feed at index -1, where buildReceiptTab left it. A stored feed of "12" is not among
    // 1–9, so it is appended as a tenth item and selected.
    int index = list->findText(text);
    if (index < 0 && !text.isEmpty()) {
        list->addItem(text);
        index = list->count() - 1;
    }
    if (index >= 0)
        list->setCurrentIndex(index);
}

QString ColourStyle(const Config::Rgb &c)
{
    // The colour buttons show their colour through a style sheet, so no palette handling is
    // needed.
    return u"background-color: rgb(%1, %2, %3);"_s.arg(c.red).arg(c.green).arg(c.blue);
}

} // namespace

Tt_jcsz::Tt_jcsz(AppContext &ctx, int mode, QWidget *parent)
    : Tt_base_1(ctx, parent)
{
    setObjectName(u"Tt_jcsz"_s);
    setMode(mode);
    setWindowTitle(u"基础设置"_s);

    // save() casts the current tab's index to SettingsTab, so the tabs must be added in the order
    // of that enum's values.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"tabs"_s);
    m_tabs->addTab(buildCashierTab(), u"收银设置"_s);
    m_tabs->addTab(buildReceiptTab(), u"POS小票内容设置"_s);
    m_tabs->addTab(buildUnitTab(), u"单位信息"_s);
    m_tabs->addTab(buildReminderTab(), u"开机提醒"_s);
    m_tabs->addTab(buildColoursTab(), u"收银界面颜色设置"_s);

    auto *save = new QPushButton(u"保存"_s, this);
    save->setObjectName(u"btnSave"_s);
    // None of the dialog's buttons is auto-default, so Enter in a box neither saves nor closes the
    // dialog.
    save->setAutoDefault(false);
    auto *exit = new QPushButton(u"退出(Esc)"_s, this);
    exit->setObjectName(u"btnExit"_s);
    exit->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &Tt_jcsz::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    // load() runs last in the constructor because it writes into every widget the build methods
    // create.
    load();
}

Tt_jcsz::~Tt_jcsz() = default;

QWidget *Tt_jcsz::buildCashierTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *printerRow = new QHBoxLayout;
    printerRow->addWidget(new QLabel(u"默认打印机:"_s, page));
    // The printer list starts empty; load() fills it with the system's print queues.
    m_printer = List(page, u"cbbPrinter"_s, {}, false);
    m_printer->setMinimumWidth(260);
    printerRow->addWidget(m_printer);
    printerRow->addStretch();
    layout->addLayout(printerRow);

    auto *devices = new QGroupBox(u"设备连接"_s, page);
    auto *grid = new QGridLayout(devices);
    m_parallel = Check(devices, u"1、并口打印机"_s, u"chkParallel"_s);
    m_parallelDevice = Box(devices, u"edtParallel"_s);
    // Only a placeholder is shown; the box is saved exactly as typed, after trimming.
    m_parallelDevice->setPlaceholderText(u"/dev/usb/lp0"_s);
    grid->addWidget(m_parallel, 0, 0);
    grid->addWidget(new QLabel(u"接口:"_s, devices), 0, 1);
    grid->addWidget(m_parallelDevice, 0, 2, 1, 3);
    m_usb = Check(devices, u"2、USB打印机"_s, u"chkUsb"_s);
    m_usbDevice = Box(devices, u"edtUsb"_s);
    grid->addWidget(m_usb, 1, 0);
    grid->addWidget(new QLabel(u"接口:"_s, devices), 1, 1);
    grid->addWidget(m_usbDevice, 1, 2, 1, 3);
    m_display = Check(devices, u"3、启用顾显"_s, u"chkDisplay"_s);
    m_displayPort = List(devices,
                         u"cbbDisplayPort"_s,
                         {u"COM1"_s, u"COM2"_s, u"COM3"_s, u"COM4"_s, u"COM5"_s, u"COM6"_s},
                         false);
    m_displayBaud = List(devices, u"cbbDisplayBaud"_s, {u"2400"_s, u"9600"_s}, false);
    grid->addWidget(m_display, 2, 0);
    grid->addWidget(new QLabel(u"接口:"_s, devices), 2, 1);
    grid->addWidget(m_displayPort, 2, 2);
    grid->addWidget(new QLabel(u"波特率:"_s, devices), 2, 3);
    grid->addWidget(m_displayBaud, 2, 4);
    m_displayDevice = Box(devices, u"edtDisplayDevice"_s);
    m_displayDevice->setToolTip(
        u"该COM口对应的串口设备，如 /dev/ttyS0；USB转串口为 /dev/ttyUSB0"_s);
    grid->addWidget(new QLabel(u"设备:"_s, devices), 2, 5);
    grid->addWidget(m_displayDevice, 2, 6);
    // Choosing a COM entry shows the device path Config holds for that port number. The path typed
    // here is written back to Config only by save().
    connect(m_displayPort, &QComboBox::currentTextChanged, this, [this](const QString &port) {
        m_displayDevice->setText(context().config().serialDevice(DisplayPortNumber(port)));
    });
    m_drawerPort = Box(devices, u"edtDrawerPort"_s);
    m_drawerPort->setPlaceholderText(u"/dev/usb/lp0"_s);
    // The two drawer switches are independent check boxes, so both, either or neither can be on.
    m_drawerViaPrinter = Check(devices, u"连接到打印机"_s, u"chkDrawerPrinter"_s);
    m_drawerViaPort = Check(devices, u"连接到主机"_s, u"chkDrawerPort"_s);
    grid->addWidget(new QLabel(u"4、钱箱接口"_s, devices), 3, 0);
    grid->addWidget(m_drawerPort, 3, 2);
    grid->addWidget(m_drawerViaPrinter, 3, 3);
    grid->addWidget(m_drawerViaPort, 3, 4);
    grid->setColumnStretch(2, 1);
    layout->addWidget(devices);

    auto *voice = new QGroupBox(u"语音功能"_s, page);
    auto *voiceRow = new QHBoxLayout(voice);
    m_male = new QRadioButton(u"男声"_s, voice);
    m_male->setObjectName(u"rbMale"_s);
    m_female = new QRadioButton(u"女声"_s, voice);
    m_female->setObjectName(u"rbFemale"_s);
    m_voiceDigits = List(voice, u"cbbVoiceDigits"_s, {u"0"_s, u"1"_s, u"2"_s}, false);
    voiceRow->addWidget(new QLabel(u"报价声音"_s, voice));
    voiceRow->addWidget(m_male);
    voiceRow->addWidget(m_female);
    voiceRow->addSpacing(24);
    voiceRow->addWidget(new QLabel(u"报价位数"_s, voice));
    voiceRow->addWidget(m_voiceDigits);
    voiceRow->addStretch();
    layout->addWidget(voice);

    auto *points = new QGroupBox(u"会员积分"_s, page);
    auto *pointsGrid = new QGridLayout(points);
    m_wholeBill = Check(points, u"整单积分"_s, u"chkWholeBill"_s);
    // The whole-bill ratio and multiplier are kept as text; their checking happens when the
    // settings are saved, which reports a FieldError for a bad value.
    m_wholeBillStep = Box(points, u"edtWholeBillStep"_s, 70);
    m_wholeBillTimes = Box(points, u"edtWholeBillTimes"_s, 70);
    pointsGrid->addWidget(m_wholeBill, 0, 0);
    pointsGrid->addWidget(new QLabel(u"整单积分比例:"_s, points), 0, 1);
    pointsGrid->addWidget(m_wholeBillStep, 0, 2);
    pointsGrid->addWidget(new QLabel(u"元积1分"_s, points), 0, 3);
    pointsGrid->addWidget(m_wholeBillTimes, 0, 4);
    pointsGrid->addWidget(new QLabel(u"倍积分"_s, points), 0, 5);
    m_itemPoints = Check(points, u"2、单品积分"_s, u"chkItemPoints"_s);
    m_itemTimes = Box(points, u"edtItemTimes"_s, 70);
    pointsGrid->addWidget(m_itemPoints, 1, 0);
    pointsGrid->addWidget(m_itemTimes, 1, 2);
    pointsGrid->addWidget(new QLabel(u"倍积分"_s, points), 1, 3);
    pointsGrid->addWidget(new QLabel(u"(在[商品信息]设置积分比例)"_s, points), 1, 4, 1, 2);
    pointsGrid->setColumnStretch(6, 1);
    layout->addWidget(points);

    m_scanner = Check(page,
                      u"<按[条码]精确查询>时,无需输入数量和单价(适和使用扫描枪收银,默认数量是1)"_s,
                      u"chkScanner"_s);
    layout->addWidget(m_scanner);
    m_printDirect = Check(page, u"针式票据直接打印"_s, u"chkPrintDirect"_s);
    layout->addWidget(m_printDirect);

    auto *testRow = new QHBoxLayout;
    auto *test = new QPushButton(u"打印机检测"_s, page);
    test->setObjectName(u"btnPrinterTest"_s);
    test->setAutoDefault(false);
    m_printerFound = new QLabel(page);
    m_printerFound->setObjectName(u"lblPrinter"_s);
    m_printerFound->setTextInteractionFlags(Qt::TextSelectableByMouse);
    testRow->addWidget(test);
    testRow->addWidget(m_printerFound, 1);
    layout->addLayout(testRow);
    layout->addStretch();

    connect(test, &QPushButton::clicked, this, &Tt_jcsz::testPrinter);
    // The receipt printer's queue is remembered at once, as the drawer reads it from here.
    connect(m_printer, &QComboBox::textActivated, this, [this](const QString &name) {
        context().config().setReceiptPrinter(name);
    });
    return page;
}

QWidget *Tt_jcsz::buildReceiptTab()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    m_header1 = Box(page, u"edtHeader1"_s);
    m_header2 = Box(page, u"edtHeader2"_s);
    form->addRow(u"打印抬头1:"_s, m_header1);
    form->addRow(u"打印抬头2:"_s, m_header2);
    // The four footer boxes are named edtFooter1 to edtFooter4 and fill m_footers[0] to [3], in
    // the order that load and gather use.
    for (int i = 0; i < 4; ++i) {
        m_footers[i] = Box(page, u"edtFooter%1"_s.arg(i + 1));
        form->addRow(u"打印注脚%1:"_s.arg(i + 1), m_footers[i]);
    }
    QStringList feeds;
    for (int i = 1; i <= 9; ++i)
        feeds << QString::number(i);
    m_feed = List(page, u"cbbFeed"_s, feeds, false);
    // Index -1 shows no feed until load() selects a stored one.
    m_feed->setCurrentIndex(-1);
    form->addRow(u"小票机走纸:"_s, m_feed);
    m_billNumber = Check(page, u"小票打印单据流水号"_s, u"chkBillNumber"_s);
    m_offer = Check(page, u"小票显示[优惠]"_s, u"chkOffer"_s);
    m_reduction = Check(page, u"小票显示[折让]"_s, u"chkReduction"_s);
    form->addRow(QString(), m_billNumber);
    form->addRow(QString(), m_offer);
    form->addRow(QString(), m_reduction);
    m_title = Box(page, u"edtTitle"_s);
    // The title box is read-only; it follows Config's shop title, which changes only when the unit
    // tab is saved with a non-empty name.
    m_title->setReadOnly(true);
    form->addRow(u"  小票标题:"_s, m_title);
    auto *hint = new QLabel(u"提示:抬头和注脚不要超过16个字符"_s, page);
    hint->setStyleSheet(u"color: #b00000;"_s);
    form->addRow(QString(), hint);
    return page;
}

QWidget *Tt_jcsz::buildUnitTab()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    // The captions' order matches the field order in load() and gather(): index 0 is the unit name
    // that save() copies into Config.
    const QString captions[8] = {u"单位名称"_s,
                                 u"地址"_s,
                                 u"单位负责人"_s,
                                 u"电话"_s,
                                 u"传真"_s,
                                 u"开户行"_s,
                                 u"开户账号"_s,
                                 u"开户名称"_s};
    for (int i = 0; i < 8; ++i) {
        m_unit[i] = Box(page, u"edtUnit%1"_s.arg(i + 1));
        form->addRow(captions[i], m_unit[i]);
    }
    return page;
}

QWidget *Tt_jcsz::buildReminderTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_reminder = Check(page, u"启用开机提醒"_s, u"chkReminder"_s);
    layout->addWidget(m_reminder);
    layout->addStretch();
    return page;
}

QWidget *Tt_jcsz::buildColoursTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *colours = new QGridLayout;
    m_background = new QPushButton(page);
    m_background->setObjectName(u"btnBackground"_s);
    m_background->setFixedSize(80, 24);
    m_background->setAutoDefault(false);
    m_text = new QPushButton(page);
    m_text->setObjectName(u"btnText"_s);
    m_text->setFixedSize(80, 24);
    m_text->setAutoDefault(false);
    colours->addWidget(new QLabel(u"界面颜色:"_s, page), 0, 0);
    colours->addWidget(m_background, 0, 1);
    colours->addWidget(new QLabel(u"字体颜色:"_s, page), 1, 0);
    colours->addWidget(m_text, 1, 1);
    colours->setColumnStretch(2, 1);
    layout->addLayout(colours);
    // chooseColour(true) edits the background colour and chooseColour(false) the text colour.
    connect(m_background, &QPushButton::clicked, this, [this] {
        chooseColour(true);
    });
    connect(m_text, &QPushButton::clicked, this, [this] {
        chooseColour(false);
    });

    m_cursorToCheckout =
        Check(page, u"[零售出库]光标从[现金]直接进入[零售结算]"_s, u"chkCursorToCheckout"_s);
    layout->addWidget(m_cursorToCheckout);

    // Shown as the shop knows them; nothing stores or applies them.
    auto *inert = new QGroupBox(u"收银选项"_s, page);
    auto *grid = new QGridLayout(inert);
    auto *decimals = List(inert, u"cbbDecimals"_s, {u"0"_s, u"1"_s, u"2"_s}, false);
    // The decimals list shows "2" by default.
    decimals->setCurrentIndex(2);
    auto *minDiscount = Box(inert, u"edtMinDiscount"_s, 70);
    // The validator only limits typing to whole numbers from 0 to 100.
    minDiscount->setValidator(new QIntValidator(0, 100, minDiscount));
    auto *discount = Check(inert, u"启用折扣功能"_s, u"chkDiscount"_s);
    auto *card = Check(inert, u"启用银联卡功能"_s, u"chkBankCard"_s);
    auto *roundOff = Check(inert, u"启用抹零功能"_s, u"chkRoundOff"_s);
    auto *roundRange = Box(inert, u"edtRoundOff"_s, 50);
    grid->addWidget(new QLabel(u"POS收银后保留小数位数:"_s, inert), 0, 0);
    grid->addWidget(decimals, 0, 1);
    grid->addWidget(new QLabel(u"整单折扣最低折扣限制:"_s, inert), 1, 0);
    grid->addWidget(minDiscount, 1, 1);
    grid->addWidget(discount, 2, 0);
    grid->addWidget(card, 3, 0);
    grid->addWidget(roundOff, 4, 0);
    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(u"(抹零范围:0至"_s, inert));
    range->addWidget(roundRange);
    range->addWidget(new QLabel(u"元)"_s, inert));
    range->addStretch();
    grid->addLayout(range, 4, 1);
    grid->setColumnStretch(2, 1);
    for (QWidget *w : std::initializer_list<QWidget *>{
             decimals, minDiscount, discount, card, roundOff, roundRange})
        w->setToolTip(kNoEffect);
    layout->addWidget(inert);
    layout->addStretch();
    return page;
}

void Tt_jcsz::load()
{
    Config &config = context().config();
    // These four values come from Config, not from the stored cashier settings.
    m_printDirect->setChecked(config.printDirect());
    m_reminder->setChecked(config.startupReminders());
    m_title->setText(config.shopTitle());
    m_background->setStyleSheet(ColourStyle(config.posBackground()));
    m_text->setStyleSheet(ColourStyle(config.posText()));

    // The queues are listed and the first is selected. A non-empty stored printer then replaces
    // that choice below; a stored queue that no longer exists is appended to the list by Select.
    m_printer->addItems(PrintQueues());
    if (m_printer->count() > 0)
        m_printer->setCurrentIndex(0);

    // If loading fails, guarded reports it and m_loaded keeps what it held, and the form is filled
    // from that.
    guarded([&] {
        m_loaded = LoadCashierSettings(context().db());
    });
    const CashierSettings &s = m_loaded;
    if (!s.printer.isEmpty())
        Select(m_printer, s.printer);
    m_parallel->setChecked(s.parallel);
    m_parallelDevice->setText(s.parallelDevice);
    m_usb->setChecked(s.usb);
    m_usbDevice->setText(s.usbDevice);
    m_display->setChecked(s.displayOn);
    Select(m_displayPort, s.displayPort);
    Select(m_displayBaud, s.displayBaud);
    // The device box is set explicitly because Select emits no change when the stored port is
    // already the current entry, which leaves the connected slot silent.
    m_displayDevice->setText(
        context().config().serialDevice(DisplayPortNumber(m_displayPort->currentText())));
    m_drawerPort->setText(s.drawerPort);
    m_drawerViaPrinter->setChecked(s.drawerViaPrinter);
    m_drawerViaPort->setChecked(s.drawerViaPort);
    // The voice as the announcer picks it: male only when the male switch alone is on.
    (s.maleVoice && !s.femaleVoice ? m_male : m_female)->setChecked(true);
    // An empty stored digit count is shown as "1".
    Select(m_voiceDigits, s.voiceDigits.isEmpty() ? u"1"_s : s.voiceDigits);
    m_wholeBill->setChecked(s.wholeBillPoints);
    m_wholeBillStep->setText(s.wholeBillStep);
    m_wholeBillTimes->setText(s.wholeBillTimes);
    m_itemPoints->setChecked(s.itemPoints);
    m_itemTimes->setText(s.itemTimes);
    m_scanner->setChecked(s.scannerMode);
    m_cursorToCheckout->setChecked(s.cursorToCheckout);
    m_header1->setText(s.header1);
    m_header2->setText(s.header2);
    const QString footers[4] = {s.footer1, s.footer2, s.footer3, s.footer4};
    for (int i = 0; i < 4; ++i)
        m_footers[i]->setText(footers[i]);
    Select(m_feed, s.feed);
    m_billNumber->setChecked(s.printBillNumber);
    m_offer->setChecked(s.showOffer);
    m_reduction->setChecked(s.showReduction);
    const QString unit[8] = {
        s.unitName, s.address, s.manager, s.phone, s.fax, s.bank, s.bankAccount, s.accountHolder};
    for (int i = 0; i < 8; ++i)
        m_unit[i]->setText(unit[i]);
}

CashierSettings Tt_jcsz::gather() const
{
    CashierSettings s = m_loaded;
    s.printer = m_printer->currentText();
    s.parallel = m_parallel->isChecked();
    // Device paths are trimmed; the points texts, headers, footers and unit fields are saved as
    // typed.
    s.parallelDevice = m_parallelDevice->text().trimmed();
    s.usb = m_usb->isChecked();
    s.usbDevice = m_usbDevice->text().trimmed();
    s.displayOn = m_display->isChecked();
    s.displayPort = m_displayPort->currentText();
    s.displayBaud = m_displayBaud->currentText();
    s.drawerPort = m_drawerPort->text().trimmed();
    s.drawerViaPrinter = m_drawerViaPrinter->isChecked();
    s.drawerViaPort = m_drawerViaPort->isChecked();
    // The two radio buttons share the voice group box and are auto-exclusive, and load() always
    // checks one of them, so this pair is written as one true and one false.
    s.maleVoice = m_male->isChecked();
    s.femaleVoice = m_female->isChecked();
    s.voiceDigits = m_voiceDigits->currentText();
    s.wholeBillPoints = m_wholeBill->isChecked();
    s.wholeBillStep = m_wholeBillStep->text();
    s.wholeBillTimes = m_wholeBillTimes->text();
    s.itemPoints = m_itemPoints->isChecked();
    s.itemTimes = m_itemTimes->text();
    s.scannerMode = m_scanner->isChecked();
    s.cursorToCheckout = m_cursorToCheckout->isChecked();
    s.header1 = m_header1->text();
    s.header2 = m_header2->text();
    s.footer1 = m_footers[0]->text();
    s.footer2 = m_footers[1]->text();
    s.footer3 = m_footers[2]->text();
    s.footer4 = m_footers[3]->text();
    s.feed = m_feed->currentText();
    s.printBillNumber = m_billNumber->isChecked();
    s.showOffer = m_offer->isChecked();
    s.showReduction = m_reduction->isChecked();
    QString *unit[8] = {&s.unitName,
                        &s.address,
                        &s.manager,
                        &s.phone,
                        &s.fax,
                        &s.bank,
                        &s.bankAccount,
                        &s.accountHolder};
    for (int i = 0; i < 8; ++i)
        *unit[i] = m_unit[i]->text();
    return s;
}

void Tt_jcsz::save()
{
    const CashierSettings s = gather();
    // The tab that is current when saving is passed to SaveCashierSettings, and it also decides
    // the unit-name and display steps further down.
    const auto tab = static_cast<SettingsTab>(m_tabs->currentIndex());

    // config.ini first: these keys stay written even when the data file refuses the rest.
    Config &config = context().config();
    // These Config writes happen before the stored save and are not undone if it fails or reports
    // a field error.
    config.setPrintDirect(m_printDirect->isChecked());
    config.setDisplayEnabled(s.displayOn);
    config.setDisplayPort(s.displayPort);
    config.setDisplayBaud(s.displayBaud);
    // The device path is stored under the selected COM port's number, untrimmed.
    config.setSerialDevice(DisplayPortNumber(s.displayPort), m_displayDevice->text());
    config.setStartupReminders(m_reminder->isChecked());
    // Male is written only when its radio button is checked; otherwise Female.
    config.setVoice(s.maleVoice ? Config::Voice::Male : Config::Voice::Female);
    config.setVoiceDigits(s.voiceDigits);

    bool existed = false;
    try {
        const bool ok = RunGuarded(
            context(),
            this,
            [&] {
                // The existence check runs inside the same guarded call and before the save, so
                // `existed` tells whether a row was there before this save.
                existed = HasCashierSettings(context().db());
                SaveCashierSettings(context().db(), s, tab);
            },
            kSaveFailed);
        // A failure has already been reported with kSaveFailed. m_loaded, the unit name and the
        // display are left as they were.
        if (!ok)
            return;
    } catch (const FieldError &e) {
        // Only the three points boxes can receive the focus for a field error.
        ShowFieldError(context(),
                       this,
                       e,
                       {{u"wholeBillStep"_s, m_wholeBillStep},
                        {u"wholeBillTimes"_s, m_wholeBillTimes},
                        {u"itemTimes"_s, m_itemTimes}});
        return;
    }
    // m_loaded changes only after a successful save, so the next gather() builds on what is
    // actually stored.
    m_loaded = s;
    // The unit's name is the shop's name: the till's title line and every receipt read it from
    // config.ini, the main window's caption (and "小票标题") from POSBIAOTI.
    if (tab == SettingsTab::Unit) {
        const QString name = s.unitName.trimmed();
        config.setUnitName(name);
        // An empty name is still saved as the unit name, but the shop title keeps its old value.
        // The title box then shows whatever title Config holds.
        if (!name.isEmpty())
            config.setShopTitle(name);
        m_title->setText(config.shopTitle());
    }
    // Saved on the cashier tab over an existing row with the display on: open it again with
    // the new port and rate.
    if (existed && tab == SettingsTab::Cashier && s.displayOn) {
        const int port = DisplayPortNumber(s.displayPort);
        const int baud = DisplayBaud(s.displayBaud);
        // If either conversion gives 0, the display is not reopened.
        if (port != 0 && baud != 0)
            context().display().init(port, baud);
    }
    context().prompt().info(this, kTip, kSaved);
}

void Tt_jcsz::testPrinter()
{
    PrintModule *printing = Printing();
    // Printing() can return no module, and then the test stops with an error message.
    if (!printing) {
        context().prompt().error(this, kHintCaption, QString::fromUtf16(kNoPrintModule));
        return;
    }
    const QString name = printing->choosePrinter(this, m_printer->currentText(), u"printerTest"_s);
    // An empty name means the chooser was cancelled, and the label keeps its previous text.
    if (name.isEmpty())
        return;
    const QString device = PrintQueueDevice(name);
    // A queue without a known device shows "(未知)" after its name.
    m_printerFound->setText(name + u"  端口:"_s + (device.isEmpty() ? u"(未知)"_s : device));
}

void Tt_jcsz::chooseColour(bool background)
{
    Config &config = context().config();
    // The chooser starts from the colour in Config, which is the colour the button shows.
    const Config::Rgb now = background ? config.posBackground() : config.posText();
    QColorDialog dialog(QColor(now.red, now.green, now.blue), this);
    dialog.setObjectName(u"colourChooser"_s);
    dialog.setWindowTitle(background ? u"界面颜色"_s : u"字体颜色"_s);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QColor c = dialog.selectedColor();
    const Config::Rgb rgb{c.red(), c.green(), c.blue()};
    // The colour is written to Config at once, not by save(), so it stays even if the dialog is
    // left with Esc.
    if (background)
        config.setPosBackground(rgb);
    else
        config.setPosText(rgb);
    (background ? m_background : m_text)->setStyleSheet(ColourStyle(rgb));
    // The signal tells listeners that the till colours in Config have changed.
    emit context().events().posColoursChanged();
}

} // namespace mv
