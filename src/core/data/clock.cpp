/*
 * Default clock: now() returns the system's local current time.
 */
#include "core/data/clock.h"

namespace mv {

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

} // namespace mv
