#pragma once

#include "shared/core/vn_error.h"

namespace vn {

// Every failure of the local store: file errors, format errors, wrong value types, misuse.
class BoxError : public TechnicalError
{
public:
    using TechnicalError::TechnicalError;
};

} // namespace vn
