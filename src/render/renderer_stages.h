#pragma once

namespace velmorant {

// One drawing back-end: the three stages always belong together.
class RendererBackend {
 public:
  virtual ~RendererBackend() = default;
  // Draws the dial with the hour and minute hands for the current time into
  // FaceBitmap. Touches neither FrameBitmap nor ShownTime.
  virtual void RenderFace() = 0;
  // Builds the whole frame in FrameBitmap (redrawing the face first when the
  // hour or minute moved on) and records ShownTime.
  virtual void RenderFrame() = 0;
  // Like RenderFrame, but when only the second changed it repaints just the
  // second hand's area.
  virtual void RenderTick() = 0;
};

// The stages the program calls, bound to one back-end and rebound when the
// desktop's composition changes.
class RendererStages {
 public:
  void Bind(RendererBackend& backend) { backend_ = &backend; }
  RendererBackend* Bound() const { return backend_; }
  void RenderFace() { backend_->RenderFace(); }
  void RenderFrame() { backend_->RenderFrame(); }
  void RenderTick() { backend_->RenderTick(); }

 private:
  RendererBackend* backend_ = nullptr;
};

}  // namespace velmorant
