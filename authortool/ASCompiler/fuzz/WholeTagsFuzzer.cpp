// The tags the compiler hands over for a movie: whatever the bytes, the part
// taken is a run of whole tags with no end tag, read again tag by tag, and
// never longer than the bytes.
#include <cstdlib>

#include "ASCompiler/AuthASC.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(fuzz_whole_tags)(const uint8_t* data, size_t size) {
  const size_t whole = AuthASC::WholeTagsLength(data, size);
  if (whole > size)
    std::abort();
  size_t at = 0;
  while (at < whole) {
    if (whole - at < 2)
      std::abort();
    const unsigned header = data[at] | (data[at + 1] << 8);
    if ((header >> 6) == 0)
      std::abort();
    size_t length = header & 0x3F;
    size_t head = 2;
    if (length == 0x3F) {
      if (whole - at < 6)
        std::abort();
      length = size_t(data[at + 2]) | size_t(data[at + 3]) << 8 | size_t(data[at + 4]) << 16 |
               size_t(data[at + 5]) << 24;
      head = 6;
    }
    if (length > whole - at - head)
      std::abort();
    at += head + length;
  }
  if (at != whole)
    std::abort();
  // What follows the whole tags starts with no whole tag that counts.
  if (whole < size && AuthASC::WholeTagsLength(data + whole, size - whole) != 0)
    std::abort();
  return 0;
}
