#pragma once
#include <vector>

#include "skin_files.hpp"

namespace skingen {

// Every file of the default skin that this tool makes, skin.dat first, then
// the seven pictures in sheet order, font.bin and model.bin.
std::vector<SkinFile> BuildDefaultSkin();

}  // namespace skingen
