#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dialogs/dpi_scaling.h"
#include "render/face_settings.h"

namespace velmorant {

enum class InfoLabel { Label1 = 1, Label2, Label3 };

inline constexpr ColorRef kPurple = 0x800080;
inline constexpr ColorRef kNavy = 0x800000;
inline constexpr int32_t kInfoLabelGlowSize = 8;

// The Info dialog's window as the desktop layer builds it. The labels size
// themselves to their text; the application's icon and the maker's icon
// are the desktop layer's to load and paint at IconX and the label tops.
class InfoDialogView {
 public:
  virtual ~InfoDialogView() = default;
  virtual void SetTitle(std::u16string_view title) = 0;
  virtual void SetLabelText(InfoLabel label, std::u16string_view text) = 0;
  virtual void SetLabelColor(InfoLabel label, ColorRef color) = 0;
  // In pixels at the screen's density.
  virtual void PlaceLabel(InfoLabel label, int32_t left, int32_t top) = 0;
  virtual void SetClientSize(int32_t width, int32_t height) = 0;
  // On: double buffered, the whole client area a sheet of glass.
  virtual void SetGlass(bool on) = 0;
  virtual void SetLabelGlow(InfoLabel label, int32_t glow_size) = 0;
  virtual void Close() = 0;
};

// The system shell.
class Shell {
 public:
  virtual ~Shell() = default;
  // Opens the address in the user's browser; whether that worked is not
  // reported, as the dialog has no use for it.
  virtual void OpenWebAddress(std::u16string_view address) = 0;
};

struct LabelSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The size of a label showing this text in the labels' font (Tahoma, 16
// pixels high at 96 pixels per inch) at the given density. Only the desktop
// layer knows its fonts' metrics.
using LabelMeasure = std::function<LabelSize(std::u16string_view text, int32_t pixels_per_inch)>;

// Where the labels stand and how large the client area is, in pixels at the
// screen's density.
struct InfoLayout {
  int32_t label_left = 0;
  std::array<int32_t, 3> label_tops{};  // Label1, Label2, Label3
  int32_t client_width = 0;
  int32_t client_height = 0;
};

// The texts, built when asked for.
std::u16string InfoHeadingText();  // Label1
std::u16string InfoLinkText();     // Label2
std::u16string InfoBuildText();    // Label3
std::u16string MakerWebAddress();

// The tops follow from the labels' heights in design pixels and are scaled
// with the rest of the dialog; the client area then grows by the labels'
// sizes at the screen's density, as they stand after scaling.
InfoLayout LayOutInfoDialog(const std::array<LabelSize, 3>& design_sizes,
                            const std::array<LabelSize, 3>& scaled_sizes, int32_t pixels_per_inch);

// The program's about box.
class InfoDialog {
 public:
  InfoDialog(InfoDialogView& view, Shell& shell) : view_(view), shell_(shell) {}

  void FormCreate(bool use_glass, int32_t pixels_per_inch, const LabelMeasure& measure);
  // Opens only the maker's own address, never text that came from outside.
  void Label2Click();
  // The dialog closes as soon as it loses activation.
  void OnActivate(bool active);

  const InfoLayout& Layout() const { return layout_; }
  // Left edge of the two icons beside Label1 and Label2.
  static constexpr int32_t IconX(int32_t pixels_per_inch) {
    return pixels_per_inch * 16 / kDesignPixelsPerInch;
  }

 private:
  InfoDialogView& view_;
  Shell& shell_;
  InfoLayout layout_;
};

}  // namespace velmorant
