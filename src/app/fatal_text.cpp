#include "app/fatal_error.hpp"

const char* FatalErrorFixedText(int32_t code) {
  switch (code) {
    case 7: return "Can't find skin! err: 7";
    case 19: return "Can't open font.bin! err: 19";
    case 20: return "Bad font.bin loaded! err: 20";
    case 21: return "Can't read font.bin! err: 21";
    case 22: return "Can't open model.bin! err: 22";
    case 23: return "Bad model.bin loaded! err: 23";
    case 24: return "Can't read model.bin! err: 24";
    case 25: return "err: 25";
    default: return nullptr;
  }
}
