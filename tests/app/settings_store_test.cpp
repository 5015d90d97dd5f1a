/*
 * Exercises loading and saving of the settings against a fake registry and a fake auto-start
 * entry. Sample() and StoreSample() describe one state twice, as a struct and as raw registry
 * values, so load tests compare the two while save tests compare write_log with a hand-written
 * list. LoadFrom() and Save() wrap the calls under test and check after each that no key object is
 * left open. Loading and saving go through the values in different orders, and the tests on bad
 * values and failed writes depend on those orders.
 */
#include "app/settings_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "fakes/fake_registry.h"

namespace velmorant {
namespace {

using Value = FakeRegistry::Value;

constexpr std::u16string_view kStoreKey = kSettingsKeyPath;
constexpr std::u16string_view kProgram = u"C:\\Program Files\\Velmorant\\Velmorant.exe";
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// Every stored field away from its default. The alphas stay at their defaults:
// the store neither reads nor writes them.
AppSettings Sample() {
  AppSettings s;
  s.language = 0;
  s.on_top = true;
  s.clock_shown = false;
  s.auto_run = true;
  s.left = -40;
  s.top = 7;
  s.width = 300;
  s.height = 900;
  s.face.HandsColor = 0x010101;
  s.face.FrameColor = 0x020202;
  s.face.SpotsColor = 0x030303;
  s.face.DotsColor = 0x040404;
  s.face.PinColor = 0x050505;
  s.face.SecColor = 0x060606;
  // The top bit is set on purpose: as a signed 32-bit registry value this colour is negative
  // (-16316665), so the conversion must keep all 32 bits in both directions.
  s.face.BKColor = 0xFF070707;
  s.face.BLB = 40;  // raw: clamping belongs to the caller
  s.face.BLT = -3;
  s.face.Frame = false;
  s.face.Spots = false;
  s.face.Dots = false;
  s.face.Sec = false;
  return s;
}

// Sample() as a valid key, written by hand so that loading is checked against
// the value names themselves, not against whatever saving writes.
void StoreSample(FakeRegistry& reg) {
  reg.SetString(kStoreKey, u"Version", u"2");
  reg.SetString(kStoreKey, u"Path", kProgram);
  // "Hide" is the inverse of clock_shown, so its non-zero value here matches clock_shown = false
  // in Sample(). The remaining flags have the same sense in both places.
  const std::pair<std::u16string_view, int64_t> values[] = {
      {u"Language", 0},
      {u"OnTop", 1},
      {u"Hide", 7},  // any non-zero is true
      {u"AutoRun", 1},
      {u"Fx", -40},
      {u"Fy", 7},
      {u"Fw", 300},
      {u"Fh", 900},
      {u"HandsColor", 0x010101},
      {u"FrameColor", 0x020202},
      {u"SpotsColor", 0x030303},
      {u"DotsColor", 0x040404},
      {u"PinColor", 0x050505},
      {u"SecColor", 0x060606},
      {u"BKColor", static_cast<int32_t>(0xFF070707)},
      {u"BLB", 40},
      {u"BLT", -3},
      {u"Frame", 0},
      {u"Spots", 0},
      {u"Dots", 0},
      {u"Sec", 0},
  };
  for (const auto& [name, value] : values) reg.SetDword(kStoreKey, name, static_cast<int32_t>(value));
}

// Starts from default settings, so a field that loading never reaches shows up as its default in
// the comparison. The result of LoadSettings is dropped here; the test that saves after a partial
// load calls it directly.
AppSettings LoadFrom(FakeRegistry& reg) {
  AppSettings settings;
  LoadSettings(reg, settings);
  EXPECT_EQ(reg.open_keys(), 0) << "the key object was not released";
  return settings;
}

// Saves without a load result, in which case every value is written whatever the key held before.
void Save(FakeRegistry& reg, FakeAutoStart& auto_start, const AppSettings& settings) {
  SaveSettings(reg, auto_start, settings, kProgram);
  EXPECT_EQ(reg.open_keys(), 0) << "the key object was not released";
}

// Reduces the log to names in write order. A write that was made to fail is not expected in it.
std::vector<std::u16string> WrittenNames(const FakeRegistry& reg) {
  std::vector<std::u16string> names;
  for (const auto& write : reg.write_log) names.push_back(write.name);
  return names;
}

// The program path contains a space, so the auto-start command needs the quotes to stay a single
// argument.
const std::u16string kQuotedProgram = u"\"" + std::u16string(kProgram) + u"\"";

TEST(SettingsLoad, FirstStartKeepsDefaultsAndCreatesNothing) {
  FakeRegistry reg;
  EXPECT_EQ(LoadFrom(reg), AppSettings{});
  EXPECT_FALSE(reg.KeyExists(kStoreKey));
  EXPECT_TRUE(reg.write_log.empty());
}

// StoreSample() fills the fake without going through write_log, so an empty log afterwards means
// that loading wrote nothing back, neither corrected levels nor a normalised "Hide".
TEST(SettingsLoad, ReadsEveryValueUnclamped) {
  FakeRegistry reg;
  StoreSample(reg);
  EXPECT_EQ(LoadFrom(reg), Sample());
  EXPECT_TRUE(reg.write_log.empty());
}

// Only a string value that is exactly "2" counts as the known version; a number 2, a leading zero
// or a trailing space does not. Each case starts from a complete valid key and spoils only
// "Version", so nothing else can be the cause of the deletion.
TEST(SettingsLoad, UnknownVersionDeletesTheKeyWithSubkeysAndReadsNothing) {
  const std::pair<const char*, std::function<void(FakeRegistry&)>> cases[] = {
      {"absent", [](FakeRegistry& r) { r.RemoveValue(kStoreKey, u"Version"); }},
      {"\"1\"", [](FakeRegistry& r) { r.SetString(kStoreKey, u"Version", u"1"); }},
      {"\"02\"", [](FakeRegistry& r) { r.SetString(kStoreKey, u"Version", u"02"); }},
      {"\"2 \"", [](FakeRegistry& r) { r.SetString(kStoreKey, u"Version", u"2 "); }},
      {"empty", [](FakeRegistry& r) { r.SetString(kStoreKey, u"Version", u""); }},
      {"REG_DWORD 2", [](FakeRegistry& r) { r.SetDword(kStoreKey, u"Version", 2); }},
  };
  const std::u16string sub = std::u16string(kStoreKey) + u"\\Old";
  // Shares the whole store path as a prefix but is a separate key beside it. It must survive,
  // which a deletion that matched by string prefix would get wrong.
  const std::u16string sibling = std::u16string(kStoreKey) + u"2";
  for (const auto& [label, spoil] : cases) {
    SCOPED_TRACE(label);
    FakeRegistry reg;
    StoreSample(reg);
    reg.SetDword(sub, u"Fx", 1);
    reg.SetDword(sibling, u"Fx", 1);
    spoil(reg);

    EXPECT_EQ(LoadFrom(reg), AppSettings{});
    EXPECT_FALSE(reg.KeyExists(kStoreKey));
    EXPECT_FALSE(reg.KeyExists(sub));
    EXPECT_TRUE(reg.KeyExists(sibling));
  }
}

// Loading reads in a fixed order and stops at the first value that is absent or of the wrong type.
// Fields before that point hold the stored values and the rest keep their defaults. The order seen
// here is the language and flags, then the position, the colours, the two levels and last the face
// toggles, ending with "Sec".
TEST(SettingsLoad, StopsAtTheFirstUnreadableValue) {
  const AppSettings sample = Sample();
  const FaceSettings default_face;
  AppSettings up_to_auto_run;
  up_to_auto_run.language = sample.language;
  up_to_auto_run.on_top = sample.on_top;
  up_to_auto_run.clock_shown = sample.clock_shown;
  up_to_auto_run.auto_run = sample.auto_run;
  // Built backwards from the full sample: the levels and toggles come after the colours, so
  // resetting them to their defaults leaves what a stop at "BLB" should give.
  AppSettings up_to_colours = sample;
  up_to_colours.face.BLB = default_face.BLB;
  up_to_colours.face.BLT = default_face.BLT;
  up_to_colours.face.Frame = up_to_colours.face.Spots = up_to_colours.face.Dots = true;
  up_to_colours.face.Sec = true;
  AppSettings all_but_sec = sample;
  all_but_sec.face.Sec = true;

  struct Case {
    const char* name;
    bool as_text;  // present, but a REG_SZ
    AppSettings expected;
  };
  const Case cases[] = {
      {"Language", false, AppSettings{}}, {"Fx", false, up_to_auto_run},
      {"Fx", true, up_to_auto_run},       {"BLB", true, up_to_colours},
      {"Sec", true, all_but_sec},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.as_text ? " as text" : " absent"));
    FakeRegistry reg;
    StoreSample(reg);
    // Widens the name one char at a time, which is correct only because the value names are plain
    // ASCII.
    const std::u16string name(c.name, c.name + std::char_traits<char>::length(c.name));
    reg.RemoveValue(kStoreKey, name);
    if (c.as_text) reg.SetString(kStoreKey, name, u"1");

