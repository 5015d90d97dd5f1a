#include "platform/linux/reg_merge.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmorant {
namespace {

constexpr std::u16string_view kMergeKey = u"HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant";
constexpr std::u16string_view kOther = u"HKEY_CURRENT_USER\\Software\\Other";

// One value of the settings key as each side has it; nullopt is absent.
using Side = std::optional<uint32_t>;

RegDocument WithValue(Side value) {
  RegDocument document;
  document.AddKey(kMergeKey);
  if (value) document.Set(kMergeKey, u"Fx", *value);
  return document;
}

TEST(RegMerge, TakesOurChangesAndKeepsEveryoneElses) {
  const struct {
    const char* what;
    Side base, ours, theirs, merged;
    std::size_t conflicts;
  } cases[] = {
      {"nobody changed it", 1, 1, 1, 1, 0},
      {"only we changed it", 1, 2, 1, 2, 0},
      {"only they changed it", 1, 1, 3, 3, 0},
      {"both, the same way", 1, 2, 2, 2, 0},
      {"both, each its own way", 1, 2, 3, 3, 1},
      {"we added it", std::nullopt, 2, std::nullopt, 2, 0},
      {"they added it", std::nullopt, std::nullopt, 3, 3, 0},
      {"they deleted it", 1, 1, std::nullopt, std::nullopt, 0},
      {"we wrote it, they deleted it", 1, 2, std::nullopt, std::nullopt, 1},
      // The file could not be read at first: all that was loaded is defaults.
      {"unread, then found in the file", std::nullopt, 2, 3, 3, 1},
  };
  for (const auto& c : cases) {
    const RegMerge merge = MergeRegDocuments(WithValue(c.base), WithValue(c.ours),
                                             WithValue(c.theirs));
    const RegData* merged = merge.document.Find(kMergeKey, u"FX");
    EXPECT_EQ(merged != nullptr, c.merged.has_value()) << c.what;
    if (merged != nullptr && c.merged) {
      EXPECT_EQ(*merged, RegData(*c.merged)) << c.what;
    }
    EXPECT_EQ(merge.conflicts, c.conflicts) << c.what;
  }
}

// A read that raced another writer saw only part of the file: what it missed
// is not deleted by the save.
TEST(RegMerge, KeysAReadMissedAreKept) {
  RegDocument base;
  base.Set(kMergeKey, u"Version", u"2");
  RegDocument ours = base;
  ours.Set(kMergeKey, u"Fx", 7u);
  RegDocument theirs = base;
  theirs.Set(kOther, u"Kept", u"yes");

  const RegMerge merge = MergeRegDocuments(base, ours, theirs);
  const std::vector<RegKey> expected = {{std::u16string(kMergeKey), {{u"Version", u"2"}, {u"Fx", 7u}}},
                                        {std::u16string(kOther), {{u"Kept", u"yes"}}}};
  EXPECT_EQ(merge.document.Keys(), expected);
  EXPECT_EQ(merge.conflicts, 0u);
}

// The file was deleted (or emptied) while the program ran: what the program
// changed is written whole; what it only read stays deleted.
TEST(RegMerge, AKeyDeletedElsewhereComesBackWholeOnlyIfWeChangedIt) {
  RegDocument base;
  base.Set(kMergeKey, u"Version", u"2");
  base.Set(kMergeKey, u"Fx", 1u);
  base.Set(kOther, u"Kept", u"yes");
  RegDocument ours = base;
  ours.Set(kMergeKey, u"Fx", 7u);

  const RegMerge merge = MergeRegDocuments(base, ours, RegDocument());
  const std::vector<RegKey> expected = {{std::u16string(kMergeKey), {{u"Version", u"2"}, {u"Fx", 7u}}}};
  EXPECT_EQ(merge.document.Keys(), expected);
}

TEST(RegMerge, DeletesAKeyOnlyIfNobodyChangedItSince) {
  RegDocument base;
  base.Set(kMergeKey, u"Version", u"02");
  base.Set(std::u16string(kMergeKey) + u"\\Sub", u"x", 1u);
  base.Set(kOther, u"Kept", u"yes");
  RegDocument ours = base;
  ours.DeleteKey(kMergeKey);

  const RegMerge untouched = MergeRegDocuments(base, ours, base);
  EXPECT_EQ(untouched.document.Keys(), ours.Keys());
  EXPECT_EQ(untouched.conflicts, 0u);

  RegDocument rewritten = base;
  rewritten.Set(std::u16string(kMergeKey) + u"\\Sub", u"x", 2u);
  const RegMerge kept = MergeRegDocuments(base, ours, rewritten);
  EXPECT_EQ(kept.document.Keys(), rewritten.Keys());
  EXPECT_EQ(kept.conflicts, 1u);
}

}  // namespace
}  // namespace velmorant
