#include "base/fatal_error.hpp"
#include "support/fatal_error_fake.hpp"

void FatalError(FatalCode code) { throw FatalExit{static_cast<int32_t>(code)}; }
