#pragma once

#include <QByteArray>
#include <QString>

namespace mv {

// Sends `bytes` unchanged (application/vnd.cups-raw) as one job to the print queue
// `printerName`. Returns false when the queue does not exist or the job could not be handed
// over; never throws. Used for printer commands such as the drawer kick.
bool WriteRawToPrinter(const QString &printerName,
                       const QString &documentName,
                       const QByteArray &bytes);

// Prints `text` as a plain-text job (UTF-8) on the default print queue. Returns false when there
// is no default queue or the job could not be handed over.
bool WriteTextToDefaultPrinter(const QString &text, const QString &documentName);
// The same, telling why: empty when the job was handed over, else the reason (no default queue,
// the scheduler's own error text).
QString PrintTextOnDefaultPrinter(const QString &text, const QString &documentName);

} // namespace mv
