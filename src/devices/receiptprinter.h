#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include "core/devices/devices.h"

namespace mv {

// Writes `bytes` to a port device opened as a file (/dev/usb/lp0, /dev/lp0, /dev/ttyS0 ...).
// The file must exist: a mistyped name must not leave a stray file behind. A device that takes
// nothing for `timeoutMs` (no paper, switched off) counts as failed rather than holding up the
// till. Throws DeviceError naming the device and the system's reason.
void WriteToPortDevice(const QString &device, const QByteArray &bytes, int timeoutMs = 5000);

// The program's receipt output: the Parallel route writes the receipt's GBK bytes to the port
// device; the Usb route prints its text as a text job on the default print queue.
class DeviceReceiptOutput : public ReceiptOutput
{
public:
    // Text to the default queue: empty when handed over, else the reason.
    using TextPrinter = std::function<QString(const QString &text, const QString &document)>;

    DeviceReceiptOutput();
    explicit DeviceReceiptOutput(TextPrinter textPrinter);
    void print(ReceiptRoute route, const QString &device, const QByteArray &bytes) override;

private:
    TextPrinter m_textPrinter;
};

} // namespace mv
