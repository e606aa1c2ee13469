#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include "core/pos/drawersettings.h"
#include "devices/rawprinter.h"

namespace mv {

class Db;

// The printer route of the drawer: queue name, document name, bytes; true when handed over.
using RawPrinterRoute =
    std::function<bool(const QString &printer, const QString &document, const QByteArray &bytes)>;

// Sends the drawer kick along every route the settings switch on: as a raw job to the printer the
// drawer is cabled to (a printer that cannot be reached is ignored: the cashier opens the drawer
// by hand), then to the port device. Neither switch on: nothing is sent.
// Throws DeviceError with the drawer message when the port cannot be written.
void OpenCashDrawer(const DrawerSettings &settings,
                    const RawPrinterRoute &printer = WriteRawToPrinter);

// The same with the settings read afresh from the data file (they change in the cashier
// settings while the program runs). Throws DbError or DeviceError.
void OpenCashDrawer(Db &db, const RawPrinterRoute &printer = WriteRawToPrinter);

} // namespace mv
