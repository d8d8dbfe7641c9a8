// How the chosen skin's folder is kept in the "Skin" value: a folder inside
// the game's own folder is kept relative to it, so moving the whole game
// folder keeps the choice; any other folder is kept as chosen.
#pragma once

#include <string>

// The skin the game ships, relative to its own folder (with the trailing
// backslash a chosen folder has).
constexpr const char* DefaultSkinFolder = "skins\\default\\";

// Whether a stored folder is relative to the game's folder: it names no
// drive ("C:"), starts with no backslash or slash, and is not empty.
bool IsRelativeSkinFolder(const std::string& stored);

// The text to store for a chosen folder, given the game's own folder (with
// its trailing backslash): the part after the game's folder when the chosen
// one lies inside it (letters compared in any case, as Windows does), else
// the chosen folder unchanged.
std::string StoredSkinText(const std::string& folder, const std::string& programFolder);
