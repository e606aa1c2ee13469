#pragma once

#include <QString>
#include <QStringList>

namespace mv {

// The print queues of this computer, the default queue first.
QStringList PrintQueues();
// Where a print queue sends its jobs (its device URI, e.g. "socket://10.0.0.9:9100" or
// "usb://..."); empty when the queue is unknown.
QString PrintQueueDevice(const QString &queue);

} // namespace mv
