#pragma once

#include <QByteArray>
#include <QString>

namespace mv {

// The shop's devices as the business code sees them. The real implementations live in the
// devices library and are owned by the application context; tests put recording fakes in their
// place. Every operation throws DeviceError (or another mv::Error) when the device fails, unless
// it says otherwise.

// Opens the cash drawer.
class CashDrawer
{
public:
    virtual ~CashDrawer() = default;
    virtual void kick() = 0;
};

// What the customer display shows: the mode command "\033s" + digit that goes before an amount.
enum class DisplayMode : int {
    Idle = 0,     // "\033s0": nothing rung up (amount "0.00")
    Price = 1,    // "\033s1": unit price of the line just added
    Total = 2,    // "\033s2": slip total
    Tendered = 3, // "\033s3": cash tendered
    Change = 4,   // "\033s4": change
};

// The small display facing the customer, on a serial port. Never throws: a display that is
// missing, unplugged or not set up must not hold up a sale.
class CustomerDisplay
{
public:
    virtual ~CustomerDisplay() = default;
    // Opens serial port 1..6 ("COM1".."COM6") at 2400 or 9600 baud; any other value opens
    // nothing. Replaces a port opened before.
    virtual void init(int port, int baud) = 0;
    // Sends the pair "\033s" + mode digit, then "\033QA" + amount + "\r". The amount is the
    // field's own text. Does nothing while no port is open.
    virtual void send(DisplayMode mode, const QString &amount) = 0;
    // Clears the display and closes the port.
    virtual void reset() = 0;
};

// The two ways a receipt leaves the program.
enum class ReceiptRoute {
    Parallel, // BINGKOU: the bytes written to a port device file (/dev/usb/lp0, /dev/lp0 ...)
    Usb,      // USBKOU: the text printed on the default print queue as a text job
};

// Where receipts go. `bytes` is the receipt as GBK bytes; `device` is the device file of the
// Parallel route and is empty for the Usb route. Throws DeviceError naming the device and the
// system's reason.
class ReceiptOutput
{
public:
    virtual ~ReceiptOutput() = default;
    virtual void print(ReceiptRoute route, const QString &device, const QByteArray &bytes) = 0;
};

// Speaks the cash tendered and the change after a sale, in the background: returns at once,
// announcements play one after the other. `tendered` and `change` are the checkout's own texts
// (实收, 找零). Never throws; without a sound device nothing is heard.
class Announcer
{
public:
    virtual ~Announcer() = default;
    virtual void announce(const QString &tendered, const QString &change) = 0;
};

} // namespace mv
