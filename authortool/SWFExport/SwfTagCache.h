// The publish cache: encoded font tags (DefineFont2/3 with their alignment
// zones and name, or DefineFont4) and MP3 event-sound data kept across the
// publishes of one run. Small entries stay in memory; large ones go to spill
// files in a private folder of the user configuration ("SwfTagCache"), which
// is emptied when the cache is made and deleted when it goes. Both groups
// are bounded and evicted least recently used first, down to 90 % of their
// limit. Main thread only.
//
// Replaying a font entry patches the character id at the recorded offsets.
// An entry whose spill file has gone or lost bytes is not replayed: the
// replay answers false with nothing written, and the caller encodes
// instead. A spill file is read back block by block, never whole.
#pragma once

#include <cstdint>
#include <ctime>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "SoundCompressors/SoundCompressors.h"
#include "ObjectStore/TextStyle.h"
#include "mivrel/String.h"
#include "revozodod/FileSupport.h"

class CAuthorSound;
class MFont;
class Recorder;

class SwfTagCache : public EventSoundCache {
 public:
  class SwfTagCacheEntry {
   public:
    enum Type : int32_t { kTypeFontDF2_3 = 0, kTypeFontDF4 = 1, kTypeEventSound = 2 };
    enum : uint32_t { kStateComplete = 1, kStateDeleted = 2 };

    explicit SwfTagCacheEntry(Type type);
    virtual ~SwfTagCacheEntry();
    SwfTagCacheEntry(const SwfTagCacheEntry&) = delete;
    SwfTagCacheEntry& operator=(const SwfTagCacheEntry&) = delete;

    // Frees the stream, the memory data and the spill file.
    virtual void CleanUp();
    // Writes the id into the part [blockOffset, blockOffset + blockLength)
    // of the data held in `block`; the base patches nothing.
    virtual void UpdateTagIds(unsigned char* block, unsigned short id, unsigned int blockOffset,
                              unsigned int blockLength);

    // Appends a chunk: in memory while the total stays below the cache's
    // entry limit, else in a spill file (the buffered bytes move there).
    void AddData(SwfTagCache* cache, const unsigned char* data, unsigned int length, bool final);
    void InitOutStream(SwfTagCache* cache);
    // Closes the stream and trims an oversized buffer; the entry is complete.
    void Finish();
    // True when the data can be read back whole: it is in memory, or its
    // spill file is there with all of it.
    bool CanReplay() const;
    // Appends the data to the recorder, patching font ids to `id`, a spill
    // file in blocks of the cache's entry limit (at least kMinReplayBlock);
    // false, with nothing of it left in the recorder, when the data cannot
    // be read back.
    bool WriteTagDataToRecorder(Recorder* recorder, SwfTagCache* cache, unsigned short id);

    Type GetType() const { return m_type; }
    uint32_t GetDataLen() const { return m_dataLen; }
    uint32_t GetTagDataSize() const { return m_tagDataSize; }
    bool CachedToFile() const { return m_file.has_value(); }
    const revozodod::filesupport::File* GetFile() const { return m_file ? &*m_file : nullptr; }
    bool IsComplete() const { return m_state & kStateComplete; }
    bool IsDeleted() const { return m_state & kStateDeleted; }
    bool IsValid() const { return m_state == kStateComplete; }
    void MarkDeleted() { m_state |= kStateDeleted; }
    std::time_t GetLastUsed() const { return m_lastUsed; }
    void SetLastUsed(std::time_t t) { m_lastUsed = t; }

   protected:
    Type m_type;
    std::unique_ptr<std::ofstream> m_outStream;
    uint32_t m_dataLen = 0;
    uint32_t m_tagDataSize = 0;
    std::time_t m_lastUsed = 0;
    std::unique_ptr<unsigned char[]> m_tagData;
    std::optional<revozodod::filesupport::File> m_file;
    uint32_t m_state = 0;
  };
  using EntryPtr = std::shared_ptr<SwfTagCacheEntry>;

  class FontEntry : public SwfTagCacheEntry {
   public:
    struct TagIdPos {
      int32_t fontTagPos = -1;
      int32_t alignZonesPos = -1;
      int32_t fontNamePos = -1;
    };
    FontEntry(Type type, const MFont& font, unsigned short flags, const TagIdPos& pos);
    void UpdateTagIds(unsigned char* block, unsigned short id, unsigned int blockOffset,
                      unsigned int blockLength) override;

    TagIdPos m_tagIdPos;
    int32_t m_fontKey = 0;
    int32_t m_numGlyphs = 0;
    uint16_t m_fontFlags = 0;
    CString m_glyphsHash;
    int32_t m_glyphMapCount = 0;
  };

  class FontEntryDF2_3 : public FontEntry {
   public:
    FontEntryDF2_3(const MFont& font, unsigned short flags, const TagIdPos& pos);
    CTextStyle m_textStyle;
  };

  class FontEntryDF4 : public FontEntry {
   public:
    FontEntryDF4(const MFont& font, unsigned short flags, const TagIdPos& pos);
    void CleanUp() override;
    std::unique_ptr<std::set<uint32_t>> m_glyphPairs;
  };

