/*
 * Runs the settings store, the registry wrapper and the auto-start entry against the real
 * registry, under a scratch root that each test makes for itself. Values go in either through
 * SaveSettings or raw through SetRaw, which can leave types and sizes the store would not write.
 * They come back through LoadSettings, a RegistryKey or direct API calls, so that a mistake shared
 * by the wrapper's reading and writing can still show. One test also narrows the key's access
 * rights and has to give them back before its scratch root goes.
 */
#include "platform/win32/win32_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings_store.h"
#include "platform/win32/scratch_key.h"
#include "platform/win32/win32_auto_start.h"
#include "platform/win32/win32_handles.h"

namespace velmorant {
namespace {

using testing::ScratchKey;

constexpr wchar_t kSettingsPath[] = L"Software\\Brontavellicor\\Velmorant";
constexpr wchar_t kRunPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The settings the round trips save and compare with. The negative left makes them cover a signed
// position.
AppSettings Stored() {
  AppSettings s;
  s.language = 0;
  s.on_top = true;
  s.clock_shown = false;
  s.auto_run = true;
  s.left = -120;
  s.top = 45;
  s.width = s.height = 300;
  s.face.BKColor = 0x123456;
  s.face.SecColor = 0xABCDEF;
  s.face.Dots = false;
  // The setters also derive the alphas from the levels. Tests that compare whole settings repeat
  // these calls on what they loaded.
  s.face.SetBackLevel(20);
  s.face.SetTotalLevel(3);
  return s;
}

// Writes a value past the wrapper, creating the settings key if needed. An ASSERT that fails here
// leaves only this helper, not the calling test.
void SetRaw(HKEY root, const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
  HKEY key = nullptr;
  ASSERT_EQ(
      ::RegCreateKeyExW(root, kSettingsPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  const UniqueKey owned(key);
  ASSERT_EQ(::RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes),
            ERROR_SUCCESS);
}

bool SettingsKeyExists(HKEY root) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(root, kSettingsPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

// Gives the text "<absent>" for any failed read: no value, a type other than REG_SZ, or text too
// long for the buffer. A real command line would not look like that.
std::wstring RunValue(HKEY root) {
  wchar_t buffer[512] = {};
  DWORD bytes = sizeof(buffer);
  if (::RegGetValueW(root, kRunPath, L"Velmorant", RRF_RT_REG_SZ, nullptr, buffer, &bytes) !=
      ERROR_SUCCESS) {
    return L"<absent>";
  }
  return buffer;
}

TEST(Win32RegistryTest, SettingsRoundTripThroughTheRealRegistry) {
  ScratchKey root;
  Win32Registry registry(root.Get());
  Win32AutoStart auto_start(root.Get());
  const AppSettings saved = Stored();
  SaveSettings(registry, auto_start, saved, u"C:\\Program Files\\Velmorant\\Velmorant.exe");

  AppSettings loaded;
  LoadSettings(registry, loaded);
  // The alphas are not stored: they follow from the levels.
  loaded.face.SetBackLevel(loaded.face.BLB);
  loaded.face.SetTotalLevel(loaded.face.BLT);
  EXPECT_EQ(loaded, saved);
  // SaveSettings was given the bare path; the quotes are added on the way, and keep the space in
  // "Program Files" from splitting the command.
  EXPECT_EQ(RunValue(root.Get()), L"\"C:\\Program Files\\Velmorant\\Velmorant.exe\"");

  // Each value has the type the settings store gives it.
  DWORD type = 0;
  HKEY key = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(root.Get(), kSettingsPath, 0, KEY_READ, &key), ERROR_SUCCESS);
  const UniqueKey owned(key);
  // With no data buffer the call reports the type alone.
  ASSERT_EQ(::RegQueryValueExW(key, L"Version", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  ASSERT_EQ(::RegQueryValueExW(key, L"Fx", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
}

// Returns a copy of the current user's SID, or no bytes when the token cannot be opened or read.
// The copy is needed because the token's SID pointer leads into the local buffer.
std::vector<BYTE> UserSid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  const UniqueKernelHandle owned(token);
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  // The call before this one is expected to fail: it only reports the size needed, which covers
  // the structure and the SID behind it.
  std::vector<BYTE> user(size);
  if (!::GetTokenInformation(token, TokenUser, user.data(), size, &size)) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  const BYTE* bytes = static_cast<const BYTE*>(sid);
  return {bytes, bytes + ::GetLengthSid(sid)};
}

// Gives the key a DACL of its own, inheriting nothing, that grants the user
// `access` and no one anything else.
LONG GrantOnly(HKEY key, REGSAM access) {
  std::vector<BYTE> sid = UserSid();
  if (sid.empty()) return ERROR_INVALID_SID;
  // ACCESS_ALLOWED_ACE already counts the first 4 bytes of the SID, so this is 4 more than needed:
  // a 28-byte SID gives 8 + 12 + 28 = 48 where 44 would do.
  const DWORD acl_size = static_cast<DWORD>(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + sid.size());
  // A vector of DWORDs gives the ACL its alignment. The division rounds up, so 48 bytes take 12
  // elements and 49 would take 13.
  std::vector<DWORD> acl_buffer((acl_size + sizeof(DWORD) - 1) / sizeof(DWORD));
  const PACL acl = reinterpret_cast<PACL>(acl_buffer.data());
  SECURITY_DESCRIPTOR descriptor;
  // The order matters: the ACL must be initialised before an entry is added, and the descriptor
  // before it takes the ACL. The chain stops at the first failure, so GetLastError belongs to that
  // call.
  if (!::InitializeAcl(acl, acl_size, ACL_REVISION) ||
      !::AddAccessAllowedAce(acl, ACL_REVISION, access, sid.data()) ||
      !::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE)) {
    return static_cast<LONG>(::GetLastError());
  }
  return ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                             &descriptor);
}

TEST(Win32RegistryTest, AKeyTheUserMayOnlyReadIsReadAndAFailedSaveIsReported) {
  ScratchKey root;
  Win32Registry registry(root.Get());
  Win32AutoStart auto_start(root.Get());
  SaveSettings(registry, auto_start, Stored(), u"C:\\Clock\\Velmorant.exe");

  // This handle keeps the right to give the key its full access back, so
  // that the scratch key can be deleted.
  HKEY opened = nullptr;
  // Rights are checked when a key is opened, so this has to come before the DACL is narrowed; the
  // handle then keeps WRITE_DAC whatever the new DACL says.
  ASSERT_EQ(::RegOpenKeyExW(root.Get(), kSettingsPath, 0, READ_CONTROL | WRITE_DAC, &opened),
            ERROR_SUCCESS);
  const UniqueKey guard(opened);
  // A destructor also runs when an ASSERT leaves the test early. Declared after root and guard, it
  // is destroyed before them, while the handle is still open and the scratch key not yet deleted.
  struct Restore {
    HKEY key;
    ~Restore() { GrantOnly(key, KEY_ALL_ACCESS); }
  } restore{guard.Get()};
  ASSERT_EQ(GrantOnly(guard.Get(), KEY_READ), ERROR_SUCCESS);
  // Proves that the narrowed DACL really refuses writing; otherwise the failed save expected below
  // would have no cause.
  HKEY probe = nullptr;
  const LONG probe_status = ::RegOpenKeyExW(root.Get(), kSettingsPath, 0, KEY_SET_VALUE, &probe);
  const UniqueKey probe_owner(probe);
  ASSERT_EQ(probe_status, ERROR_ACCESS_DENIED) << "the key's DACL was not applied";

  AppSettings loaded;
  LoadSettings(registry, loaded);
  loaded.face.SetBackLevel(loaded.face.BLB);
  loaded.face.SetTotalLevel(loaded.face.BLT);
  EXPECT_EQ(loaded, Stored());

  AppSettings moved = Stored();
  moved.left = 7;
  ::testing::internal::CaptureStderr();
  SaveSettings(registry, auto_start, moved, u"C:\\Clock\\Velmorant.exe");
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(
      report.find("velmorant: could not open for writing Software\\Brontavellicor\\Velmorant"),
      std::string::npos)
      << report;
  AppSettings again;
  LoadSettings(registry, again);
  // The stored left is still -120, not the 7 of the refused save.
  EXPECT_EQ(again.left, Stored().left);
}

// Even where the key may be written, what OpenKey gives is for reading.
TEST(Win32RegistryTest, AWriteThroughAKeyOpenedForReadingFailsAndIsReported) {
  ScratchKey root;
  const DWORD persian = 0;
  // Stored as 0 so that the attempt to write 2 can be told from the value left in place.
  SetRaw(root.Get(), L"Language", REG_DWORD, &persian, sizeof(persian));
  Win32Registry registry(root.Get());
  const std::unique_ptr<RegistryKey> key = registry.OpenKey(kSettingsKeyPath);
  ASSERT_NE(key, nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(key->WriteDword(u"Language", 2));
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("could not write \"Language\" in Software\\Brontavellicor\\Velmorant: "),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("(error 5)"), std::string::npos) << report;  // ERROR_ACCESS_DENIED
  EXPECT_EQ(std::get<int32_t>(key->ReadDword(u"Language")), 0);
}

TEST(Win32RegistryTest, DeleteKeyRemovesTheKeyWithItsSubkeys) {
  ScratchKey root;
  Win32Registry registry(root.Get());
  // Two levels lie below the settings key because the plain registry call refuses to delete a key
  // that has subkeys.
  ASSERT_NE(registry.CreateKey(u"\\Software\\Brontavellicor\\Velmorant\\Deeper\\Still"), nullptr);
  EXPECT_TRUE(registry.DeleteKey(kSettingsKeyPath));
  EXPECT_FALSE(SettingsKeyExists(root.Get()));
  EXPECT_EQ(registry.OpenKey(kSettingsKeyPath), nullptr);
  // The deletion must stop at the settings key: its parent stays.
  EXPECT_NE(registry.OpenKey(u"\\Software\\Brontavellicor"), nullptr);
}

TEST(Win32RegistryTest, AVersionThatIsNotTextDropsTheKey) {
  ScratchKey root;
  const DWORD two = 2;
  SetRaw(root.Get(), L"Version", REG_DWORD, &two, sizeof(two));
  const DWORD language = 0;
  SetRaw(root.Get(), L"Language", REG_DWORD, &language, sizeof(language));

  Win32Registry registry(root.Get());
  AppSettings loaded;
  LoadSettings(registry, loaded);
  // The valid Language beside the bad Version must not be taken over: the result equals untouched
  // settings, and the key itself is gone.
  EXPECT_EQ(loaded, AppSettings{});
  EXPECT_FALSE(SettingsKeyExists(root.Get()));
}

// REG_SZ data as other programs may leave it: without the terminating NUL, of
// an odd length, or with text after a NUL.
TEST(Win32RegistryTest, StringsWithoutTheirNulReadSafely) {
  struct Case {
    std::vector<BYTE> bytes;
    std::u16string text;
  };
  // The bytes are UTF-16 with the low byte first, so '2', 0 is one character. In the three-byte
  // cases the last byte is half a character and has to be dropped, not read as text.
  const Case cases[] = {
      {{'2', 0}, u"2"},                // no NUL
      {{'2', 0, 0, 0}, u"2"},          // the usual form
      {{'2', 0, 0}, u"2"},             // odd: a NUL's first byte only
      {{'2', 0, '7'}, u"2"},           // odd: half a character after the text
      {{'2', 0, 0, 0, '9', 0}, u"2"},  // text after the NUL
      {{}, u""},                       // no bytes at all
      {{'2', 0, '1', 0}, u"21"},
  };
  for (const Case& c : cases) {
    // A fresh root for each case keeps one case's Version from being seen by the next.
    ScratchKey root;
    SetRaw(root.Get(), L"Version", REG_SZ, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
    Win32Registry registry(root.Get());
    const std::unique_ptr<RegistryKey> key = registry.OpenKey(kSettingsKeyPath);
    ASSERT_NE(key, nullptr);
    const auto read = key->ReadString(u"Version");
    ASSERT_TRUE(std::holds_alternative<std::u16string>(read)) << c.bytes.size();
    EXPECT_EQ(std::get<std::u16string>(read), c.text) << c.bytes.size();
  }
}

// A "Version" written by other tools keeps the settings: without its NUL, or
// stored as an expandable string (what a .reg file's hex(2) gives), which is
// text as well.
TEST(Win32RegistryTest, AVersionOfEitherStringKindWithOrWithoutItsNulKeepsTheSettings) {
  struct Case {
    DWORD type;
    std::vector<BYTE> bytes;
  };
  const Case cases[] = {
      {REG_SZ, {'2', 0}},
      {REG_EXPAND_SZ, {'2', 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ScratchKey root;
    SetRaw(root.Get(), L"Version", c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
    const DWORD tajik = 1;
    SetRaw(root.Get(), L"Language", REG_DWORD, &tajik, sizeof(tajik));
    Win32Registry registry(root.Get());
    AppSettings loaded;
    LoadSettings(registry, loaded);
    EXPECT_EQ(loaded.language, 1) << c.type;
    // Unlike the numeric Version above, neither of these forms may cause the key to be dropped.
    EXPECT_TRUE(SettingsKeyExists(root.Get())) << c.type;
  }
}

TEST(Win32RegistryTest, ValuesOfAnotherTypeOrSizeAreNotNumbers) {
  ScratchKey root;
  // The first four bytes alone would read as 1, so a reader that merely cut the value short would
  // be caught.
  const BYTE eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  SetRaw(root.Get(), L"Wide", REG_BINARY, eight, sizeof(eight));
  // Six bytes are two characters and the NUL, at two bytes each.
  SetRaw(root.Get(), L"Text", REG_SZ, L"12", 6);
  const DWORD minus_one = 0xFFFFFFFF;
  SetRaw(root.Get(), L"Number", REG_DWORD, &minus_one, sizeof(minus_one));
  Win32Registry registry(root.Get());
  const std::unique_ptr<RegistryKey> key = registry.OpenKey(kSettingsKeyPath);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(std::holds_alternative<ValueOfOtherType>(key->ReadDword(u"Wide")));
  EXPECT_TRUE(std::holds_alternative<ValueOfOtherType>(key->ReadDword(u"Text")));
  // A value that is not there is told apart from one of the wrong type.
  EXPECT_TRUE(std::holds_alternative<ValueAbsent>(key->ReadDword(u"Missing")));
  EXPECT_TRUE(std::holds_alternative<ValueOfOtherType>(key->ReadString(u"Number")));
  // DWORDs come back signed: 0xFFFFFFFF reads as -1.
  EXPECT_EQ(std::get<int32_t>(key->ReadDword(u"Number")), -1);
}

// Set stores the text as given, so here the caller supplies the quotes. Remove counts a value that
// is already gone as success, both before the first Set and after an earlier Remove.
TEST(Win32AutoStartTest, RunValueIsSetReadBackQuotedAndRemoved) {
  ScratchKey root;
  Win32AutoStart entry(root.Get());
  EXPECT_TRUE(entry.Remove());  // nothing there yet: no error
  ASSERT_TRUE(entry.Set(u"\"C:\\Clock\\Velmorant.exe\""));
  EXPECT_EQ(RunValue(root.Get()), L"\"C:\\Clock\\Velmorant.exe\"");
  EXPECT_TRUE(entry.Remove());
  EXPECT_EQ(RunValue(root.Get()), L"<absent>");
  EXPECT_TRUE(entry.Remove());
}

TEST(Win32AutoStartTest, SaveFollowsTheCheckMark) {
  ScratchKey root;
  Win32Registry registry(root.Get());
  Win32AutoStart auto_start(root.Get());
  AppSettings settings = Stored();
  SaveSettings(registry, auto_start, settings, u"C:\\Clock\\Velmorant.exe");
  EXPECT_EQ(RunValue(root.Get()), L"\"C:\\Clock\\Velmorant.exe\"");
  // Saving again with the mark cleared has to remove the entry the first save wrote, not just
  // leave it alone.
  settings.auto_run = false;
  SaveSettings(registry, auto_start, settings, u"C:\\Clock\\Velmorant.exe");
  EXPECT_EQ(RunValue(root.Get()), L"<absent>");
}

}  // namespace
}  // namespace velmorant
