#pragma once

#include <cstddef>

#include "platform/linux/reg_file.h"

namespace velmorant {

struct RegMerge {
  RegDocument document;
  // Keys and values that both sides changed, each its own way; the file's
  // side was kept for each.
  std::size_t conflicts = 0;
};

// Merges what this program changed (`ours`, against `base`, the file as the
// program read it) into the file as it is now on disk (`theirs`). A value or
// key that the program left as it read it takes the file's present state,
// whatever another program did to it meanwhile; one the program changed takes
// the program's, unless the file changed it too, another way. A key another
// program deleted that this program changed comes back whole. Values compare
// by their data, names and paths without regard to ASCII case. The result
// keeps the file's order and comments; what the program adds goes at the end.
RegMerge MergeRegDocuments(const RegDocument& base, const RegDocument& ours,
                           const RegDocument& theirs);

}  // namespace velmorant
