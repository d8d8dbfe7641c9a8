#include "settings/field_settings.hpp"

#include "settings/settings.hpp"

bool PresetField(int32_t preset, FieldChoice& field) {
  switch (preset) {
    case BeginnerPreset: field = {9, 9, 10}; return true;
    case IntermediatePreset: field = {16, 16, 40}; return true;
    case ExpertPreset: field = {32, 16, 99}; return true;
    case ExtraPreset: field = {10, 10, 16}; return true;
    default: return false;
  }
}

const char* PresetCaption(int32_t preset) {
  switch (preset) {
    case BeginnerPreset: return "Beginner";
    case IntermediatePreset: return "Intermediate";
    case ExpertPreset: return "Expert";
    case ExtraPreset: return "By Vornak ;)";
    case CustomPreset: return "Custom";
    default: return nullptr;
  }
}

namespace {

// A side of 50 or more becomes 49, and the box shows it. An empty box or a
// typed 0 would make a field without cells: it becomes 1.
uint32_t ClampSide(uint32_t box, bool& changed) {
  uint32_t side = box >= 50 ? 49 : box;
  if (side == 0) side = 1;
  changed = side != box;
  return side;
}

}  // namespace

SavedField ClampDialogField(uint32_t widthBox, uint32_t heightBox, uint32_t minesBox) {
  SavedField saved{};
  const uint32_t columns = ClampSide(widthBox, saved.widthChanged);
  const uint32_t rows = ClampSide(heightBox, saved.heightChanged);
  saved.widthShown = columns;
  saved.heightShown = rows;
  const uint32_t cells = rows * columns;
  uint32_t mines = minesBox == 0 ? 1 : minesBox;
  // At least ten cells stay free; a field too small for that keeps its
  // inner (rows - 1) x (columns - 1) as mines. A field one cell wide or high
  // has no inner part: it gets as many mines as leave ten cells free, or
  // one, so that the first click cannot win (a single cell holds none).
  if (mines >= cells || cells - mines < 10) {
    mines = cells - (rows + columns - 1);
    if (mines == 0 && cells > 1) mines = cells > 10 ? cells - 10 : 1;
  }
  saved.field = {static_cast<int32_t>(columns), static_cast<int32_t>(rows), static_cast<int32_t>(mines)};
  return saved;
}
