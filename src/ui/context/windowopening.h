#pragma once

#include <optional>
#include <type_traits>

#include <QVariant>

#include "core/reports/periods.h"

namespace mv {

// What a window is opened for. The mode is a value of the window's own `Mode` enum (or of the
// opening kinds core declares for a report); the rest is what the window works on, filled in by
// the opener: the record's id (a member, a level, a schedule entry), a value of the opener's row
// (a card, a business day, a bill number) and the opener's period. A window reads what it works
// on from here and never from the window that opened it.
struct WindowOpening
{
    int mode = 0;
    QVariant id;
    QVariant value;
    std::optional<Period> period;

    WindowOpening() = default;
    // Only an enum names a mode: a bare number does not compile.
    template <typename E>
    requires std::is_enum_v<E>
    WindowOpening(E kind) // NOLINT(google-explicit-constructor): the mode is the opening
        : mode(static_cast<int>(kind))
    {}

    template <typename E>
    requires std::is_enum_v<E>
    bool is(E kind) const
    {
        return mode == static_cast<int>(kind);
    }
    qint64 recordId() const
    {
        return id.toLongLong();
    }
    WindowOpening &withId(const QVariant &v)
    {
        id = v;
        return *this;
    }
    WindowOpening &withValue(const QVariant &v)
    {
        value = v;
        return *this;
    }
    WindowOpening &withPeriod(const Period &p)
    {
        period = p;
        return *this;
    }
};

} // namespace mv
