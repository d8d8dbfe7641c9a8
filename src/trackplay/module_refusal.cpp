#include "trackplay/module.hpp"

#include <iterator>

namespace {

const char* const RefusalTexts[] = {
    "loaded",
    "cannot be opened",
    "is not an extended module",
    "is cut short",
    "has a bad channel count",
    "has too long a song",
    "has too many patterns",
    "has too many instruments",
    "is too large to load",
    "is in the older layout of format version 1.02 or 1.03",
};
static_assert(std::size(RefusalTexts) == OlderLayoutVersion + 1, "one text for each refusal");

}  // namespace

const char* ModuleRefusalText(ModuleRefusal why) {
  return why >= 0 && why < static_cast<int32_t>(std::size(RefusalTexts)) ? RefusalTexts[why] : "is refused";
}
