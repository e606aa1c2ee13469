#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include "core/devices/devices.h"
#include "core/pos/drawersettings.h"
#include "devices/rawprinter.h"

namespace mv {

// The printer route of the drawer: queue name, document name, bytes; true when handed over.
using RawPrinterRoute =
    std::function<bool(const QString &printer, const QString &document, const QByteArray &bytes)>;

// Sends the drawer kick along every route the settings switch on: as a raw job to the printer the
// drawer is cabled to (a printer that cannot be reached is ignored: the cashier opens the drawer
// by hand), then to the port device. Neither switch on: nothing is sent.
// Throws DeviceError with the drawer message when the port cannot be written.
void OpenCashDrawer(const DrawerSettings &settings,
                    const RawPrinterRoute &printer = WriteRawToPrinter);

// The program's drawer. The settings change in the cashier settings while the program runs, so
// they are asked for at every kick from whoever owns them (the context reads them from the data
// file); the drawer itself never touches the data file.
class DeviceCashDrawer : public CashDrawer
{
public:
    using SettingsSource = std::function<DrawerSettings()>;

    explicit DeviceCashDrawer(SettingsSource settings, RawPrinterRoute printer = WriteRawToPrinter);
    // Throws what the settings source throws (DbError), or DeviceError.
    void kick() override;

private:
    SettingsSource m_settings;
    RawPrinterRoute m_printer;
};

} // namespace mv