    EXPECT_EQ(LoadFrom(reg), c.expected);
    // A bad value must not cost the user the key; only an unknown version deletes it.
    EXPECT_TRUE(reg.KeyExists(kStoreKey));
  }
}

// "AutoRun", "Path" and "Version" come first and the window position last. The whole list is
// compared, so a missing, extra or reordered write fails. clock_shown = false is written as "Hide"
// 1, not as the 7 that StoreSample() uses.
TEST(SettingsSave, WritesEveryValueInOrderAndSetsTheAutoStartEntry) {
  FakeRegistry reg;
  FakeAutoStart auto_start;
  Save(reg, auto_start, Sample());

  const std::vector<std::pair<std::u16string, Value>> expected = {
      {u"AutoRun", 1},
      {u"Path", std::u16string(kProgram)},
      {u"Version", u"2"},
      {u"Language", 0},
      {u"HandsColor", 0x010101},
      {u"FrameColor", 0x020202},
      {u"SpotsColor", 0x030303},
      {u"DotsColor", 0x040404},
      {u"SecColor", 0x060606},
      {u"PinColor", 0x050505},
      {u"BKColor", static_cast<int32_t>(0xFF070707)},
      {u"Frame", 0},
      {u"Spots", 0},
      {u"Dots", 0},
      {u"Sec", 0},
      {u"BLB", 40},
      {u"BLT", -3},
      {u"Hide", 1},
      {u"OnTop", 1},
      {u"Fx", -40},
      {u"Fy", 7},
      {u"Fw", 300},
      {u"Fh", 900},
  };
  std::vector<std::pair<std::u16string, Value>> written;
  for (const auto& write : reg.write_log) {
    EXPECT_EQ(write.path, kStoreKey);
    written.emplace_back(write.name, write.value);
  }
  EXPECT_EQ(written, expected);
  EXPECT_EQ(auto_start.command, kQuotedProgram);
}

