// Any bytes read as a settings file: the reader must not crash, and what it
// read must come back the same when written out and read again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/linux/reg_file.h"
#include "property.h"

using velmorant::FirstDifference;
using velmorant::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const velmorant::RegFileContent read = velmorant::ParseRegFile(bytes);
  const std::string written = velmorant::FormatRegFile(read.document);
  // Past the reader's limit the tail is not read, by design.
  if (written.size() > velmorant::kMaxRegFileBytes) return 0;

  const velmorant::RegFileContent reread = velmorant::ParseRegFile(written);
  Require(
      reread.skipped_lines == 0,
      "the written file has " + std::to_string(reread.skipped_lines) + " lines its reader skips");
  const auto keys = read.document.Keys();
  const auto keys_again = reread.document.Keys();
  Require(keys == keys_again,
          "written and read again, the keys differ: " + FirstDifference(keys, keys_again));
  return 0;
}
