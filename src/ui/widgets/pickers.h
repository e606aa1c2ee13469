#pragma once

#include <optional>

#include <QString>

namespace mv {

// What a picker window hands back to its opener. Pickers return a value; the opener decides what
// to do with it, so a picker never writes into someone else's widgets.

// The users window in picker mode 8: the user chosen by double click, Enter or "员工选择".
struct PickedUser
{
    qint64 userId = 0;
    QString userNumber; // userbh
    QString name;
};

class UserPicker
{
public:
    virtual ~UserPicker() = default;
    // The chosen user once the picker was accepted; empty when nothing was chosen.
    virtual std::optional<PickedUser> pickedUser() const = 0;
};

} // namespace mv
