// The publish cache of encoded font and event-sound tags.

#include "SWFExport/SwfTagCache.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <unistd.h>

#include "Preferences/KSPreferences.h"
#include "SWFExport/ExportFont.h"
#include "SWFExport/SRECORD.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/Hashing.h"
#include "Utility/Localizer.h"
#include "playerengine/AuthorSound.h"
#include "revozodod/Errors.h"
#include "revozodod/UTF.h"

namespace fs = std::filesystem;
using revozodod::filesupport::Dir;
using revozodod::filesupport::File;

// Keeps encoded font tags and event sounds so that a later publish can write them again without
// encoding. An entry collects its bytes in memory and moves to a spill file when it reaches the
// entry limit; finished entries are counted in a memory or a disk sub-cache and listed for look-up
// by font or by sound hash. Eviction empties an entry and marks it deleted, while the look-up
// lists drop it later, on a search or in the idle sweep. One shared instance is made on demand by
// Get, which gives null while the cache is disabled.
std::unique_ptr<SwfTagCache> SwfTagCache::s_singleton;
bool SwfTagCache::s_initialized = false;
bool SwfTagCache::s_enabled = false;
bool SwfTagCache::s_consoleInitialized = false;

namespace {

// A cache still there when the process ends deletes its folder then. The
// console registry may be gone by that time, so the commands are left as
// they are.
struct SwfTagCacheExitGuard {
  // Objects of one source file are destroyed in reverse order of definition, so this runs while
  // s_singleton, defined above, still exists.
  ~SwfTagCacheExitGuard() { SwfTagCache::DestroyAtExit(); }
} g_swfTagCacheExitGuard;

}  // namespace

void SwfTagCache::DestroyAtExit() {
  if (s_singleton) {
    // Without this mark the destructor skips UnregisterConsoleCommands.
    s_singleton->m_isSingleton = false;
    s_singleton.reset();
  }
}

namespace {

constexpr const char16_t* kTagCacheSection = u"PublishCache";

fs::path FsPath(const std::u16string& path) {
  return fs::path(revozodod::utility::UTF16to8(path));
}

// Mask bits of CTextStyle::Compare a cached or listed font must share.
uint32_t FontCompareMask(const CTextStyle& style, bool withChainFont) {
  uint32_t mask = CTextStyle::kFont | CTextStyle::kBold | CTextStyle::kItalic | CTextStyle::kOrientation |
                  CTextStyle::kAliasText;
  if (withChainFont)
    mask |= CTextStyle::kChainFont;
  if (style.orientation == 1)
    mask |= CTextStyle::kRotation | CTextStyle::kIdeographic;
  if (style.aliasText)
    mask |= CTextStyle::kCharacterPosition | CTextStyle::kBitmapSize;
  return mask;
}

// The digest of a font's glyph set, made on first use.
class GlyphsHashOnce {
 public:
  // Holds a reference, so the font must outlive this object and keep its glyph map unchanged
  // during the search. One digest then serves both the index look-up and the comparison of
  // entries.
  explicit GlyphsHashOnce(const MFont& font) : m_font(font) {}
  const CString& Get() {
    if (!m_hash)
      m_hash = m_font.m_glyphMap ? m_font.m_glyphMap->CalcGlyphsHash() : CString();
    return *m_hash;
  }

 private:
  const MFont& m_font;
  std::optional<CString> m_hash;
};

// The cheap count is compared before the digest is asked for, and two empty maps match without
// one. A font without a map matches nothing, not even an entry with a count of 0.
bool GlyphMapMatches(const MFont& font, int32_t count, const CString& hash, GlyphsHashOnce& fontHash) {
  if (!font.m_glyphMap || static_cast<int32_t>(font.m_glyphMap->Count()) != count)
    return false;
  return count == 0 || fontHash.Get() == hash;
}

}  // namespace

uint32_t SwfTagCacheBytes(int value, int shift) {
  if (value <= 0)
    return 0;
  // Shift 20 turns megabytes into bytes, shift 10 kilobytes. 250 MB gives 262144000; 4096 MB would
  // be one more than 32 bits can hold and is set to the maximum.
  const uint64_t bytes = static_cast<uint64_t>(value) << shift;
  return bytes > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(bytes);
}

// ---------------------------------------------------------------------------
// Entries

SwfTagCache::SwfTagCacheEntry::SwfTagCacheEntry(Type type) : m_type(type), m_lastUsed(std::time(nullptr)) {}

// Named with its class because a virtual call in a destructor does not reach derived versions.
// What a derived entry owns is freed by its own members.
SwfTagCache::SwfTagCacheEntry::~SwfTagCacheEntry() {
  SwfTagCacheEntry::CleanUp();
}

// Frees the storage but leaves m_dataLen, because CleanUpDeletedEntries still needs the length of
// a deleted entry to correct the sub-cache size. The stream is closed before its file is deleted.
// Marking the entry deleted is left to the caller.
void SwfTagCache::SwfTagCacheEntry::CleanUp() {
  m_outStream.reset();
  m_tagData.reset();
  m_tagDataSize = 0;
  if (m_file) {
    try {
      m_file->Delete();
    } catch (...) {
      // A spill file that cannot be removed goes with the folder.
    }
    m_file.reset();
  }
}

// The base version changes nothing; font entries override it to put the new id into their bytes.
void SwfTagCache::SwfTagCacheEntry::UpdateTagIds(unsigned char*, unsigned short, unsigned int, unsigned int) {}

// The file and stream become members after the stream has opened. If that fails, the file just
// created is deleted, the entry keeps what it had in memory, and the exception goes to the caller.
void SwfTagCache::SwfTagCacheEntry::InitOutStream(SwfTagCache* cache) {
  if (m_outStream || m_file)
    return;
  File file = cache->NewSpillFile();
  auto stream = std::make_unique<std::ofstream>(FsPath(file.FullPath()), std::ios::binary | std::ios::trunc);
  if (!*stream) {
    file.Delete();
    throw revozodod::filesupport::FileError("Cannot open the spill file", file.FullPath());
  }
  m_file = std::move(file);
  m_outStream = std::move(stream);
}