TEST(SettingsSave, DefaultsWriteTheOtherFlagStatesAndRemoveTheAutoStartEntry) {
  FakeRegistry reg;
  FakeAutoStart auto_start;
  // The entry exists beforehand, so finding it gone shows that saving removed it and not merely
  // that it was never set.
  auto_start.command = kQuotedProgram;
  Save(reg, auto_start, AppSettings{});

  EXPECT_EQ(reg.Dword(kStoreKey, u"AutoRun"), 0);
  EXPECT_EQ(reg.Dword(kStoreKey, u"Hide"), 0);
  EXPECT_EQ(reg.Dword(kStoreKey, u"OnTop"), 0);
  EXPECT_EQ(reg.Dword(kStoreKey, u"Frame"), 1);
  EXPECT_EQ(reg.Dword(kStoreKey, u"Sec"), 1);
  EXPECT_EQ(auto_start.command, std::nullopt);
}

TEST(SettingsSave, AFailedWriteSkipsTheRestButNotTheAutoStartEntry) {
  // Takes the reference order from a save without failures; the cases below then compare against a
  // prefix of it.
  const std::vector<std::u16string> all = [] {
    FakeRegistry reg;
    FakeAutoStart auto_start;
    Save(reg, auto_start, Sample());
    return WrittenNames(reg);
  }();
  struct Case {
    const char* label;
    std::function<void(FakeRegistry&)> arrange;
    // Equals the zero-based position of the failing value: "Version" is third in the order, so 2
    // writes precede it, and "Fh" is last of 23, so 22 do.
    std::size_t written;  // how many of `all` precede the failure
  };
  const Case cases[] = {
      {"first write", [](FakeRegistry& r) { r.fail_write_number = 1; }, 0},
      {"Version", [](FakeRegistry& r) { r.fail_writes_of = u"Version"; }, 2},
      {"BLT", [](FakeRegistry& r) { r.fail_writes_of = u"BLT"; }, 16},
      {"Fh", [](FakeRegistry& r) { r.fail_writes_of = u"Fh"; }, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeRegistry reg;
    FakeAutoStart auto_start;
    c.arrange(reg);
    Save(reg, auto_start, Sample());

    // The parentheses matter: with braces, deduction would make a vector holding the two iterators
    // instead of the names between them.
    EXPECT_EQ(WrittenNames(reg), std::vector(all.begin(), all.begin() + c.written));
    EXPECT_EQ(auto_start.command, kQuotedProgram);
  }
}

// A hand edit or an old tool stored one value as text: the run goes on with
// defaults from there, but the save keeps every stored value the run never
// read, unless the user changed it meanwhile (a drag), and mends the bad one.
TEST(SettingsSave, ValuesAfterABadOneKeepWhatIsStoredUnlessChanged) {
  struct Case {
    const char* bad;
    int32_t in_force;  // the bad value's default, written in its place
  };
  const FaceSettings defaults;
  const Case cases[] = {{"Language", 2}, {"OnTop", 0}, {"BLB", defaults.BLB}, {"Sec", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad);
    const std::u16string bad(c.bad, c.bad + std::char_traits<char>::length(c.bad));
    FakeRegistry reg;
    StoreSample(reg);
    reg.SetString(kStoreKey, bad, u"1");
    // A copy taken before loading and saving, so it still shows the original values once reg has
    // been changed.
    FakeRegistry stored = reg;
    AppSettings settings;
    // Handing this result to SaveSettings is what lets the save treat values the run never read
    // differently from those it did.
    SettingsLoad load = LoadSettings(reg, settings);
    // With "BLB" or "Sec" bad, "Fx" was already read and becomes -40 + 25 = -15. With "Language"
    // or "OnTop" bad it was never read, so 25 is added to the default, and that change must still
    // replace the stored value.
    settings.left += 25;  // a drag
    FakeAutoStart auto_start;
    auto_start.command = u"set by the user";
    SaveSettings(reg, auto_start, settings, kProgram, load);

    EXPECT_EQ(reg.Dword(kStoreKey, bad), c.in_force);
    EXPECT_EQ(reg.Dword(kStoreKey, u"Fx"), settings.left);
    // Those read before it are written as read; "Hide" (stored as 7) as 1.
    for (const std::u16string_view name :
         {u"Language", u"OnTop", u"AutoRun", u"Fy", u"Fw", u"Fh", u"HandsColor", u"FrameColor",
          u"SpotsColor", u"DotsColor", u"PinColor", u"SecColor", u"BKColor", u"BLB", u"BLT",
          u"Frame", u"Spots", u"Dots", u"Sec"}) {
      // Its stored form is the text, so there is no number to compare with; its replacement was
      // checked above.
      if (name == bad) continue;
      EXPECT_EQ(reg.Dword(kStoreKey, name), stored.Dword(kStoreKey, name))
          << std::string(name.begin(), name.end());
    }
    // The default for AutoRun is off, so acting on it when the stored value was never read would
    // remove an entry the user wants.
    if (bad == u"Language" || bad == u"OnTop") {
      EXPECT_EQ(auto_start.command, u"set by the user");  // AutoRun never read
    }
  }
}

// Without a key no value can be stored, yet the auto-start entry still has to follow the settings.
TEST(SettingsSave, AFailedCreateKeyStillRemovesTheAutoStartEntry) {
  FakeRegistry reg;
  reg.fail_create_key = kStoreKey;
  FakeAutoStart auto_start;
  auto_start.command = kQuotedProgram;
  Save(reg, auto_start, AppSettings{});

  EXPECT_FALSE(reg.KeyExists(kStoreKey));
  EXPECT_EQ(auto_start.command, std::nullopt);
}

TEST(SettingsStore, SaveThenLoadRoundTrips) {
  // Covers the ends of the int32_t range and colours on both sides of the sign bit: 0x80000000 and
  // 0xFFFFFFFF are negative as stored values and must come back unchanged as unsigned ones.
  AppSettings extremes;
  extremes.language = kInt32Min;
  extremes.left = kInt32Min;
  extremes.top = kInt32Max;
  extremes.width = 0;
  extremes.height = -1;
  extremes.face.HandsColor = 0xFFFFFFFF;
  extremes.face.FrameColor = 0x80000000;
  extremes.face.SpotsColor = 0x7FFFFFFF;
  extremes.face.BKColor = 0;
  extremes.face.BLB = kInt32Max;
  extremes.face.BLT = kInt32Min;
  extremes.face.Spots = false;
  extremes.on_top = true;

  const std::pair<const char*, AppSettings> cases[] = {
      {"defaults", AppSettings{}}, {"sample", Sample()}, {"extremes", extremes}};
  for (const auto& [label, settings] : cases) {
    SCOPED_TRACE(label);
    FakeRegistry reg;
    reg.SetString(kStoreKey, u"Version", u"1");  // an old key is simply overwritten
    FakeAutoStart auto_start;
    Save(reg, auto_start, settings);
    // Works only if the save replaced the old "Version" with "2"; otherwise loading would delete
    // the key and return defaults, which the "sample" and "extremes" cases would expose.
    EXPECT_EQ(LoadFrom(reg), settings);
  }
}

}  // namespace
}  // namespace velmorant
