#include "devices/drawer.h"

#include <QFile>

#include "devices/deviceerror.h"

using namespace Qt::StringLiterals;

namespace mv {

void KickDrawerPort(const QString &port)
{
    static const QString prefix =
        u"[OpenMoneyBox]开钱箱出错！请检查连接，没有钱箱请将系统设置的“钱箱接口”选择成空的。\r"_s;
    QFile device(port);
    // Unbuffered and without truncation: this is a device, not a document.
    if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered | QIODevice::ExistingOnly))
        throw DeviceError(prefix + device.errorString());
    if (device.write(kDrawerKick) != kDrawerKick.size() || !device.flush())
        throw DeviceError(prefix + device.errorString());
    device.close();
}

} // namespace mv
