/*
 * Tests PlaceFaceDialog, which turns a fixed control design, a pixel density and the room each
 * text needs into final control rectangles and a client size. A Room runs parallel to
 * kFaceDialogLayout and to placement.controls, so one index names the same control in all three,
 * and a zero entry asks for nothing beyond the design width. With no extra room the result must
 * equal the scaled design exactly. With wider texts the tests check relations instead: rows stay
 * put, columns stay aligned, neighbours keep apart and the right margin survives.
 */
#include "dialogs/face_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace velmorant {
namespace {

using Room = std::array<int32_t, kFaceDialogLayout.size()>;

// Room for every control of a kind, in pixels.
Room RoomFor(FaceControlKind kind, int32_t width, Room room = {}) {
  // Only entries of the given kind are overwritten; the rest pass through from room. That lets
  // calls nest: the "every label" case first gives check boxes 140, then adds 200 for labels.
  for (size_t i = 0; i < kFaceDialogLayout.size(); ++i) {
    if (kFaceDialogLayout[i].kind == kind) room[i] = width;
  }
  return room;
}

Room RoomForLabel(int32_t number, int32_t width, Room room = {}) {
  for (size_t i = 0; i < kFaceDialogLayout.size(); ++i) {
    const FaceControlLayout& control = kFaceDialogLayout[i];
    if (control.kind == FaceControlKind::Label && control.number == number) room[i] = width;
  }
  return room;
}

// Rows are half-open, so controls that merely touch do not share any: with a at top 10 and height
// 20, a b starting at 30 fails b.top < 30.
bool ShareRows(const ControlRect& a, const ControlRect& b) {
  return a.top < b.top + b.height && b.top < a.top + a.height;
}

TEST(FaceLayout, FontsThatFitKeepTheDesign) {
  for (const int32_t ppi : {96, 144}) {
    SCOPED_TRACE(ppi);
    const FacePlacement placement = PlaceFaceDialog(ppi, Room{});
    for (size_t i = 0; i < kFaceDialogLayout.size(); ++i) {
      EXPECT_EQ(placement.controls[i], ScaleForDpi(kFaceDialogLayout[i].place, ppi)) << i;
    }
    EXPECT_EQ(placement.client_width, ScaleForDpi(kFaceDialogClientWidth, ppi));
    EXPECT_EQ(placement.client_height, ScaleForDpi(kFaceDialogClientHeight, ppi));
  }
}

TEST(FaceLayout, WiderTextsPushTheirNeighboursAndWidenTheDialog) {
  struct Case {
    std::string name;
    int32_t ppi;
    Room room;
  };
  const std::vector<Case> cases = {
      {"colour names a little wider", 96, RoomFor(FaceControlKind::ColorBox, 130)},
      {"colour names much wider", 96, RoomFor(FaceControlKind::ColorBox, 170)},
      {"the blending label under the track bar", 96, RoomForLabel(3, 150)},
      {"every label", 96,
       RoomFor(FaceControlKind::Label, 200, RoomFor(FaceControlKind::CheckBox, 140))},
      {"all of it at 144 per inch", 144,
       RoomForLabel(3, 220, RoomFor(FaceControlKind::ColorBox, 250))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FacePlacement placement = PlaceFaceDialog(c.ppi, c.room);
    // The 16 is in design pixels and must be scaled like everything else: 24 at 144 per inch.
    const int32_t margin = ScaleForDpi(16, c.ppi);
    EXPECT_GE(placement.client_width, ScaleForDpi(kFaceDialogClientWidth, c.ppi));
    EXPECT_EQ(placement.client_height, ScaleForDpi(kFaceDialogClientHeight, c.ppi));
    for (size_t a = 0; a < kFaceDialogLayout.size(); ++a) {
      const ControlRect design = ScaleForDpi(kFaceDialogLayout[a].place, c.ppi);
      const ControlRect& placed = placement.controls[a];
      SCOPED_TRACE(a);
      EXPECT_EQ(placed.top, design.top);
      EXPECT_EQ(placed.height, design.height);
      EXPECT_GE(placed.left, design.left);
      EXPECT_EQ(placed.width, std::max(design.width, c.room[a]));
      EXPECT_LE(placed.left + placed.width + margin, placement.client_width);
      for (size_t b = 0; b < kFaceDialogLayout.size(); ++b) {
        // Relations between controls are read from the unscaled design, so rounding during scaling
        // cannot change which ones count as a column or as neighbours.
        const ControlRect& design_a = kFaceDialogLayout[a].place;
        const ControlRect& design_b = kFaceDialogLayout[b].place;
        // Columns stay columns.
        if (design_a.left == design_b.left) {
          EXPECT_EQ(placed.left, placement.controls[b].left) << b;
        }
        // Neighbours on the same rows keep apart, in the design's order.
        if (design_a.left + design_a.width <= design_b.left && ShareRows(design_a, design_b)) {
          // Strictly less, so at least one pixel stays free even where two controls touch in the
          // design.
          EXPECT_LT(placed.left + placed.width, placement.controls[b].left) << b;
        }
      }
    }
  }
}

}  // namespace
}  // namespace velmorant
