#pragma once

#include <QByteArray>
#include <QString>

namespace mv {

// The shop's devices as the business code sees them. The real implementations live in the
// devices library and are owned by the application context; tests put recording fakes in their
// place. Every operation throws DeviceError (or another mv::Error) when the device fails.

// Opens the cash drawer.
class CashDrawer
{
public:
    virtual ~CashDrawer() = default;
    virtual void kick() = 0;
};

// The small display facing the customer: a type code (price, total, tendered, change) and an
// amount text.
class CustomerDisplay
{
public:
    virtual ~CustomerDisplay() = default;
    virtual void init() = 0;
    virtual void send(int type, const QString &amount) = 0;
    virtual void reset() = 0;
};

// Where receipts go: raw bytes to a printer queue or a port device, already encoded.
class ReceiptOutput
{
public:
    virtual ~ReceiptOutput() = default;
    virtual void print(const QByteArray &bytes) = 0;
};

// Speaks amounts (tendered cash, change) in the background.
class Announcer
{
public:
    virtual ~Announcer() = default;
    virtual void announce(double tendered, double change) = 0;
};

} // namespace mv
