#include "devices/printers.h"

#include <cups/cups.h>

namespace mv {

QStringList PrintQueues()
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests(&dests);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(dests[i].name);
        if (dests[i].instance)
            continue; // instances share their queue's device
        if (dests[i].is_default)
            names.prepend(name);
        else
            names.append(name);
    }
    cupsFreeDests(count, dests);
    return names;
}

QString PrintQueueDevice(const QString &queue)
{
    const QByteArray name = queue.toUtf8();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return {};
    const char *uri = cupsGetOption("device-uri", dest->num_options, dest->options);
    const QString out = uri ? QString::fromUtf8(uri) : QString();
    cupsFreeDests(1, dest);
    return out;
}

} // namespace mv
