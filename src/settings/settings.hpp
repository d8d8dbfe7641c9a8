// The game's settings: the preset, the field's size and mines, and the skin
// folder, kept under one registry key of the current user.
#pragma once

#include <cstdint>

#include "base/ids.h"

// A preset is the number of its radio button in the Options dialog.
constexpr int32_t BeginnerPreset = IDC_BEGINNER;
constexpr int32_t IntermediatePreset = IDC_INTERMEDIATE;
constexpr int32_t ExpertPreset = IDC_EXPERT;
constexpr int32_t ExtraPreset = IDC_EXTRA;
constexpr int32_t CustomPreset = IDC_CUSTOM;

extern int32_t fieldPreset;

// The skin folder; files of the skin are opened by appending their names,
// which begin with a backslash.
constexpr int32_t SkinFolderSize = 512;
extern char SkinFolder[SkinFolderSize];