void SwfTagCache::SwfTagCacheEntry::AddData(SwfTagCache* cache, const unsigned char* data, unsigned int length,
                                            bool final) {
  if (!data || length == 0)
    return;
  // The first chunk chooses the storage: below the limit a memory buffer, otherwise a file. With a
  // limit of 10240, a final chunk of 300 bytes gets exactly 300, while a first chunk of 2 bytes
  // reserves 10240 for those to come. A limit of 0 sends everything to a file.
  const uint32_t limit = cache->GetMaxMemoryEntrySize();
  if (m_dataLen == 0) {
    // Storage without any counted byte is left from an earlier chunk that failed; the entry takes
    // no more data.
    if (m_outStream || m_file || m_tagData)
      return;
    if (length < limit) {
      m_tagDataSize = final ? length : limit;
      m_tagData = std::make_unique<unsigned char[]>(m_tagDataSize);
    } else {
      InitOutStream(cache);
    }
  } else if (m_tagData && uint64_t{m_dataLen} + length >= limit) {
    // The entry has reached the limit: what is in memory goes to the file first, then the new
    // chunk after it. An error in this write stays set in the stream and is found by the check
    // after the next one.
    InitOutStream(cache);
    m_outStream->write(reinterpret_cast<const char*>(m_tagData.get()), m_dataLen);
    m_tagData.reset();
    m_tagDataSize = 0;
  }
  if (m_outStream) {
    m_outStream->write(reinterpret_cast<const char*>(data), length);
    if (!*m_outStream)
      throw revozodod::filesupport::FileError("Cannot write the spill file", m_file->FullPath());
  } else if (m_tagData) {
    if (uint64_t{m_dataLen} + length > m_tagDataSize) {
      // Only a final first chunk sizes the buffer exactly; later chunks
      // never pass the entry limit without spilling.
      return;
    }
    std::memcpy(m_tagData.get() + m_dataLen, data, length);
  } else {
    return;
  }
  m_dataLen += length;
  if (final)
    Finish();
}

void SwfTagCache::SwfTagCacheEntry::Finish() {
  if (m_outStream) {
    m_outStream->close();
    // Buffered bytes may reach the disk only on close, so a full disk can show up here. The entry
    // is then not marked complete, and the exception tells the caller.
    const bool ok = !m_outStream->fail();
    m_outStream.reset();
    if (!ok)
      throw revozodod::filesupport::FileError("Cannot write the spill file", m_file->FullPath());
  }
  // Gives memory back when more than a quarter of the buffer is unused. Of 10240 bytes with 7000
  // used, 3240 are spare, more than 2560, so the data is copied to a buffer that fits; with 8000
  // used the buffer stays.
  if (m_tagData && m_tagDataSize > m_dataLen && m_tagDataSize - m_dataLen > m_tagDataSize / 4) {
    auto trimmed = std::make_unique<unsigned char[]>(m_dataLen);
    std::memcpy(trimmed.get(), m_tagData.get(), m_dataLen);
    m_tagData = std::move(trimmed);
    m_tagDataSize = m_dataLen;
  }
  m_state |= kStateComplete;
}

bool SwfTagCache::SwfTagCacheEntry::CanReplay() const {
  if (!IsValid() || m_dataLen == 0)
    return false;
  if (m_tagData)
    return true;
  // A spill file that has vanished or changed its length is refused before a byte of it is
  // written.
  return m_file && m_file->Exists() && m_file->Size() == m_dataLen;
}

// Writes the stored bytes at the recorder's position with the ids set to the given one. On false
// the recorder is where it was before the call, so the caller can encode instead. A use refreshes
// m_lastUsed, which puts off eviction.
bool SwfTagCache::SwfTagCacheEntry::WriteTagDataToRecorder(Recorder* recorder, SwfTagCache* cache,
                                                           unsigned short id) {
  if (!recorder || !CanReplay())
    return false;
  m_lastUsed = std::time(nullptr);
  if (m_tagData) {
    // The ids are changed in the cached copy itself; the next replay simply overwrites them again.
    UpdateTagIds(m_tagData.get(), id, 0, m_dataLen);
    recorder->PutData(m_tagData.get(), static_cast<int>(m_dataLen));
    return true;
  }
  // The spill file holds all of the data (CanReplay measured it); it is
  // read and written block by block. Should it come up short all the same,
  // what went out of it is taken back.
  std::ifstream in(FsPath(m_file->FullPath()), std::ios::binary);
  if (!in)
    return false;
  const int start = recorder->GetPos();
  // Blocks are as large as the entry limit, but at least kMinReplayBlock, since the limit may be 0
  // or no cache may be given.
  const uint32_t blockSize = std::max(cache ? cache->GetMaxMemoryEntrySize() : 0u, kMinReplayBlock);
  std::vector<unsigned char> block(std::min(blockSize, m_dataLen));
  uint32_t done = 0;
  while (done < m_dataLen) {
    const uint32_t n = std::min(m_dataLen - done, blockSize);
    in.read(reinterpret_cast<char*>(block.data()), n);
    if (static_cast<uint32_t>(in.gcount()) != n) {
      recorder->CutBack(start);
      return false;
    }
    // The block's offset goes along because the id positions count from the start of the entry's
    // data.
    UpdateTagIds(block.data(), id, done, n);
    recorder->PutData(block.data(), static_cast<int>(n));
    done += n;
  }
  return true;
}