  class SoundEntry : public SwfTagCacheEntry {
   public:
    SoundEntry(const CString& hash, int format, uint32_t sampleCount, int maxFormat, int compressBits);
    bool Matches(const CString& hash, int format, uint32_t sampleCount, int maxFormat, int compressBits) const;

    uint32_t m_sampleCount = 0;
    int32_t m_format = 0;
    int32_t m_maxFormat = 0;
    int32_t m_compressBits = 0;
    CString m_hash;
  };

  class SubCache {
   public:
    void Add(const EntryPtr& entry);
    // Evicts, least recently used first, down to 90 % of the limit.
    void ShrinkCache();
    void SetLimit(uint64_t limit);
    uint64_t GetLimit() const { return m_limit; }
    uint64_t GetSize() const { return m_size; }
    bool HasDeletedEntries() const { return m_hasDeletedEntries; }
    const std::vector<EntryPtr>& Entries() const { return m_entries; }

   private:
    friend class SwfTagCache;
    // Told of every entry an eviction deletes.
    SwfTagCache* m_owner = nullptr;
    std::vector<EntryPtr> m_entries;
    uint64_t m_limit = 0;
    uint64_t m_size = 0;
    bool m_hasDeletedEntries = false;
  };

  // What a font look-up compares for equality (the digest of the glyph set
  // aside, see FontList): an entry can match a font only when their keys
  // are equal.
  struct FontKey {
    int32_t numGlyphs = 0;
    uint16_t size = 0;  // DefineFont2/3 only
    uint16_t flags = 0;
    uint32_t fontKey = 0;
    int32_t glyphMapCount = 0;
    uint64_t pairCount = 0;  // DefineFont4 only
    bool operator==(const FontKey&) const = default;
  };
  struct FontKeyHash {
    size_t operator()(const FontKey& key) const;
  };

  // One of the two font lists, in the order entries were added, with an
  // index by FontKey and then by the digest of the glyph set (empty for
  // none), and the deleted entries still listed (by position). The digest
  // of the font looked up is asked for only when the key is there.
  // A look-up drops the deleted entries listed before the one it returns
  // (all of them when it finds none), as a walk down the list would.
  class FontList {
   public:
    using Iterator = std::list<EntryPtr>::iterator;
    const std::list<EntryPtr>& Entries() const { return m_entries; }
    void PushBack(const EntryPtr& entry, FontKey key, std::u16string glyphsHash);
    Iterator Erase(Iterator it);
    void Clear();
    void NoteDeleted(const SwfTagCacheEntry* entry);
    // The first valid entry with this key and the digest `glyphsHash()`
    // that `matches` accepts.
    template <typename GlyphsHash, typename Matches>
    EntryPtr Find(const FontKey& key, GlyphsHash&& glyphsHash, Matches&& matches);
    // The walk down the whole list (the reference for Find).
    template <typename Matches>
    EntryPtr Scan(Matches&& matches);
    // Drops every deleted entry.
    void RemoveDeleted();

   private:
    struct Slot {
      Iterator pos;
      uint64_t seq = 0;
      FontKey key;
      std::u16string glyphsHash;
    };
    void DropDeletedBefore(uint64_t seq);
    std::list<EntryPtr> m_entries;
    std::unordered_map<const SwfTagCacheEntry*, Slot> m_slots;
    using Bucket = std::unordered_map<std::u16string, std::vector<const SwfTagCacheEntry*>>;
    std::unordered_map<FontKey, Bucket, FontKeyHash> m_buckets;
    std::map<uint64_t, const SwfTagCacheEntry*> m_deleted;
    uint64_t m_nextSeq = 0;
  };

  static constexpr const char* kSingletonCacheDirResourceID = "$$$/private/SwfTagCache/DirectoryName=SwfTagCache";
  static constexpr uint64_t kDefaultDiskLimit = 0xFA00000;
  static constexpr uint64_t kDefaultMemoryLimit = 0xA00000;
  static constexpr uint32_t kDefaultMaxMemoryEntrySize = 10240;
  // Spill files are read back in blocks of the entry limit, or of this size
  // when that limit is 0.
  static constexpr uint32_t kMinReplayBlock = 4096;

  // The cache folder is the user configuration folder joined with the
  // localised name of the key. A name that does not give a folder of its
  // own inside it (empty, or a link) is refused: the cache then keeps every
  // entry in memory and deletes nothing.
  explicit SwfTagCache(const char* cacheDirResourceID);
  ~SwfTagCache();
  SwfTagCache(const SwfTagCache&) = delete;
  SwfTagCache& operator=(const SwfTagCache&) = delete;

