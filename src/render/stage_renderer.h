#pragma once

#include "common/clock.h"
#include "render/clock_model.h"
#include "render/raster_api.h"
#include "render/renderer_stages.h"

namespace velmorant {

// What both back-ends share: when the face is redrawn, how the frame is
// assembled from it, which area a tick restores, and ShownTime. A back-end
// supplies only the drawing of the face and of the second hand.
class StageRenderer : public RendererBackend {
 public:
  void RenderFace() final;
  void RenderFrame() final;
  void RenderTick() final;

 protected:
  StageRenderer(ClockModel& model, const Clock& clock, RasterApi& raster)
      : model_(model), clock_(clock), raster_(raster) {}

  // Draws onto the cleared face square of FaceBitmap; hour is 0..11.
  virtual void DrawFace(int32_t hour, int32_t minute) = 0;
  // Draws the second hand over FrameBitmap.
  virtual void DrawSecondHand(int32_t second) = 0;
  // From DrawFace, when its drawing was lost: the next stage draws the face
  // again whatever the time.
  void MarkFaceStale() { face_lost_ = true; }

  ClockModel& model_;

 private:
  struct Reading {
    int32_t hour;  // 0..11
    int32_t minute;
    int32_t second;
  };
  // Each stage reads the clock once and takes every field from that reading.
  Reading ReadClock() const;
  void RedrawFace(const Reading& now);
  bool FaceIsStale(const Reading& now) const;
  void CopyWholeFace();
  void Finish(const Reading& now);

  const Clock& clock_;
  RasterApi& raster_;
  bool face_lost_ = false;
};

}  // namespace velmorant