SwfTagCache::FontEntry::FontEntry(Type type, const MFont& font, unsigned short flags, const TagIdPos& pos)
    : SwfTagCacheEntry(type),
      m_tagIdPos(pos),
      m_fontKey(static_cast<int32_t>(font.m_style.fontKey)),
      m_numGlyphs(static_cast<int32_t>(font.m_codes.size())),
      m_fontFlags(flags) {
  if (font.m_glyphMap) {
    m_glyphMapCount = static_cast<int32_t>(font.m_glyphMap->Count());
    // An empty glyph map gets no digest. The font list files such entries under an empty string,
    // and GlyphMapMatches skips the comparison for them.
    if (m_glyphMapCount > 0)
      m_glyphsHash = font.m_glyphMap->CalcGlyphsHash();
  }
}

void SwfTagCache::FontEntry::UpdateTagIds(unsigned char* block, unsigned short id, unsigned int blockOffset,
                                          unsigned int blockLength) {
  for (const int32_t pos : {m_tagIdPos.fontTagPos, m_tagIdPos.alignZonesPos, m_tagIdPos.fontNamePos}) {
    if (pos < 0)
      continue;
    // The two bytes of an id are placed one by one, low byte first, because a block border can
    // fall between them. An id at position 4095 with blocks of 4096 ends up in two calls. A
    // negative position means the tag has no such id.
    for (unsigned int i = 0; i < 2; ++i) {
      const uint64_t at = static_cast<uint64_t>(pos) + i;
      if (at >= blockOffset && at < uint64_t{blockOffset} + blockLength)
        block[at - blockOffset] = static_cast<unsigned char>(i == 0 ? id & 0xFF : id >> 8);
    }
  }
}

// Bit 3 of the flags is cleared here and again in FindFontEntryDF2_3, so fonts that differ just in
// that bit share an entry. Both masks must stay the same.
SwfTagCache::FontEntryDF2_3::FontEntryDF2_3(const MFont& font, unsigned short flags, const TagIdPos& pos)
    : FontEntry(kTypeFontDF2_3, font, static_cast<unsigned short>(flags & 0xFFF7), pos), m_textStyle(font.m_style) {}

SwfTagCache::FontEntryDF4::FontEntryDF4(const MFont& font, unsigned short flags, const TagIdPos& pos)
    : FontEntry(kTypeFontDF4, font, flags, pos) {
  // The set is made just for a font with pairs, so a null pointer stands for no pairs.
  // FindFontEntryDF4 relies on that.
  if (!font.m_pairs.empty()) {
    m_glyphPairs = std::make_unique<std::set<uint32_t>>();
    for (const auto& [pair, used] : font.m_pairs)
      m_glyphPairs->insert(pair);
  }
}

void SwfTagCache::FontEntryDF4::CleanUp() {
  FontEntry::CleanUp();
  m_glyphPairs.reset();
}

SwfTagCache::SoundEntry::SoundEntry(const CString& hash, int format, uint32_t sampleCount, int maxFormat,
                                    int compressBits)
    : SwfTagCacheEntry(kTypeEventSound),
      m_sampleCount(sampleCount),
      m_format(format),
      m_maxFormat(maxFormat),
      m_compressBits(compressBits),
      m_hash(hash) {}

// All five values must agree. DefineMP3Sound passes its MP3 value as maxFormat and its setting as
// compressBits, so a change of quality or bit rate does not find the old encoding.
bool SwfTagCache::SoundEntry::Matches(const CString& hash, int format, uint32_t sampleCount, int maxFormat,
                                      int compressBits) const {
  return m_hash == hash && m_format == format && m_sampleCount == sampleCount && m_maxFormat == maxFormat &&
         m_compressBits == compressBits;
}

// ---------------------------------------------------------------------------
// Sub-caches

void SwfTagCache::SubCache::Add(const EntryPtr& entry) {
  // The new entry takes part in the eviction it causes and can itself be deleted before this
  // returns. Callers that list it afterwards have to allow for that.
  m_size += entry->GetDataLen();
  m_entries.push_back(entry);
  if (m_size > m_limit)
    ShrinkCache();
}

void SwfTagCache::SubCache::SetLimit(uint64_t limit) {
  m_limit = limit;
  if (m_size > m_limit)
    ShrinkCache();
}

void SwfTagCache::SubCache::ShrinkCache() {
  // Shrinks to nine tenths of the limit, so that the next small addition does not cause another
  // sort. A limit of 10485760 bytes shrinks to 9437184.
  const uint64_t target = static_cast<uint64_t>(static_cast<double>(m_limit) * 0.9);
  if (m_size <= target)
    return;
  // Entries leave from the back: invalid ones first, then the least recently used. Times count in
  // whole seconds, and among equals the one already further back goes first.
  std::stable_sort(m_entries.begin(), m_entries.end(), [](const EntryPtr& a, const EntryPtr& b) {
    if (a->IsValid() != b->IsValid())
      return a->IsValid();
    return a->GetLastUsed() > b->GetLastUsed();
  });
  while (m_size > target && !m_entries.empty()) {
    // The copied pointer keeps the entry alive after it leaves the vector, so it can still be
    // emptied and reported to the owner.
    EntryPtr last = m_entries.back();
    m_entries.pop_back();
    m_size -= std::min<uint64_t>(m_size, last->GetDataLen());
    if (!last->IsDeleted()) {
      last->CleanUp();
      last->MarkDeleted();
      m_hasDeletedEntries = true;
      // The look-up lists still hold the entry. The owner notes it for the font lists, and the
      // flag above makes the next sweep remove it.
      if (m_owner)
        m_owner->NoteDeleted(last.get());
    }
  }
  if (m_entries.empty())
    m_size = 0;
}

// ---------------------------------------------------------------------------
// The cache

