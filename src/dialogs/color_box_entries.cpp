/*
 * Finds a colour's list index by exact match; Black, the first, gives 1.
 */
#include "dialogs/color_box_entries.h"

namespace velmorant {

size_t ColorBoxIndexOf(ColorRef color) {
  for (size_t i = 0; i < kNamedColors.size(); ++i) {
    if (kNamedColors[i].color == color) return 1 + i;
  }
  return kCustomColorIndex;
}

}  // namespace velmorant
