/*
 * Draws the application or maker icon and saves it as a PNG or a Windows .ico, chosen by the
 * output name. For an .ico, WriteIco draws each size, IconImage encodes it, and the directory is
 * laid out from the encoded lengths, so all the images have to exist before the first entry is
 * written. The whole file is assembled in memory and goes to disk in one write.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/cairo/app_icon_art.h"
#include "platform/cairo/cairo_bitmap.h"
#include "tool_args.h"

namespace velmorant::tool {
namespace {

// Emits the low bytes first whatever the host's byte order: 40 in 4 bytes becomes 28 00 00 00 in
// hexadecimal.
void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One image of a Windows icon file: a 32-bit bottom-up DIB with straight
// alpha, then the 1-bit AND mask that systems without alpha fall back on.
std::string IconImage(const PixelBitmap& view, int32_t size) {
  std::string dib;
  PutLe(dib, 40, 4);  // BITMAPINFOHEADER
  PutLe(dib, static_cast<uint32_t>(size), 4);
  PutLe(dib, static_cast<uint32_t>(size * 2), 4);  // colour and mask, stacked
  PutLe(dib, 1, 2);
  PutLe(dib, 32, 2);
  // These 24 zero bytes complete the 40 announced at the start: 4 + 4 + 4 + 2 + 2 + 24. The first
  // four mark the pixels as uncompressed.
  for (int i = 0; i < 6; ++i) PutLe(dib, 0, 4);
  for (int32_t y = size - 1; y >= 0; --y) {
    for (int32_t x = 0; x < size; ++x) {
      const uint32_t pixel = view.At(x, y);
      const uint32_t alpha = pixel >> 24;
      uint32_t straight = 0;
      // A fully transparent pixel stays all zero, which also avoids dividing by its alpha.
      if (alpha != 0) {
        straight = alpha << 24;
        for (int shift = 0; shift < 24; shift += 8) {
          const uint32_t channel = (pixel >> shift) & 0xFF;
          // Undoes the premultiplication, rounding to nearest: channel 64 at alpha 128 gives
          // (16320 + 64) / 128 = 128. The cap keeps a channel larger than its alpha from spilling
          // into the next byte.
          straight |= std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha) << shift;
        }
      }
      PutLe(dib, straight, 4);
    }
  }
  // Mask rows are padded to whole 32-bit words: size 48 gives 79 / 32 * 4 = 8 bytes, of which 6
  // carry pixels.
  const int32_t mask_stride = (size + 31) / 32 * 4;
  for (int32_t y = size - 1; y >= 0; --y) {
    std::string row(static_cast<size_t>(mask_stride), '\0');
    for (int32_t x = 0; x < size; ++x) {
      // A set bit means transparent, and the leftmost pixel takes the highest bit: x = 10 sets
      // 0x20 in byte 1.
      if ((view.At(x, y) >> 24) == 0)
        row[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    }
    dib += row;
  }
  return dib;
}

// An .ico file with one image per size, smallest first.
void WriteIco(const std::vector<int32_t>& sizes, bool maker, const std::string& path) {
  std::vector<std::string> images;
  for (int32_t size : sizes) {
    if (size > 256) throw UsageError("icon: an .ico holds sizes up to 256");
    const CairoBitmap icon = DrawIcon(size, maker ? IconArt::Maker : IconArt::App);
    images.push_back(IconImage(icon.View(), size));
  }
  std::string file;
  PutLe(file, 0, 2);
  PutLe(file, 1, 2);  // an icon, not a cursor
  PutLe(file, static_cast<uint32_t>(sizes.size()), 2);
  // Image data starts after the 6-byte header and one 16-byte entry per image, so at 54 for three
  // sizes. Each entry then moves the offset on by its image's length, which must match the order
  // the images are appended in.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    // The field is one byte wide, so the format writes 256 as 0.
    const uint32_t side = sizes[i] == 256 ? 0 : static_cast<uint32_t>(sizes[i]);
    PutLe(file, side, 1);
    PutLe(file, side, 1);
    PutLe(file, 0, 2);  // no palette, reserved
    PutLe(file, 1, 2);  // planes
    PutLe(file, 32, 2);
    PutLe(file, static_cast<uint32_t>(images[i].size()), 4);
    PutLe(file, offset, 4);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const std::string& image : images) file += image;
  std::ofstream out(path, std::ios::binary);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  // Flushing here brings out errors that would otherwise surface only in the destructor, where
  // they would be lost.
  if (!out.flush()) throw std::runtime_error("could not write " + path);
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

// icon --size N [--size N ...] [--maker] --out FILE.png|FILE.ico
// A PNG holds one size; an .ico every size given.
int RunIcon(std::span<const std::string_view> args) {
  ArgCursor cursor(args);
  std::vector<int32_t> sizes;
  bool maker = false;
  std::string output;
  while (!cursor.Done()) {
    const std::string_view option = cursor.Take();
    if (option == "--size") {
      sizes.push_back(
          static_cast<int32_t>(ParseInteger(cursor.TakeValue(option), 8, 1024, "size")));
    } else if (option == "--maker") {
      maker = true;
    } else if (option == "--out") {
      output = cursor.TakeValue(option);
    } else {
      throw UsageError("icon: unknown argument '" + std::string(option) + "'");
    }
  }
  if (sizes.empty()) throw UsageError("icon: missing --size");
  if (output.empty()) throw UsageError("icon: missing --out");

  // The match is case-sensitive, and any other ending is written as a PNG.
  if (EndsWith(output, ".ico")) {
    WriteIco(sizes, maker, output);
    return kExitOk;
  }
  if (sizes.size() > 1) throw UsageError("icon: a PNG holds one size");
  const CairoBitmap icon = DrawIcon(sizes[0], maker ? IconArt::Maker : IconArt::App);
  if (!WritePng(icon.View(), sizes[0], output)) {
    throw std::runtime_error("could not write " + output);
  }
  return kExitOk;
}

}  // namespace velmorant::tool