SwfTagCache::SwfTagCache(const char* cacheDirResourceID) {
  m_diskCache.m_owner = this;
  m_memoryCache.m_owner = this;
  m_diskCache.m_limit = kDefaultDiskLimit;
  m_memoryCache.m_limit = kDefaultMemoryLimit;
  const CString config = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig);
  const CString folder = SketchUtilities::GetConfigurationPath(cacheDirResourceID, false, SketchUtilities::kUserConfig);
  // Only a folder of its own inside the configuration folder is ever
  // deleted: never that folder itself, and never through a link.
  if (!config.IsEmpty() && !folder.IsEmpty() && folder != config && folder.Str().rfind(config.Str(), 0) == 0) {
    std::u16string path = folder.Str();
    // With a trailing slash the path would resolve to the target of a link, and the link test
    // below would miss it.
    while (path.size() > 1 && path.back() == u'/')
      path.pop_back();
    m_cacheDir = Dir(path);
    std::error_code ec;
    const auto status = fs::symlink_status(FsPath(path), ec);
    if (!ec && fs::is_symlink(status)) {
      m_cacheDir = Dir();
    } else {
      try {
        // Files left from an earlier run are deleted: the index lives in memory alone, so nothing
        // could find them again.
        DeleteCacheDir();
        m_cacheDir.Create();
        m_hasCacheDir = true;
      } catch (const revozodod::filesupport::FileError&) {
        // Without a folder, entries below the entry limit can still be cached in memory;
        // NewSpillFile throws for the larger ones.
        m_hasCacheDir = false;
      }
    }
  }
  if (!s_consoleInitialized)
    RegisterConsoleCommands();
}

SwfTagCache::~SwfTagCache() {
  // Entries are emptied first, which closes and deletes their spill files before the folder goes.
  // A caller that still holds an entry then finds it marked deleted.
  ClearCache();
  // An event sound still being collected is in none of the lists, so it has to be released
  // separately.
  m_activeEventSound.reset();
  try {
    // An exception must not leave a destructor, so a folder that cannot be deleted is left behind.
    DeleteCacheDir();
  } catch (...) {
  }
  if (m_isSingleton)
    UnregisterConsoleCommands();
}

void SwfTagCache::DeleteCacheDir() {
  if (m_cacheDir.FullPath().empty())
    return;
  std::error_code ec;
  const auto status = fs::symlink_status(FsPath(m_cacheDir.FullPath()), ec);
  // Checked again before each deletion, as the folder may have been replaced since the constructor
  // looked. Anything but a real directory is left alone.
  if (ec || !fs::exists(status) || !fs::is_directory(status) || fs::is_symlink(status))
    return;
  m_cacheDir.Delete();
}

File SwfTagCache::NewSpillFile() {
  if (!m_hasCacheDir)
    throw revozodod::filesupport::FileError("The publish cache has no folder", m_cacheDir.FullPath());
  // Opened exclusively: an existing file (or link) of that name is never
  // taken over.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // Process id, a counter and the attempt make up the name, such as tag4711_1_0. The counter
    // also goes up when a name is taken, so a retry uses a new one.
    const std::string name =
        "tag" + std::to_string(::getpid()) + "_" + std::to_string(++m_spillCounter) + "_" + std::to_string(attempt);
    const File file(m_cacheDir, revozodod::utility::UTF8to16(name));
    const int fd = ::open(revozodod::utility::UTF16to8(file.FullPath()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                          0600);
    if (fd >= 0) {
      ::close(fd);
      // The empty file stays behind to reserve the name; InitOutStream opens it again by its path.
      return file;
    }
  }
  throw revozodod::filesupport::FileError("Cannot name a spill file", m_cacheDir.FullPath());
}

void SwfTagCache::GetSwfTagCachePreferences(signed char& enabled, int& diskMB, int& memoryMB, int& maxEntryKB) {
  using kestoprocore::KSPreferences;
  enabled = KSPreferences::GetProfileInt(kTagCacheSection, u"Enabled", 1) != 0 ? 1 : 0;
  diskMB = KSPreferences::GetProfileInt(kTagCacheSection, u"DiskSizeLimit", 250);
  memoryMB = KSPreferences::GetProfileInt(kTagCacheSection, u"MemorySizeLimit", 10);
  maxEntryKB = KSPreferences::GetProfileInt(kTagCacheSection, u"MaxMemoryEntryLimit", 10);
}

void SwfTagCache::SetSwfTagCachePreferences(signed char& enabled, int& diskMB, int& memoryMB, int& maxEntryKB) {
  using kestoprocore::KSPreferences;
  // The arguments are references, so the caller gets the corrected values back. An entry limit of
  // 0 is allowed and sends every entry to disk.
  diskMB = std::max(diskMB, 1);
  memoryMB = std::max(memoryMB, 1);
  maxEntryKB = std::max(maxEntryKB, 0);
  enabled = enabled ? 1 : 0;
  KSPreferences::WriteProfileInt(kTagCacheSection, u"Enabled", enabled);
  KSPreferences::WriteProfileInt(kTagCacheSection, u"DiskSizeLimit", diskMB);
  KSPreferences::WriteProfileInt(kTagCacheSection, u"MemorySizeLimit", memoryMB);
  KSPreferences::WriteProfileInt(kTagCacheSection, u"MaxMemoryEntryLimit", maxEntryKB);
  // Marks the choice as made, so that CreateSingleton does not replace it with the stored
  // preference.
  s_initialized = true;
  s_enabled = enabled != 0;
  if (!s_enabled) {
    Terminate();
    return;
  }
  if (!s_singleton) {
    CreateSingleton();
    return;
  }
  // Lower limits evict at once. The new entry size applies to data added from now on; entries
  // already stored stay where they are.
  s_singleton->m_diskCache.SetLimit(SwfTagCacheBytes(diskMB, 20));
  s_singleton->m_memoryCache.SetLimit(SwfTagCacheBytes(memoryMB, 20));
  s_singleton->m_maxMemoryEntrySize = SwfTagCacheBytes(maxEntryKB, 10);
}

