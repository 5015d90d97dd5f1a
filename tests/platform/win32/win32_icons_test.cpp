// The icons inside Velmorant.exe: each size the build draws is in the
// resource as an image of its own, and draws something at that size.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_resources.h"

namespace velmorant {
namespace {

#pragma pack(push, 2)
// Packing to 2 bytes keeps the size at 14 bytes, the stride of the directory. With default
// alignment the DWORD would pad the struct to 16, and every entry after the first would be read
// from the wrong offset.
struct GroupIconEntry {  // one entry of an RT_GROUP_ICON directory
  BYTE width;            // 0 is 256
  BYTE height;
  BYTE colors;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes;
  WORD id;
};
struct GroupIconHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
#pragma pack(pop)

struct ShippedIcon {
  int size;
  int opaque_pixels;  // pixels with any alpha
};

// Returns one record per directory entry, in directory order, or an empty list when the group is
// not in the resource.
std::vector<ShippedIcon> IconsOf(HMODULE exe, const wchar_t* name) {
  std::vector<ShippedIcon> icons;
  HRSRC group = ::FindResourceW(exe, name, RT_GROUP_ICON);
  if (group == nullptr) return icons;
  const auto* header = static_cast<const GroupIconHeader*>(::LockResource(::LoadResource(exe, group)));
  if (header == nullptr) return icons;
  // The entries follow the 6-byte header directly, so stepping one header forward lands on the
  // first of them.
  const auto* entries = reinterpret_cast<const GroupIconEntry*>(header + 1);
  for (WORD i = 0; i < header->count; ++i) {
    const GroupIconEntry& entry = entries[i];
    const int size = entry.width == 0 ? 256 : entry.width;
    // The directory holds no pixels: its id names the RT_ICON resource that does.
    HRSRC image = ::FindResourceW(exe, MAKEINTRESOURCEW(entry.id), RT_ICON);
    auto* bits = static_cast<BYTE*>(::LockResource(::LoadResource(exe, image)));
    const UniqueIcon icon(::CreateIconFromResourceEx(bits, ::SizeofResource(exe, image), TRUE,
                                                     0x00030000, size, size, LR_DEFAULTCOLOR));
    // The -1 stays when the icon cannot be made or its pixels cannot be read, and so fails the
    // caller's floor at any size.
    ShippedIcon shipped{size, -1};
    ICONINFO info{};
    if (icon && ::GetIconInfo(icon.Get(), &info)) {
      // GetIconInfo hands over two new bitmaps that the caller must delete, so the mask is owned
      // too although only the colours are read.
      const UniqueBitmap colour(info.hbmColor), mask(info.hbmMask);
      BITMAPINFO format{};
      format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      format.bmiHeader.biWidth = size;
      format.bmiHeader.biHeight = -size;
      format.bmiHeader.biPlanes = 1;
      format.bmiHeader.biBitCount = 32;
      format.bmiHeader.biCompression = BI_RGB;
      std::vector<DWORD> pixels(static_cast<size_t>(size) * size);
      const ScreenDc screen;
      // GetDIBits returns the number of rows it copied; anything but the full height leaves the -1
      // in place.
      if (::GetDIBits(screen.Get(), colour.Get(), 0, size, pixels.data(), &format,
                      DIB_RGB_COLORS) == size) {
        shipped.opaque_pixels = 0;
        for (DWORD pixel : pixels) shipped.opaque_pixels += (pixel >> 24) != 0;
      }
    }
    icons.push_back(shipped);
  }
  return icons;
}

TEST(Win32IconsTest, EverySizeTheBuildDrawsShipsAsAnImageOfItsOwn) {
  const char* path = std::getenv("VELMORANT_EXE");
  if (path == nullptr) GTEST_SKIP() << "VELMORANT_EXE names no program";
  const std::wstring wide(path, path + std::char_traits<char>::length(path));
  // Mapped as data, the program runs no code. The mapping has to outlast the IconsOf calls, which
  // read the resources in place.
  const UniqueModule exe(::LoadLibraryExW(
      wide.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  ASSERT_TRUE(exe) << path;

  struct Case {
    const wchar_t* name;
    std::vector<int> sizes;
  };
  const Case cases[] = {{VELMORANT_APP_ICON, {16, 24, 32, 48, 64, 128, 256}},
                        {VELMORANT_MAKER_ICON, {16, 32, 48}}};
  for (const Case& c : cases) {
    std::vector<int> sizes;
    for (const ShippedIcon& icon : IconsOf(exe.Get(), c.name)) {
      sizes.push_back(icon.size);
      // The dial fills most of its square: a quarter is a floor no scaled
      // or blank image reaches by accident.
      EXPECT_GT(icon.opaque_pixels, icon.size * icon.size / 4)
          << "the " << icon.size << "-pixel image draws little or nothing";
    }
    // The order counts as well as the sizes. A missing group gives no icons, so the loop above
    // checks nothing and only this comparison fails.
    EXPECT_EQ(sizes, c.sizes);
  }
}

// What Explorer's Details tab shows of the program.
TEST(Win32IconsTest, TheVersionResourceNamesMakerProductAndCopyright) {
  const char* path = std::getenv("VELMORANT_EXE");
  if (path == nullptr) GTEST_SKIP() << "VELMORANT_EXE names no program";
  const std::wstring wide(path, path + std::char_traits<char>::length(path));
  const DWORD size = ::GetFileVersionInfoSizeW(wide.c_str(), nullptr);
  ASSERT_GT(size, 0u) << path;
  std::vector<char> info(size);
  ASSERT_TRUE(::GetFileVersionInfoW(wide.c_str(), 0, size, info.data()));
  for (const wchar_t* key : {L"CompanyName", L"ProductName", L"FileVersion", L"LegalCopyright"}) {
    // 040904B0 is the string table's language and code page in hex: 0409 US English, 04B0 (1200)
    // Unicode.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    void* value = nullptr;
    UINT length = 0;
    // For a string the length counts the terminating NUL, so an empty value gives 1 and is refused
    // like a missing one.
    EXPECT_TRUE(::VerQueryValueW(info.data(), query.c_str(), &value, &length) && length > 1)
        << "no " << std::string(query.begin(), query.end());
  }
}

}  // namespace
}  // namespace velmorant
