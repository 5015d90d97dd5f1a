/*
 * Turns the design table of the Face dialog into pixel positions in three passes. Widths come
 * first: each control is scaled and then widened to its requested room. Columns are then placed
 * from left to right, since a column's position depends on the final right edges of those before
 * it. The client size comes last, from the rightmost edge reached.
 */
#include "dialogs/face_layout.h"

#include <algorithm>
#include <set>

namespace velmorant {
namespace {

// Design pixels. A grown control keeps at least this much from its right
// neighbour, or the design's own gap where that is narrower.
constexpr int32_t kMinimumGap = 8;
constexpr int32_t kRightMargin = 16;

// Rows are half-open, so a control ending at row 20 and one starting at row 20 share none and
// cannot push each other.
bool ShareRows(const ControlRect& a, const ControlRect& b) {
  return a.top < b.top + b.height && b.top < a.top + a.height;
}

}  // namespace

FacePlacement PlaceFaceDialog(int32_t pixels_per_inch,
                              const std::array<int32_t, kFaceDialogLayout.size()>& room) {
  FacePlacement placement;
  for (size_t i = 0; i < kFaceDialogLayout.size(); ++i) {
    ControlRect& place = placement.controls[i];
    place = ScaleForDpi(kFaceDialogLayout[i].place, pixels_per_inch);
    place.width = std::max(place.width, room[i]);
  }

  // Left edges from left to right, so that each one's neighbours are placed.
  std::set<int32_t> edges;
  for (const FaceControlLayout& control : kFaceDialogLayout) edges.insert(control.place.left);
  for (const int32_t edge : edges) {
    const int32_t scaled_edge = ScaleForDpi(edge, pixels_per_inch);
    int32_t left = scaled_edge;
    for (size_t b = 0; b < kFaceDialogLayout.size(); ++b) {
      const ControlRect& design_b = kFaceDialogLayout[b].place;
      if (design_b.left != edge) continue;
      for (size_t a = 0; a < kFaceDialogLayout.size(); ++a) {
        const ControlRect& design_a = kFaceDialogLayout[a].place;
        const int32_t design_gap = design_b.left - (design_a.left + design_a.width);
        if (design_a.left >= edge || design_gap < 0 || !ShareRows(design_a, design_b)) continue;
        const ControlRect& placed_a = placement.controls[a];
        // Say a control at 10 grows from 40 to 70 wide at design density and b was drawn at 60:
        // the gap of 10 is cut to 8, so b moves to 10 + 70 + 8 = 88.
        const int32_t gap = ScaleForDpi(std::min(design_gap, kMinimumGap), pixels_per_inch);
        left = std::max(left, placed_a.left + placed_a.width + gap);
      }
    }
    // Applied only after the whole column was examined, so one pushed control takes its column
    // along.
    for (size_t b = 0; b < kFaceDialogLayout.size(); ++b) {
      if (kFaceDialogLayout[b].place.left == edge) placement.controls[b].left = left;
    }
  }

  int32_t right = 0;
  for (const ControlRect& place : placement.controls) right = std::max(right, place.left + place.width);
  placement.client_width = std::max(ScaleForDpi(kFaceDialogClientWidth, pixels_per_inch),
                                    right + ScaleForDpi(kRightMargin, pixels_per_inch));
  placement.client_height = ScaleForDpi(kFaceDialogClientHeight, pixels_per_inch);
  return placement;
}

}  // namespace velmorant