void SwfTagCache::CreateSingleton() {
  signed char enabled = 1;
  int diskMB = 250, memoryMB = 10, maxEntryKB = 10;
  GetSwfTagCachePreferences(enabled, diskMB, memoryMB, maxEntryKB);
  // Whether the cache is enabled is taken from the preferences once and kept in s_enabled. The
  // sizes are read afresh for each new cache.
  if (!s_initialized) {
    s_enabled = enabled != 0;
    s_initialized = true;
    if (!s_consoleInitialized)
      RegisterConsoleCommands();
  }
  if (!s_enabled)
    return;
  // The previous cache goes first: the new one empties the same folder
  // (and registers the console commands again).
  s_singleton.reset();
  s_singleton = std::make_unique<SwfTagCache>(kSingletonCacheDirResourceID);
  s_singleton->m_isSingleton = true;
  s_singleton->m_diskCache.SetLimit(SwfTagCacheBytes(std::max(diskMB, 1), 20));
  s_singleton->m_memoryCache.SetLimit(SwfTagCacheBytes(std::max(memoryMB, 1), 20));
  s_singleton->m_maxMemoryEntrySize = SwfTagCacheBytes(maxEntryKB, 10);
}

// While the cache is disabled each call tries again and returns null, so callers must check the
// result. The pointer holds until the cache is terminated or replaced.
SwfTagCache* SwfTagCache::Get() {
  if (!s_singleton)
    CreateSingleton();
  return s_singleton.get();
}

void SwfTagCache::Terminate() {
  s_singleton.reset();
}

// Removes what evictions and clears have marked deleted. It also creates the cache when there is
// none and it is enabled.
void SwfTagCache::IdleSweep() {
  if (!s_singleton)
    CreateSingleton();
  if (s_singleton && s_singleton->NeedsSweep())
    s_singleton->CleanUpDeletedEntries();
}

bool SwfTagCache::NeedsSweep() const {
  return m_fontCacheCleared || m_diskCache.m_hasDeletedEntries || m_memoryCache.m_hasDeletedEntries;
}

void SwfTagCache::Add(const EntryPtr& entry) {
  if (!entry)
    return;
  (entry->CachedToFile() ? m_diskCache : m_memoryCache).Add(entry);
}

void SwfTagCache::Discard(const EntryPtr& entry) {
  if (!entry || entry->IsDeleted())
    return;
  // Empties the entry at once but leaves it in the lists, where its deleted mark keeps it from
  // being found again.
  entry->CleanUp();
  entry->MarkDeleted();
  NoteDeleted(entry.get());
  // Set for sounds as well: this flag makes the next sweep take deleted entries out of the
  // sub-caches and subtract their bytes.
  m_fontCacheCleared = true;
}

void SwfTagCache::ClearCache() {
  for (SubCache* sub : {&m_diskCache, &m_memoryCache}) {
    for (const EntryPtr& e : sub->m_entries) {
      // The same entry is usually in a sub-cache and in a look-up list; the test keeps it from
      // being emptied twice.
      if (!e->IsDeleted()) {
        e->CleanUp();
        e->MarkDeleted();
      }
    }
    sub->m_entries.clear();
    sub->m_size = 0;
    sub->m_hasDeletedEntries = false;
  }
  ClearFontCache();
  ClearSoundCache();
  // ClearFontCache has just set this, but the sub-caches are already empty and there is nothing
  // left to sweep.
  m_fontCacheCleared = false;
}

void SwfTagCache::ClearFontCache() {
  for (FontList* list : {&m_fontCache23, &m_fontCache4}) {
    for (const EntryPtr& e : list->Entries()) {
      if (!e->IsDeleted()) {
        e->CleanUp();
        e->MarkDeleted();
      }
    }
    list->Clear();
  }
  // The sub-caches still hold the deleted entries and count their bytes until
  // CleanUpDeletedEntries sees this flag.
  m_fontCacheCleared = true;
}

void SwfTagCache::ClearSoundCache() {
  for (auto& [hash, list] : m_soundCache) {
    for (const EntryPtr& e : list) {
      if (!e->IsDeleted()) {
        e->CleanUp();
        e->MarkDeleted();
      }
    }
  }
  m_soundCache.clear();
}

void SwfTagCache::CleanUpDeletedEntries() {
  auto deleted = [](const EntryPtr& e) { return e->IsDeleted(); };
  // The two halves mirror each other. Evicted entries have already left their sub-cache and must
  // leave the look-up lists; entries cleared or discarded through the lists must leave the
  // sub-caches, with their bytes taken off the size.
  if (m_diskCache.m_hasDeletedEntries || m_memoryCache.m_hasDeletedEntries) {
    m_fontCache23.RemoveDeleted();
    m_fontCache4.RemoveDeleted();
    for (auto it = m_soundCache.begin(); it != m_soundCache.end();) {
      it->second.remove_if(deleted);
      it = it->second.empty() ? m_soundCache.erase(it) : std::next(it);
    }
    m_diskCache.m_hasDeletedEntries = false;
    m_memoryCache.m_hasDeletedEntries = false;
  }
  if (m_fontCacheCleared) {
    for (SubCache* sub : {&m_memoryCache, &m_diskCache}) {
      auto& entries = sub->m_entries;
      for (const EntryPtr& e : entries)
        if (e->IsDeleted())
          sub->m_size -= std::min<uint64_t>(sub->m_size, e->GetDataLen());
      entries.erase(std::remove_if(entries.begin(), entries.end(), deleted), entries.end());
    }
    m_fontCacheCleared = false;
  }
}

// ---------------------------------------------------------------------------
// The font lists

