#include "app/fatal_error.hpp"
#include "support/fatal_error_fake.hpp"

void FatalError(int32_t code) { throw FatalExit{code}; }
