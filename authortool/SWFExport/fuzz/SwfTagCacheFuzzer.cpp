// Spill files of the publish cache read back after anything happened to
// them: the input gives the entry's bytes, the id positions, and what the
// file holds at replay (cut short, grown or overwritten). A replay either
// copies the stored bytes with the id patched or writes nothing.
#include "SWFExport/ExportFont.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SwfTagCache.h"
#include "Utility/CSMemFile.h"
#include "revozodod/UTF.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <vector>

namespace {

// The configuration folder of the run lies in a scratch folder of its own,
// removed at exit with the cache's folder.
std::filesystem::path TagCacheFuzzHome() {
  static const std::filesystem::path home = [] {
    char dir[] = "/tmp/kesto-tagcache-fuzz-XXXXXX";
    const char* made = mkdtemp(dir);
    if (made)
      setenv("KESTO_HOME_ROOT", made, 1);
    return std::filesystem::path(made ? made : "");
  }();
  return home;
}

struct TagCacheFuzzState {
  TagCacheFuzzState() : home(TagCacheFuzzHome()), cache("$$$/private/fuzz/TagCacheFuzz=TagCacheFuzz") {}
  ~TagCacheFuzzState() {
    std::error_code ignored;
    if (!home.empty())
      std::filesystem::remove_all(home, ignored);
  }
  std::filesystem::path home;
  SwfTagCache cache;
};

}  // namespace

KESTO_FUZZ_TARGET(kesto_SWFExport_tagcache_fuzzer)(const uint8_t* data, size_t size) {
  if (size < 8)
    return 0;
  static TagCacheFuzzState state;
  if (state.home.empty())
    return 0;
  SwfTagCache* cache = &state.cache;
  if (!cache->HasCacheDir())
    return 0;
  cache->SetMaxMemoryEntrySize(data[0] & 1 ? 0 : 64);
  SwfTagCache::FontEntry::TagIdPos pos;
  pos.fontTagPos = static_cast<int32_t>(data[1] | data[2] << 8) - 1;
  pos.alignZonesPos = static_cast<int32_t>(data[3] | data[4] << 8) - 1;
  pos.fontNamePos = -1;
  const size_t keep = data[5] | data[6] << 8;
  const std::vector<unsigned char> bytes(data + 8, data + size);
  if (bytes.empty())
    return 0;
  CTextStyle style;
  style.fontKey = data[7];
  MFont font(style);
  font.AddGlyph(data[7]);
  cache->AddFontEntryForMFont(&font, 0, false, bytes.data(), static_cast<unsigned>(bytes.size()), pos);
  SwfTagCache::EntryPtr entry = cache->FindFontEntryForMFont(&font, 0, false);
  if (!entry)
    std::abort();
  if (entry->CachedToFile()) {
    // What the file holds now: a prefix of the input, then the rest of it.
    std::ofstream out(revozodod::utility::UTF16to8(entry->GetFile()->FullPath()), std::ios::binary | std::ios::trunc);
    const size_t n = keep < size ? keep : size;
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
  }
  CSMemFile memory;
  ScriptRecorder recorder;
  recorder.Attach(&memory);
  const bool replayed = entry->WriteTagDataToRecorder(&recorder, cache, 0xA55A);
  recorder.Flush();
  if (replayed != (memory.GetLength() == entry->GetDataLen()) || (!replayed && memory.GetLength() != 0))
    std::abort();
  cache->ClearCache();
  return 0;
}