size_t SwfTagCache::FontKeyHash::operator()(const FontKey& key) const {
  size_t h = 0;
  // Every field of the key goes into the hash. Signed counts pass through 32-bit unsigned values
  // first, so that a negative one is not widened with its sign.
  for (const uint64_t v : {uint64_t(uint32_t(key.numGlyphs)), uint64_t(key.size), uint64_t(key.flags),
                           uint64_t(key.fontKey), uint64_t(uint32_t(key.glyphMapCount)), key.pairCount})
    h = (h ^ std::hash<uint64_t>()(v)) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
  return h;
}

void SwfTagCache::FontList::PushBack(const EntryPtr& entry, FontKey key, std::u16string glyphsHash) {
  const SwfTagCacheEntry* raw = entry.get();
  // An entry already listed is ignored, since a second slot could not be told from the first.
  if (m_slots.count(raw))
    return;
  m_entries.push_back(entry);
  // Numbers grow with each addition, so they give the order in which Find and Scan prefer entries.
  const uint64_t seq = m_nextSeq++;
  m_buckets[key][glyphsHash].push_back(raw);
  // The slot keeps its own copy of the key, because CleanUp may drop an entry's pairs and a key
  // built later would lead Erase to the wrong bucket. It also keeps a position in m_entries, which
  // must stay valid while other entries come and go.
  m_slots.emplace(raw, Slot{std::prev(m_entries.end()), seq, key, std::move(glyphsHash)});
  // Adding may have evicted the entry at once.
  if (entry->IsDeleted())
    m_deleted.emplace(seq, raw);
}

// Takes the entry out of all the indexes before the list itself. The indexes hold raw pointers,
// and erasing from m_entries may release the last owner.
SwfTagCache::FontList::Iterator SwfTagCache::FontList::Erase(Iterator it) {
  const auto slot = m_slots.find(it->get());
  if (slot != m_slots.end()) {
    const auto bucket = m_buckets.find(slot->second.key);
    if (bucket != m_buckets.end()) {
      const auto same = bucket->second.find(slot->second.glyphsHash);
      if (same != bucket->second.end()) {
        auto& v = same->second;
        v.erase(std::find(v.begin(), v.end(), it->get()));
        if (v.empty())
          bucket->second.erase(same);
      }
      if (bucket->second.empty())
        m_buckets.erase(bucket);
    }
    m_deleted.erase(slot->second.seq);
    m_slots.erase(slot);
  }
  return m_entries.erase(it);
}

void SwfTagCache::FontList::Clear() {
  m_entries.clear();
  m_slots.clear();
  m_buckets.clear();
  m_deleted.clear();
}

void SwfTagCache::FontList::NoteDeleted(const SwfTagCacheEntry* entry) {
  const auto slot = m_slots.find(entry);
  // An entry evicted while it is being added is not listed yet and is passed over here; PushBack
  // then notes it.
  if (slot != m_slots.end())
    m_deleted.emplace(slot->second.seq, entry);
}

// Erase also takes the entry out of m_deleted, which is what moves this loop forward. Entries
// marked deleted but added after the given number are kept for later.
void SwfTagCache::FontList::DropDeletedBefore(uint64_t seq) {
  while (!m_deleted.empty() && m_deleted.begin()->first < seq)
    Erase(m_slots.at(m_deleted.begin()->second).pos);
}

template <typename GlyphsHash, typename Matches>
SwfTagCache::EntryPtr SwfTagCache::FontList::Find(const FontKey& key, GlyphsHash&& glyphsHash, Matches&& matches) {
  EntryPtr found;
  uint64_t foundSeq = std::numeric_limits<uint64_t>::max();
  const auto bucket = m_buckets.find(key);
  // The digest is computed just when a bucket exists and the glyph map is not empty, so a plain
  // miss costs no hashing. Without a bucket the iterator has no value, and the condition below
  // tests the bucket first for that reason.
  const auto same = bucket == m_buckets.end() ? Bucket::iterator()
                                              : bucket->second.find(key.glyphMapCount != 0 ? glyphsHash() : u"");
  if (bucket != m_buckets.end() && same != bucket->second.end()) {
    for (const SwfTagCacheEntry* raw : same->second) {
      const Slot& slot = m_slots.at(raw);
      if (!raw->IsValid()) {
        m_deleted.emplace(slot.seq, raw);
        continue;
      }
      // The key covers only part of what must agree; style attributes and the pairs themselves are
      // compared here. Entries stand in order of addition, so the oldest match wins.
      if (matches(*raw)) {
        found = *slot.pos;
        foundSeq = slot.seq;
        break;
      }
    }
  }
  // Drops the deleted entries older than the match, or all of them when there is none, just as
  // Scan would on its way down the list.
  DropDeletedBefore(foundSeq);
  return found;
}

template <typename Matches>
SwfTagCache::EntryPtr SwfTagCache::FontList::Scan(Matches&& matches) {
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (!(*it)->IsValid()) {
      it = Erase(it);
      continue;
    }
    if (matches(**it))
      return *it;
    ++it;
  }
  return nullptr;
}

void SwfTagCache::FontList::RemoveDeleted() {
  for (auto it = m_entries.begin(); it != m_entries.end();)
    it = (*it)->IsDeleted() ? Erase(it) : std::next(it);
}

void SwfTagCache::NoteDeleted(const SwfTagCacheEntry* entry) {
  if (!entry)
    return;
  // Sound entries need no note: FindEventSound removes invalid ones as it meets them.
  if (entry->GetType() == SwfTagCacheEntry::kTypeFontDF2_3)
    m_fontCache23.NoteDeleted(entry);
  else if (entry->GetType() == SwfTagCacheEntry::kTypeFontDF4)
    m_fontCache4.NoteDeleted(entry);
}

