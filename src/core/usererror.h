#pragma once

#include "core/error.h"

namespace mv {

// A failure the operator is told about: the text is shown as it stands.
class UserError : public Error
{
public:
    using Error::Error;
};

} // namespace mv
