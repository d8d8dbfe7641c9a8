// The rules of the field settings: the presets, and how the Options
// dialog's boxes become a valid field.
#pragma once

#include <cstdint>

struct FieldChoice {
  int32_t columns, rows, mines;
};

// A preset's field (2000..2003); false for the custom preset or any other id.
bool PresetField(int32_t preset, FieldChoice& field);
const char* PresetCaption(int32_t preset);

// The field the Options dialog saves from the numbers in its boxes (0 where
// a box holds no number). widthShown and heightShown say what the boxes must
// show afterwards (a side of 50 or more is shown as 49).
struct SavedField {
  FieldChoice field;
  uint32_t widthShown, heightShown;
  bool widthChanged, heightChanged;
};
SavedField ClampDialogField(uint32_t widthBox, uint32_t heightBox, uint32_t minesBox);