namespace {

// Must fill the key exactly as QueryFontKey does, or entries would be filed where no search looks.
// DF2_3 entries leave pairCount at its default, DF4 entries leave size.
SwfTagCache::FontKey EntryFontKey(const SwfTagCache::FontEntry& e) {
  SwfTagCache::FontKey key;
  key.numGlyphs = e.m_numGlyphs;
  key.flags = e.m_fontFlags;
  key.fontKey = static_cast<uint32_t>(e.m_fontKey);
  key.glyphMapCount = e.m_glyphMapCount;
  if (e.GetType() == SwfTagCache::SwfTagCacheEntry::kTypeFontDF2_3) {
    const auto& df23 = static_cast<const SwfTagCache::FontEntryDF2_3&>(e);
    key.size = df23.m_textStyle.size;
    key.fontKey = df23.m_textStyle.fontKey;
  } else {
    const auto& df4 = static_cast<const SwfTagCache::FontEntryDF4&>(e);
    key.pairCount = df4.m_glyphPairs ? df4.m_glyphPairs->size() : 0;
  }
  return key;
}

// The key of the entries a font can match; none when it has no glyph map.
std::optional<SwfTagCache::FontKey> QueryFontKey(const MFont& font, uint16_t flags, bool defineFont4) {
  if (!font.m_glyphMap)
    return std::nullopt;
  SwfTagCache::FontKey key;
  key.numGlyphs = static_cast<int32_t>(font.m_codes.size());
  key.flags = flags;
  key.fontKey = font.m_style.fontKey;
  key.glyphMapCount = static_cast<int32_t>(font.m_glyphMap->Count());
  if (defineFont4)
    key.pairCount = font.m_pairs.size();
  else
    key.size = font.m_style.size;
  return key;
}

// A font without a glyph map matches nothing: the look-up still drops
// every deleted entry, as a walk down the whole list would.
template <typename Matches>
SwfTagCache::EntryPtr FindIndexed(SwfTagCache::FontList& list, const std::optional<SwfTagCache::FontKey>& key,
                                  GlyphsHashOnce& fontHash, Matches& matches) {
  auto hash = [&fontHash]() { return fontHash.Get().Str(); };
  if (key)
    return list.Find(*key, hash, matches);
  return list.Find(SwfTagCache::FontKey{}, hash, [](const SwfTagCache::SwfTagCacheEntry&) { return false; });
}

}  // namespace

// ---------------------------------------------------------------------------
// Fonts

SwfTagCache::EntryPtr SwfTagCache::FindFontEntryForMFont(MFont* font, unsigned short flags, bool defineFont4) {
  if (!font)
    return nullptr;
  return defineFont4 ? FindFontEntryDF4(font, flags, false) : FindFontEntryDF2_3(font, flags, false);
}

// Gives the same answer as FindFontEntryForMFont by walking the list from its start, without the
// index, so its cost grows with the number of entries.
SwfTagCache::EntryPtr SwfTagCache::FindFontEntryForMFontByScan(MFont* font, unsigned short flags, bool defineFont4) {
  if (!font)
    return nullptr;
  return defineFont4 ? FindFontEntryDF4(font, flags, true) : FindFontEntryDF2_3(font, flags, true);
}

SwfTagCache::EntryPtr SwfTagCache::FindFontEntryDF2_3(MFont* font, unsigned short flags, bool scan) {
  const uint16_t key = static_cast<uint16_t>(flags & 0xFFF7);
  // The chain font counts just for a font that has codes.
  const uint32_t mask = FontCompareMask(font->m_style, !font->m_codes.empty());
  GlyphsHashOnce fontHash(*font);
  auto matches = [&](const SwfTagCacheEntry& entry) {
    const auto& e = static_cast<const FontEntryDF2_3&>(entry);
    return e.m_numGlyphs == static_cast<int32_t>(font->m_codes.size()) && e.m_textStyle.size == font->m_style.size &&
           e.m_fontFlags == key && (font->m_style.Compare(&e.m_textStyle) & mask) == mask &&
           GlyphMapMatches(*font, e.m_glyphMapCount, e.m_glyphsHash, fontHash);
  };
  if (scan)
    return m_fontCache23.Scan(matches);
  return FindIndexed(m_fontCache23, QueryFontKey(*font, key, false), fontHash, matches);
}

SwfTagCache::EntryPtr SwfTagCache::FindFontEntryDF4(MFont* font, unsigned short flags, bool scan) {
  GlyphsHashOnce fontHash(*font);
  auto matches = [&](const SwfTagCacheEntry& entry) {
    const auto& e = static_cast<const FontEntryDF4&>(entry);
    // The pairs agree when both sides have none, or when the counts are equal and each pair of the
    // font is in the entry. Pairs {1, 2} against {1, 3} have equal counts, but 2 is missing, so
    // they do not match.
    bool pairsMatch = font->m_pairs.empty() ? !e.m_glyphPairs : e.m_glyphPairs && e.m_glyphPairs->size() == font->m_pairs.size();
    if (pairsMatch && !font->m_pairs.empty())
      for (const auto& [pair, used] : font->m_pairs)
        pairsMatch = pairsMatch && e.m_glyphPairs->count(pair) != 0;
    return e.m_numGlyphs == static_cast<int32_t>(font->m_codes.size()) &&
           e.m_fontKey == static_cast<int32_t>(font->m_style.fontKey) && e.m_fontFlags == flags && pairsMatch &&
           GlyphMapMatches(*font, e.m_glyphMapCount, e.m_glyphsHash, fontHash);
  };
  if (scan)
    return m_fontCache4.Scan(matches);
  return FindIndexed(m_fontCache4, QueryFontKey(*font, flags, true), fontHash, matches);
}

