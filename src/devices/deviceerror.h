#pragma once

#include "core/error.h"

namespace mv {

// A device could not be used; the text is meant for the operator.
class DeviceError : public Error
{
public:
    using Error::Error;
};

} // namespace mv
