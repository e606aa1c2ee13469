#pragma once

#include <QByteArray>
#include <QString>

namespace mv {

// ESC p 0 60 255: pulse drawer pin 0 for 120 ms on and 510 ms off, understood by ESC/POS printers.
inline const QByteArray kDrawerKick = QByteArray::fromHex("1b70003cff");

// Writes the drawer-kick bytes to a port device opened as a file (/dev/usb/lp0, /dev/ttyS0 ...).
// Throws DeviceError with the drawer message followed by the system's reason.
void KickDrawerPort(const QString &port);

} // namespace mv
