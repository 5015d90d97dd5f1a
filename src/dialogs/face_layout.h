#pragma once

#include <array>
#include <cstdint>

#include "dialogs/dpi_scaling.h"
#include "dialogs/face_dialog.h"

namespace velmorant {

// Where the Face dialog's controls stand, in pixels at the screen's density.
struct FacePlacement {
  std::array<ControlRect, kFaceDialogLayout.size()> controls;  // kFaceDialogLayout's order
  int32_t client_width = 0;
  int32_t client_height = 0;
};

// The design scaled to the density, with room for the desktop's fonts, which
// may be wider than the ones it was drawn with. room[i] is the width that
// kFaceDialogLayout[i] needs for its content (0 for none); no control gets
// narrower than designed. A control that grows pushes the controls to its
// right on the same rows, and with them everything that stands on their
// left edge, so columns stay columns; the dialog widens to keep its margin.
FacePlacement PlaceFaceDialog(int32_t pixels_per_inch,
                              const std::array<int32_t, kFaceDialogLayout.size()>& room);

}  // namespace velmorant
