#pragma once
#include <vector>

#include "skin_files.hpp"

namespace skingen {

// Every file of the default skin that this tool makes, skin.dat first, then
// the seven pictures in sheet order, font.bin and model.bin.
std::vector<SkinFile> BuildDefaultSkin();
// The ember skin: dark and warm, with glowing block digits and a bold font.
std::vector<SkinFile> BuildEmberSkin();

// Shared by the skins: the default credits font's art, and a picture's file
// name from its name in skin.dat.
const std::array<GlyphArt, kGlyphCount>& DefaultFontArt();
std::string FileName(const std::string& pictureName);

}  // namespace skingen
