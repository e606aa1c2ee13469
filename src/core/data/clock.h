#pragma once

#include <QDate>
#include <QDateTime>

namespace mv {

// Where "now" comes from; tests put a fixed clock in its place.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const;
    QDate today() const
    {
        return now().date();
    }
};

} // namespace mv
