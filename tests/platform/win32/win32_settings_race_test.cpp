// A save of the settings racing `reg import` of a .reg file of the same key,
// as when the clock saves at exit or at the end of the session while the user
// imports an exported key. The registry keeps each value whole, not the key:
// what ends up there may mix the two, and must still be a full set that the
// next start reads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/settings_store.h"
#include "platform/win32/scratch_key.h"
#include "platform/win32/win32_auto_start.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_registry.h"

namespace velmorant {
namespace {

using testing::ScratchKey;

constexpr wchar_t kRaceSettingsPath[] = L"Software\\Brontavellicor\\Velmorant";

struct RawValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  friend bool operator==(const RawValue&, const RawValue&) = default;
};
using RawKey = std::map<std::wstring, RawValue>;

RawKey ReadRaw(HKEY root) {
  RawKey values;
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(root, kRaceSettingsPath, 0, KEY_READ, &opened) != ERROR_SUCCESS) return values;
  const UniqueKey key(opened);
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD name_length = static_cast<DWORD>(std::size(name));
    RawValue value;
    value.data.resize(1024);
    DWORD size = static_cast<DWORD>(value.data.size());
    if (::RegEnumValueW(key.Get(), i, name, &name_length, nullptr, &value.type, value.data.data(),
                        &size) != ERROR_SUCCESS) {
      break;
    }
    value.data.resize(size);
    values[std::wstring(name, name_length)] = std::move(value);
  }
  return values;
}

// Two settings that differ from each other and from the defaults in every
// value that can.
AppSettings Saved() {
  AppSettings s;
  s.language = 0;
  s.on_top = true;
  s.clock_shown = false;
  s.left = -120;
  s.top = 45;
  s.width = s.height = 300;
  s.face.BKColor = 0x123456;
  s.face.FrameColor = 0x010203;
  s.face.SpotsColor = 0x040506;
  s.face.DotsColor = 0x070809;
  s.face.PinColor = 0x0A0B0C;
  s.face.HandsColor = 0x0D0E0F;
  s.face.SecColor = 0xABCDEF;
  s.face.Frame = false;
  s.face.Sec = false;
  s.face.SetBackLevel(20);
  s.face.SetTotalLevel(3);
  return s;
}

AppSettings Imported() {
  AppSettings s;
  s.language = 1;
  s.auto_run = true;
  s.left = 640;
  s.top = 200;
  s.width = s.height = 220;
  s.face.BKColor = 0x654321;
  s.face.FrameColor = 0x111111;
  s.face.SpotsColor = 0x222222;
  s.face.DotsColor = 0x333333;
  s.face.PinColor = 0x444444;
  s.face.HandsColor = 0x555555;
  s.face.SecColor = 0x666666;
  s.face.Spots = false;
  s.face.Dots = false;
  s.face.SetBackLevel(4);
  s.face.SetTotalLevel(9);
  return s;
}

constexpr char16_t kSavedPath[] = u"C:\\Clock\\Velmorant.exe";
constexpr char16_t kImportedPath[] = u"D:\\Other\\Velmorant.exe";

// The key as the clock itself writes it.
RawKey AsStored(const AppSettings& settings, std::u16string_view program_path) {
  ScratchKey root;
  Win32Registry registry(root.Get());
  Win32AutoStart auto_start(root.Get());
  SaveSettings(registry, auto_start, settings, program_path);
  return ReadRaw(root.Get());
}

// A .reg file in the form regedit exports, that writes `values` to `key_path`
// `rounds` times, each time after deleting the key when asked to: a long
// import that keeps writing, or keeps taking the key away, while the clock
// saves.
std::wstring RegFile(const std::wstring& key_path, const RawKey& values, int rounds,
                     bool delete_first) {
  std::wstring text = L"Windows Registry Editor Version 5.00\r\n";
  const std::wstring full = L"HKEY_CURRENT_USER\\" + key_path;
  for (int round = 0; round < rounds; ++round) {
    text += L"\r\n";
    if (delete_first) text += L"[-" + full + L"]\r\n\r\n";
    text += L"[" + full + L"]\r\n";
    for (const auto& [name, value] : values) {
      text += L"\"" + name + L"\"=";
      if (value.type == REG_DWORD) {
        DWORD dword = 0;
        std::memcpy(&dword, value.data.data(), sizeof(dword));
        wchar_t hex[16];
        std::swprintf(hex, std::size(hex), L"dword:%08lx", static_cast<unsigned long>(dword));
        text += hex;
      } else {
        std::wstring string(reinterpret_cast<const wchar_t*>(value.data.data()),
                            value.data.size() / sizeof(wchar_t));
        if (const size_t nul = string.find(L'\0'); nul != std::wstring::npos) string.resize(nul);
        text += L"\"";
        for (wchar_t c : string) {
          if (c == L'\\' || c == L'"') text += L'\\';
          text += c;
        }
        text += L"\"";
      }
      text += L"\r\n";
    }
  }
  return text;
}

// UTF-16 with a byte order mark, as regedit writes it.
void WriteUtf16(const std::filesystem::path& file, const std::wstring& text) {
  std::ofstream out(file, std::ios::binary);
  out.write("\xFF\xFE", 2);
  out.write(reinterpret_cast<const char*>(text.data()),
            static_cast<std::streamsize>(text.size() * sizeof(wchar_t)));
}

UniqueKernelHandle StartRegImport(const std::filesystem::path& file) {
  std::wstring command = L"reg.exe import \"" + file.wstring() + L"\"";
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  const UniqueKernelHandle nul(
      ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.Get();
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
    return {};
  }
  ::CloseHandle(process.hThread);
  return UniqueKernelHandle(process.hProcess);
}

