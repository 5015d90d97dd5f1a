/*
 * Decides what each stage repaints. A stage reads the clock, compares it with ShownTime, redraws
 * the face if stale, brings FrameBitmap up to date from it and adds the second hand. Repainted
 * areas go to frame_changes.
 */
#include "render/stage_renderer.h"

#include "render/second_hand_area.h"

namespace velmorant {

StageRenderer::Reading StageRenderer::ReadClock() const {
  const LocalDateTime now = clock_.Now();
  return {now.Hour() % 12, now.Minute(), now.Second()};
}

void StageRenderer::RedrawFace(const Reading& now) {
  const WindowPlacement& p = model_.placement;
  raster_.BitBlt(model_.FaceBitmap, {0, 0, p.Fw, p.Fh}, nullptr, RasterOp::Blackness);
  // Reset before DrawFace, because DrawFace may set it again through MarkFaceStale.
  face_lost_ = false;
  DrawFace(now.hour, now.minute);
}

bool StageRenderer::FaceIsStale(const Reading& now) const {
  return face_lost_ || now.minute != model_.shown.Minute || now.hour != model_.shown.Hour;
}

void StageRenderer::CopyWholeFace() {
  const WindowPlacement& p = model_.placement;
  raster_.BitBlt(model_.FrameBitmap, {0, 0, p.Fw, p.Fh}, &model_.FaceBitmap, RasterOp::SrcCopy);
  model_.frame_changes.MarkAll();
}

void StageRenderer::Finish(const Reading& now) {
  model_.shown = {now.hour, now.minute, now.second};
}

// Leaves ShownTime alone, so a new minute still counts as stale for the next frame.
void StageRenderer::RenderFace() { RedrawFace(ReadClock()); }

void StageRenderer::RenderFrame() {
  const Reading now = ReadClock();
  if (FaceIsStale(now)) RedrawFace(now);
  CopyWholeFace();
  if (model_.settings.Sec) DrawSecondHand(now.second);
  Finish(now);
}

void StageRenderer::RenderTick() {
  const Reading now = ReadClock();
  const int32_t side = model_.placement.Fw;
  if (FaceIsStale(now)) {
    RedrawFace(now);
    CopyWholeFace();
  } else if (model_.settings.Sec) {
    // The old hand is found through shown.Second, so Finish must come last. Both old boxes are
    // restored before the new hand is drawn, or they could wipe parts of it.
    for (const PixelRect& area : SecondHandArea(model_.geometry, side, model_.shown.Second)) {
      raster_.BitBlt(model_.FrameBitmap, area, &model_.FaceBitmap, RasterOp::SrcCopy);
      model_.frame_changes.Mark(model_.FrameBitmap.Clip(area));
    }
  }
  if (model_.settings.Sec) {
    DrawSecondHand(now.second);
    for (const PixelRect& area : SecondHandArea(model_.geometry, side, now.second)) {
      model_.frame_changes.Mark(model_.FrameBitmap.Clip(area));
    }
  }
  Finish(now);
}

}  // namespace velmorant
