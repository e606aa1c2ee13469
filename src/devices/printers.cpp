/*
 * Reads the print queues and their device URIs from the CUPS scheduler through the calls found at
 * run time. Without the library, both functions return empty.
 */
#include "devices/printers.h"

#include "devices/cupslib.h"

namespace mv {

QStringList PrintQueues()
{
    const CupsLib *cups = Cups();
    if (!cups)
        return {};
    cups_dest_t *dests = nullptr;
    const int count = cups->getDests(&dests);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(dests[i].name);
        // An instance is a saved set of options on a queue, not a queue of its own.
        if (dests[i].instance)
            continue; // instances share their queue's device
        if (dests[i].is_default)
            names.prepend(name);
        else
            names.append(name);
    }
    cups->freeDests(count, dests);
    return names;
}

QString PrintQueueDevice(const QString &queue)
{
    const CupsLib *cups = Cups();
    if (!cups)
        return {};
    const QByteArray name = queue.toUtf8();
    cups_dest_t *dest = cups->getNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return {};
    const char *uri = cups->getOption("device-uri", dest->num_options, dest->options);
    const QString out = uri ? QString::fromUtf8(uri) : QString();
    // The URI points into the destination's options, so it is copied into out before the
    // destination is freed.
    cups->freeDests(1, dest);
    return out;
}

} // namespace mv