  // The process's cache: made on first use while caching is enabled.
  static SwfTagCache* Get();
  static SwfTagCache* Peek() { return s_singleton.get(); }
  static void CreateSingleton();
  static void Terminate();
  // At process exit: destroys the cache without touching the console.
  static void DestroyAtExit();
  static bool ConsoleCommandsRegistered() { return s_consoleInitialized; }
  // Section "PublishCache": "Enabled", "DiskSizeLimit" (MB),
  // "MemorySizeLimit" (MB), "MaxMemoryEntryLimit" (KB).
  static void GetSwfTagCachePreferences(signed char& enabled, int& diskMB, int& memoryMB, int& maxEntryKB);
  static void SetSwfTagCachePreferences(signed char& enabled, int& diskMB, int& memoryMB, int& maxEntryKB);
  // Runs the sweep when something waits for it (the shell's idle pass).
  static void IdleSweep();

  void ClearCache();
  void ClearFontCache();
  void ClearSoundCache();
  void CleanUpDeletedEntries();
  bool NeedsSweep() const;

  EntryPtr FindFontEntryForMFont(MFont* font, unsigned short flags, bool defineFont4);
  // The same look-up walking the whole list (the reference for the index).
  EntryPtr FindFontEntryForMFontByScan(MFont* font, unsigned short flags, bool defineFont4);
  void AddFontEntryForMFont(MFont* font, unsigned short flags, bool defineFont4, const unsigned char* data,
                            unsigned int length, const FontEntry::TagIdPos& pos);
  // The first font of the list that the style maps to (see the mask of
  // CTextStyle::Compare in the .cpp).
  static MFont* FindMFont(CTextStyle* style, int size, bool ignoreChainFont, bool defineFont4, MFont* list);

  // The digest of a sound's samples; empty when it has none.
  static CString SoundHash(const CAuthorSound* sound);
  EntryPtr FindEventSound(const CAuthorSound* sound, int format, unsigned int sampleCount, int maxFormat,
                          int compressBits);
  const CString& StartEventSound(const CAuthorSound* sound, int format, unsigned int sampleCount, int maxFormat,
                                 int compressBits) override;
  void AddDataToEventSound(const CString& hash, int format, unsigned int sampleCount, int maxFormat,
                           int compressBits, const unsigned char* data, unsigned int length) override;
  void FinishEventSound(const CString& hash, int format, unsigned int sampleCount, int maxFormat,
                        int compressBits) override;
  void CancelEventSound(const CString& hash, int format, unsigned int sampleCount, int maxFormat,
                        int compressBits) override;

  // Drops an entry that could not be replayed: its storage is freed now,
  // the lists lose it at the next look-up and sweep.
  void Discard(const EntryPtr& entry);
  // Files a complete entry into its sub-cache.
  void Add(const EntryPtr& entry);

  SubCache& GetDiskCache() { return m_diskCache; }
  SubCache& GetMemoryCache() { return m_memoryCache; }
  const revozodod::filesupport::Dir& GetCacheDir() const { return m_cacheDir; }
  bool HasCacheDir() const { return m_hasCacheDir; }
  uint32_t GetMaxMemoryEntrySize() const { return m_maxMemoryEntrySize; }
  void SetMaxMemoryEntrySize(uint32_t size) { m_maxMemoryEntrySize = size; }
  const std::list<EntryPtr>& FontCache23() const { return m_fontCache23.Entries(); }
  const std::list<EntryPtr>& FontCache4() const { return m_fontCache4.Entries(); }
  const std::map<std::u16string, std::list<EntryPtr>>& SoundCache() const { return m_soundCache; }
  bool FontCacheCleared() const { return m_fontCacheCleared; }
  // The event sound being built (between Start and Finish or Cancel).
  const std::shared_ptr<SoundEntry>& GetActiveEventSound() const { return m_activeEventSound; }
  // Lets the next sweep take deleted entries out of the two sub-caches.
  void MarkForSweep() { m_fontCacheCleared = true; }

  // A new empty spill file in the cache folder.
  revozodod::filesupport::File NewSpillFile();

 private:
  static void RegisterConsoleCommands();
  static void UnregisterConsoleCommands();
  EntryPtr FindFontEntryDF2_3(MFont* font, unsigned short flags, bool scan);
  EntryPtr FindFontEntryDF4(MFont* font, unsigned short flags, bool scan);
  // An entry deleted by eviction or discarding.
  void NoteDeleted(const SwfTagCacheEntry* entry);
  void DeleteCacheDir();

  SubCache m_diskCache;
  SubCache m_memoryCache;
  uint32_t m_maxMemoryEntrySize = kDefaultMaxMemoryEntrySize;
  revozodod::filesupport::Dir m_cacheDir;
  bool m_hasCacheDir = false;
  bool m_isSingleton = false;
  bool m_fontCacheCleared = false;
  FontList m_fontCache23;
  FontList m_fontCache4;
  std::map<std::u16string, std::list<EntryPtr>> m_soundCache;
  std::shared_ptr<SoundEntry> m_activeEventSound;
  uint32_t m_spillCounter = 0;

  static std::unique_ptr<SwfTagCache> s_singleton;
  static bool s_initialized;
  static bool s_enabled;
  static bool s_consoleInitialized;
};

// The byte counts of the preference values: MB (shift 20) or KB (shift 10)
// in 64 bits, at most 0xFFFFFFFF.
uint32_t SwfTagCacheBytes(int value, int shift);
