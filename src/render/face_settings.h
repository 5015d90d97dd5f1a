#pragma once

#include <algorithm>
#include <cstdint>

namespace velmorant {

// A 24-bit colour with red in the low byte, then green, then blue.
using ColorRef = uint32_t;

constexpr uint8_t RedOf(ColorRef c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GreenOf(ColorRef c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t BlueOf(ColorRef c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

constexpr int32_t kMaxBackLevel = 32;
constexpr int32_t kMaxTotalLevel = 16;

// Alpha of a blending level: 255 at level 0, then 256 - 8 per level.
constexpr int32_t AlphaForLevel(int32_t level) { return level == 0 ? 255 : 256 - 8 * level; }

// What the dial looks like.
struct FaceSettings {
  ColorRef BKColor = 0x804000;
  ColorRef FrameColor = 0xF0CAA6;
  ColorRef SpotsColor = 0xC0DCC0;
  ColorRef DotsColor = 0xF0CAA6;
  ColorRef PinColor = 0xF0FBFF;
  ColorRef HandsColor = 0xF0FBFF;
  ColorRef SecColor = 0x007FFF;
  bool Frame = true;
  bool Spots = true;
  bool Dots = true;
  bool Sec = true;
  int32_t BLB = 16;  // blending of the back face, 0..32
  int32_t BLT = 0;   // blending of the whole window, 0..16
  int32_t BackAlpha = AlphaForLevel(16);
  int32_t TotalAlpha = AlphaForLevel(0);

  // Levels from outside are clamped into range; the alphas follow them.
  void SetBackLevel(int64_t level) {
    BLB = static_cast<int32_t>(std::clamp<int64_t>(level, 0, kMaxBackLevel));
    BackAlpha = AlphaForLevel(BLB);
  }
  void SetTotalLevel(int64_t level) {
    BLT = static_cast<int32_t>(std::clamp<int64_t>(level, 0, kMaxTotalLevel));
    TotalAlpha = AlphaForLevel(BLT);
  }

  friend bool operator==(const FaceSettings&, const FaceSettings&) = default;
};

}  // namespace velmorant