void SwfTagCache::AddFontEntryForMFont(MFont* font, unsigned short flags, bool defineFont4,
                                       const unsigned char* data, unsigned int length,
                                       const FontEntry::TagIdPos& pos) {
  if (!font || !data || length == 0)
    return;
  EntryPtr entry;
  if (defineFont4)
    entry = std::make_shared<FontEntryDF4>(*font, flags, pos);
  else
    entry = std::make_shared<FontEntryDF2_3>(*font, flags, pos);
  // The whole tag comes as one final chunk. With a limit of 10240, a font of 3000 bytes gets a
  // buffer of that size and one of 20000 goes to a spill file. An error in spilling leaves as an
  // exception before anything is listed.
  entry->AddData(this, data, length, true);
  if (!entry->IsComplete())
    return;
  // Counting comes before listing, and it may evict the entry straight away; PushBack looks at the
  // deleted mark for that case.
  Add(entry);
  const auto& added = static_cast<const FontEntry&>(*entry);
  (defineFont4 ? m_fontCache4 : m_fontCache23)
      .PushBack(entry, EntryFontKey(added), added.m_glyphMapCount != 0 ? added.m_glyphsHash.Str() : std::u16string());
}

MFont* SwfTagCache::FindMFont(CTextStyle* style, int size, bool ignoreChainFont, bool defineFont4, MFont* list) {
  if (!style)
    return nullptr;
  // The two bitmap bits are taken out here and decided anew for each font in the list, since
  // aliased text on either side makes the bitmap size count. Character position counts just when
  // the style searched for is aliased.
  const uint32_t base = FontCompareMask(*style, !ignoreChainFont) &
                        ~(CTextStyle::kCharacterPosition | CTextStyle::kBitmapSize);
  for (MFont* f = list; f; f = f->m_next) {
    if (f->m_style.size != size || f->m_isDefineFont4 != defineFont4)
      continue;
    uint32_t mask = base;
    if (style->aliasText)
      mask |= CTextStyle::kCharacterPosition | CTextStyle::kBitmapSize;
    if (f->m_style.aliasText)
      mask |= CTextStyle::kBitmapSize;
    if ((f->m_style.Compare(style) & mask) == mask)
      return f;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Event sounds

CString SwfTagCache::SoundHash(const CAuthorSound* sound) {
  // A sound without data has an empty hash, and FinishEventSound does not store entries with one.
  // The hash covers the stored bytes alone, so format and count are compared separately.
  if (!sound || !sound->Data() || sound->SizeBytes() == 0)
    return {};
  return SketchUtilities::MD5HashData(sound->Data(), static_cast<unsigned long>(sound->SizeBytes()));
}

SwfTagCache::EntryPtr SwfTagCache::FindEventSound(const CAuthorSound* sound, int format, unsigned int sampleCount,
                                                  int maxFormat, int compressBits) {
  const CString hash = SoundHash(sound);
  auto found = m_soundCache.find(hash.Str());
  if (found == m_soundCache.end())
    return nullptr;
  auto& list = found->second;
  for (auto it = list.begin(); it != list.end();) {
    // Evicted and discarded entries are removed as the search meets them. If that empties the
    // list, its key goes too.
    if (!(*it)->IsValid()) {
      it = list.erase(it);
      continue;
    }
    if (static_cast<const SoundEntry*>(it->get())->Matches(hash, format, sampleCount, maxFormat, compressBits))
      return *it;
    ++it;
  }
  if (list.empty())
    m_soundCache.erase(found);
  return nullptr;
}

const CString& SwfTagCache::StartEventSound(const CAuthorSound* sound, int format, unsigned int sampleCount,
                                            int maxFormat, int compressBits) {
  // An entry still being collected is replaced and its storage freed. The new one is in no list
  // until FinishEventSound, so a half-made sound cannot be found. The returned reference points
  // into it and ends with it.
  m_activeEventSound = std::make_shared<SoundEntry>(SoundHash(sound), format, sampleCount, maxFormat, compressBits);
  return m_activeEventSound->m_hash;
}

void SwfTagCache::AddDataToEventSound(const CString& hash, int format, unsigned int sampleCount, int maxFormat,
                                      int compressBits, const unsigned char* data, unsigned int length) {
  // The key must be the one given to StartEventSound; data for any other sound is ignored.
  if (!m_activeEventSound || !m_activeEventSound->Matches(hash, format, sampleCount, maxFormat, compressBits))
    return;
  m_activeEventSound->AddData(this, data, length, false);
}

void SwfTagCache::FinishEventSound(const CString& hash, int format, unsigned int sampleCount, int maxFormat,
                                   int compressBits) {
  if (!m_activeEventSound || !m_activeEventSound->Matches(hash, format, sampleCount, maxFormat, compressBits))
    return;
  // Taken out of the member first, so that a return or an exception from here on leaves no active
  // sound, and the local pointer frees an entry that is not kept.
  std::shared_ptr<SoundEntry> entry = std::move(m_activeEventSound);
  m_activeEventSound.reset();
  if (entry->IsDeleted() || entry->GetDataLen() == 0 || entry->m_hash.IsEmpty())
    return;
  // The entry must be complete before Add counts it, because eviction treats unfinished entries as
  // invalid and removes them first.
  entry->Finish();
  Add(entry);
  // Add may already have evicted the entry; it is listed all the same, and the next search for
  // this hash drops it.
  m_soundCache[entry->m_hash.Str()].push_back(entry);
}

void SwfTagCache::CancelEventSound(const CString& hash, int format, unsigned int sampleCount, int maxFormat,
                                   int compressBits) {
  if (!m_activeEventSound || !m_activeEventSound->Matches(hash, format, sampleCount, maxFormat, compressBits))
    return;
  // Releasing the last pointer frees the collected bytes and deletes a spill file.
  if (!m_activeEventSound->IsComplete())
    m_activeEventSound.reset();
}
