/*
 * Builds the texts of the about box and lays them out around their measured sizes. FormCreate does
 * the set-up: it fills and colours the labels, measures each text at the design density and at the
 * screen's, passes both sets of sizes to LayOutInfoDialog and hands the result to the view. The
 * layout is kept for later queries; afterwards the object only reacts to a click on Label2 and to
 * the loss of activation.
 */
#include "dialogs/info_dialog.h"

#include <algorithm>

namespace velmorant {
namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

// Label1: two lines, the first an 11- and an 8-character part around a space.
constexpr std::u16string_view kHeadingName = u"Velmorant's";
constexpr std::u16string_view kHeadingKind = u"analogue";
constexpr std::u16string_view kHeadingLine2 = u"clock with Persian dates";
static_assert(kHeadingName.size() == 11 && kHeadingKind.size() == 8);
static_assert(kHeadingName.size() + 1 + kHeadingKind.size() == 20);
static_assert(kHeadingLine2.size() == 24);

// Label2: the maker's name over a line of 10.
constexpr std::u16string_view kMaker = u"Brontavellicor";
constexpr std::u16string_view kLinkLine2 = u"on the web";
static_assert(kMaker.size() == 14 && kLinkLine2.size() == 10);

// The build's date, "Mon DD, YYYY", is the source's (see the build files).
#ifndef VELMORANT_BUILD_DATE
#define VELMORANT_BUILD_DATE "Jan 01, 2026"
#endif
// The empty u literal in front makes the joined literal UTF-16, so the macro has to expand to a
// string literal and not to a variable.
constexpr std::u16string_view kBuildDate = u"" VELMORANT_BUILD_DATE;
// Three letters, a space, two digits, a comma, a space and four digits make 12; the compiler's own
// __DATE__ has no comma and 11 characters, so it would not pass.
static_assert(kBuildDate.size() == 12, "a build date reads Mon DD, YYYY");
constexpr std::u16string_view kBuildLabel = u"Build date: ";

// The address is the maker's name on the reserved example domain.
constexpr std::u16string_view kScheme = u"https://";
constexpr std::u16string_view kDomain = u".example";
static_assert(kScheme.size() + kMaker.size() + kDomain.size() == 30);

constexpr int32_t kLabelLeft = 64;
constexpr int32_t kLabel1Top = 16;
constexpr int32_t kGapBelowLabel1 = 16;
constexpr int32_t kGapBelowLabel2 = 32;
// Covers the fixed space in both directions: 64 left of the labels and 32 right of them, or 16 +
// 16 + 32 above and between them and 32 below the last.
constexpr int32_t kClientBase = 96;

// Its order is the index order of the texts, sizes and tops arrays, which are walked together with
// it.
constexpr std::array<InfoLabel, 3> kLabels = {InfoLabel::Label1, InfoLabel::Label2,
                                              InfoLabel::Label3};

char16_t LowerAscii(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

}  // namespace

std::u16string InfoHeadingText() {
  std::u16string text(kHeadingName);
  text += u' ';
  text += kHeadingKind;
  text += kLineBreak;
  text += kHeadingLine2;
  return text;
}

std::u16string InfoLinkText() {
  std::u16string text(kMaker);
  text += kLineBreak;
  text += kLinkLine2;
  return text;
}

std::u16string InfoBuildText() {
  std::u16string text(kBuildLabel);
  text += kBuildDate;
  return text;
}

std::u16string MakerWebAddress() {
  std::u16string address(kScheme);
  for (char16_t c : kMaker) address += LowerAscii(c);
  address += kDomain;
  return address;
}

InfoLayout LayOutInfoDialog(const std::array<LabelSize, 3>& design_sizes,
                            const std::array<LabelSize, 3>& scaled_sizes, int32_t pixels_per_inch) {
  // With label heights of 40 and 20 the tops are 16, 16 + 40 + 16 = 72 and 72 + 20 + 32 = 124,
  // each scaled once as a whole sum.
  const int32_t top2 = kLabel1Top + design_sizes[0].height + kGapBelowLabel1;
  const int32_t top3 = top2 + design_sizes[1].height + kGapBelowLabel2;

  InfoLayout layout;
  layout.label_left = ScaleForDpi(kLabelLeft, pixels_per_inch);
  layout.label_tops = {ScaleForDpi(kLabel1Top, pixels_per_inch), ScaleForDpi(top2, pixels_per_inch),
                       ScaleForDpi(top3, pixels_per_inch)};
  const int32_t widest =
      std::max({scaled_sizes[0].width, scaled_sizes[1].width, scaled_sizes[2].width});
  layout.client_width = ScaleForDpi(kClientBase, pixels_per_inch) + widest;
  layout.client_height = ScaleForDpi(kClientBase, pixels_per_inch) + scaled_sizes[0].height +
                         scaled_sizes[1].height + scaled_sizes[2].height;
  return layout;
}

void InfoDialog::FormCreate(bool use_glass, int32_t pixels_per_inch, const LabelMeasure& measure) {
  view_.SetGlass(use_glass);
  view_.SetTitle(u"");

  // The string views given to SetLabelText point into this array, which is gone when FormCreate
  // returns.
  const std::array<std::u16string, 3> texts = {InfoHeadingText(), InfoLinkText(), InfoBuildText()};
  for (size_t i = 0; i < kLabels.size(); ++i) view_.SetLabelText(kLabels[i], texts[i]);
  view_.SetLabelColor(InfoLabel::Label2, kPurple);
  view_.SetLabelColor(InfoLabel::Label3, kNavy);

  std::array<LabelSize, 3> design_sizes;
  std::array<LabelSize, 3> scaled_sizes;
  for (size_t i = 0; i < texts.size(); ++i) {
    design_sizes[i] = measure(texts[i], kDesignPixelsPerInch);
    scaled_sizes[i] = measure(texts[i], pixels_per_inch);
  }
  layout_ = LayOutInfoDialog(design_sizes, scaled_sizes, pixels_per_inch);
  for (size_t i = 0; i < kLabels.size(); ++i) {
    view_.PlaceLabel(kLabels[i], layout_.label_left, layout_.label_tops[i]);
  }
  view_.SetClientSize(layout_.client_width, layout_.client_height);

  if (use_glass) {
    for (InfoLabel label : kLabels) view_.SetLabelGlow(label, kInfoLabelGlowSize);
  }
}

void InfoDialog::Label2Click() {
  shell_.OpenWebAddress(MakerWebAddress());
}

void InfoDialog::OnActivate(bool active) {
  if (!active) view_.Close();
}

}  // namespace velmorant
