// Reads arbitrary bytes as an embedding ranges file.
#include "SWFExport/EmbedRanges.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

KESTO_FUZZ_TARGET(kesto_SWFExport_ranges_fuzzer)(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<UniGlyphRange> table;
  if (!UniGlyphEmbedManager::GetInstance()->ParseTable(text, table))
    return 0;
  // A table the parser accepts must hold ordered ranges inside Unicode with an inclusive count, so
  // 0x20 to 0x7E has to give 95. A rejected table ends the run earlier.
  for (const UniGlyphRange& entry : table)
    for (const UniGlyphSubRange& sub : entry.subRanges)
      if (sub.minimum > sub.maximum || sub.maximum > 0x10FFFF || sub.count != sub.maximum - sub.minimum + 1)
        std::abort();
  // The id lists are outside input as well.
  const CString list = CString::FromUtf8(text.substr(0, 64));
  CString merged;
  // The results are not compared with anything; these calls only have to return.
  EmbedRanges::MergeRanges(list, merged);
  EmbedRanges::ValidateEmdeddedRanges(list);
  return 0;
}
