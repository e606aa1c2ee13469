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

void OpenCashDrawer(Db &db, const RawPrinterRoute &printer)
{
    OpenCashDrawer(ReadDrawerSettings(db), printer);
}

} // namespace mv