// How the values of a key compare with the two sides' own.
struct Sides {
  int foreign = 0;  // torn, of another type, or of no side
  int missing = 0;
  bool mixed = false;
};
Sides Compare(const RawKey& key, const RawKey& saved, const RawKey& imported) {
  Sides sides;
  bool from_saved = false;
  bool from_imported = false;
  for (const auto& [name, value] : saved) {
    const auto found = key.find(name);
    if (found == key.end()) {
      ++sides.missing;
    } else if (found->second == value) {
      from_saved |= value != imported.at(name);
    } else if (found->second == imported.at(name)) {
      from_imported = true;
    } else {
      ++sides.foreign;
    }
  }
  sides.foreign += static_cast<int>(key.size()) - (static_cast<int>(saved.size()) - sides.missing);
  sides.mixed = from_saved && from_imported;
  return sides;
}

// What a start that comes while the two write would find, sampled until told
// to stop.
struct Samples {
  int with_foreign_values = 0;
  int with_missing_values = 0;
  int mixed = 0;
  int loads_with_a_default = 0;
};

struct RaceCase {
  const char* name;
  bool import_deletes_the_key;
};

class SettingsRaceTest : public ::testing::TestWithParam<RaceCase> {};

TEST_P(SettingsRaceTest, EveryValueStaysWholeFromOneSideAndTheNextStartReadsThem) {
  const bool deletes = GetParam().import_deletes_the_key;
  const RawKey saved = AsStored(Saved(), kSavedPath);
  const RawKey imported = AsStored(Imported(), kImportedPath);
  ASSERT_EQ(saved.size(), 23u);  // 21 numbers, "Path" and "Version"
  ASSERT_EQ(saved.size(), imported.size());

  // The clock saved before: the key is there, whole.
  ScratchKey root;
  Win32Registry registry(root.Get());
  Win32AutoStart auto_start(root.Get());
  SaveSettings(registry, auto_start, Saved(), kSavedPath);

  wchar_t temp[MAX_PATH];
  ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
  const std::filesystem::path reg_file =
      std::filesystem::path(temp) /
      (L"velmorant-race-" + std::to_wstring(::GetCurrentProcessId()) + L".reg");
  WriteUtf16(reg_file, RegFile(root.Path() + L"\\" + kRaceSettingsPath, imported, 300, deletes));

  std::atomic<bool> racing = true;
  Samples samples;
  std::thread sampler([&] {
    Win32Registry reader(root.Get());
    while (racing) {
      const Sides sides = Compare(ReadRaw(root.Get()), saved, imported);
      samples.with_foreign_values += sides.foreign > 0;
      samples.with_missing_values += sides.missing > 0;
      samples.mixed += sides.mixed;
      // A start that finds no "Version" deletes the key: only where the
      // import never takes it away.
      if (!deletes) {
        AppSettings next;
        LoadSettings(reader, next);
        RawKey loaded = AsStored(next, kSavedPath);
        loaded.erase(L"Path");
        samples.loads_with_a_default += Compare(loaded, saved, imported).foreign > 0;
      }
    }
  });

  const UniqueKernelHandle import = StartRegImport(reg_file);
  // A save that finds its key deleted reports it, every time: not wanted here.
  ::testing::internal::CaptureStderr();
  const ULONGLONG deadline = ::GetTickCount64() + 120'000;
  int saves = 0;
  while (import && ::WaitForSingleObject(import.Get(), 0) == WAIT_TIMEOUT &&
         ::GetTickCount64() < deadline) {
    SaveSettings(registry, auto_start, Saved(), kSavedPath);
    ++saves;
  }
  ::testing::internal::GetCapturedStderr();
  racing = false;
  sampler.join();
  const bool import_ended = import && ::WaitForSingleObject(import.Get(), 0) == WAIT_OBJECT_0;
  if (import && !import_ended) ::TerminateProcess(import.Get(), 1);
  if (import) ::WaitForSingleObject(import.Get(), 10'000);
  std::filesystem::remove(reg_file);
  ASSERT_TRUE(import) << "could not start reg.exe";
  ASSERT_TRUE(import_ended) << "reg import still running after two minutes";
  DWORD import_code = 1;
  ASSERT_TRUE(::GetExitCodeProcess(import.Get(), &import_code));
  EXPECT_EQ(import_code, 0u);
  EXPECT_GT(saves, 0);

  // While the two wrote, each value was whole and one side's; with nothing
  // deleting, every value was there and a start read them all.
  EXPECT_GT(samples.mixed, 0) << "the save and the import never overlapped";
  EXPECT_EQ(samples.with_foreign_values, 0);
  if (!deletes) {
    EXPECT_EQ(samples.with_missing_values, 0);
    EXPECT_EQ(samples.loads_with_a_default, 0);
  }

  // Once both are done: every value, Version "2", and a start reads them all.
  const RawKey raced = ReadRaw(root.Get());
  const Sides end = Compare(raced, saved, imported);
  EXPECT_EQ(end.foreign, 0);
  EXPECT_EQ(end.missing, 0);
  const RawValue version{REG_SZ, {'2', 0, 0, 0}};
  EXPECT_EQ(raced.at(L"Version"), version);
  AppSettings next;
  LoadSettings(registry, next);
  RawKey reread = AsStored(next, kSavedPath);
  reread.erase(L"Path");
  RawKey expected = raced;
  expected.erase(L"Path");
  EXPECT_EQ(reread, expected);
}

INSTANTIATE_TEST_SUITE_P(Win32, SettingsRaceTest,
                         ::testing::Values(RaceCase{"Import", false},
                                           RaceCase{"ImportThatDeletesTheKey", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmorant
