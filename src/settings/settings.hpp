// The game's settings: the preset, the field's size and mines, and the skin
// folder, kept under one registry key of the current user.
#pragma once

#include <cstdint>

constexpr int32_t BeginnerPreset = 2000;
constexpr int32_t IntermediatePreset = 2001;
constexpr int32_t ExpertPreset = 2002;
constexpr int32_t ExtraPreset = 2003;
constexpr int32_t CustomPreset = 2004;

extern int32_t fieldPreset;

// The skin folder; files of the skin are opened by appending their names,
// which begin with a backslash.
constexpr int32_t SkinFolderSize = 512;
extern char SkinFolder[SkinFolderSize];
