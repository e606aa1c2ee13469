/*
 * Opens the cash drawer through a printer job, the port device, or both, as the settings choose.
 * The settings are fetched again on every kick.
 */
#include "devices/cashdrawer.h"

#include "devices/drawer.h"

using namespace Qt::StringLiterals;

namespace mv {

void OpenCashDrawer(const DrawerSettings &settings, const RawPrinterRoute &printer)
{
    if (settings.viaPrinter)
        printer(settings.printer, u"OpenMoneyBox"_s, kDrawerKick);
    if (settings.viaPort)
        KickDrawerPort(settings.port);
}

DeviceCashDrawer::DeviceCashDrawer(SettingsSource settings, RawPrinterRoute printer)
    : m_settings(std::move(settings))
    , m_printer(std::move(printer))
{}

void DeviceCashDrawer::kick()
{
    OpenCashDrawer(m_settings(), m_printer);
}

} // namespace mv
