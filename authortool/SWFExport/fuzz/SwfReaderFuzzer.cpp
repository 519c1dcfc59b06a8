// Reads arbitrary bytes as a SWF file and walks what comes out.
#include "SwfReader/SwfReader.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

KESTO_FUZZ_TARGET(kesto_SWFExport_reader_fuzzer)(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that any read past the input is caught.
  std::vector<unsigned char> bytes(data, data + size);
  CSwfReader reader;
  std::unique_ptr<CSwf> swf = reader.Read(bytes.data(), bytes.size(), true);
  if (!swf)
    return 0;
  if (swf->m_data.size() < 8)
    std::abort();
  unsigned sum = 0;
  for (const auto& tag : swf->m_tags) {
    // Every tag's data lies inside the movie's bytes.
    const unsigned char* begin = swf->m_data.data();
    const unsigned char* end = begin + swf->m_data.size();
    if (tag->m_data < begin || tag->m_data > end || tag->m_dataLen > static_cast<size_t>(end - tag->m_data))
      std::abort();
    for (uint32_t i = 0; i < tag->m_dataLen; ++i)
      sum += tag->m_data[i];
    for (const CSwfTag* d : tag->m_dependencies)
      sum += d->m_code;
  }
  return static_cast<int>(sum & 0);
}
