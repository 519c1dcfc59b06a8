// The developer console commands of the publish cache: list and empty the
// font and the sound entries.

#include <ctime>

#include "FontManagement/FontManagerBase.h"
#include "SWFExport/SwfTagCache.h"
#include "revozodod/Console.h"

namespace {

using revozodod::UTF16OutputStream;
using revozodod::UTF16String;
using revozodod::console::Command;

// Reaches the cache as every caller does; writes the disabled message when
// caching is off.
SwfTagCache* ConsoleCache(const UTF16String& name, UTF16OutputStream& out) {
  // The commands call this first and return on null, so the message is the whole of their output
  // while caching is off.
  SwfTagCache* cache = SwfTagCache::Get();
  if (!cache)
    out << u"Swf tag caching disabled, cannot run " << name << u"\n";
  return cache;
}

// Ends the table row. asctime_r finishes its text with a newline of its own, so only the fallback,
// which prints the raw number of seconds, adds one.
void WriteLastUsed(UTF16OutputStream& out, std::time_t when) {
  std::tm local{};
  // asctime_r writes into the caller's buffer without knowing its size, and its usual text takes
  // 26 characters with the terminator.
  char text[64];
  if (localtime_r(&when, &local) && asctime_r(&local, text))
    out << text;
  else
    out << static_cast<long long>(when) << u"\n";
}

// The tab is written with or without a file, so the time column keeps its place.
void WriteFileColumn(UTF16OutputStream& out, const SwfTagCache::SwfTagCacheEntry& e) {
  if (const auto* file = e.GetFile())
    out << file->GetTitle();
  else
    out << u"no file";
  out << u"\t";
}

// Walks the DF2/DF3 list and then the DF4 list, numbering the printed rows straight through both.
class ConsoleFontCacheList : public Command {
 public:
  using Command::Command;
  static const UTF16String kName, kDescription;
  void Execute(const UTF16String&, UTF16OutputStream& out) override {
    SwfTagCache* cache = ConsoleCache(kName, out);
    if (!cache)
      return;
    out << u"Font cache contents:\n";
    // This exit covers lists that hold nothing at all. Lists holding only deleted entries get past
    // it, print the column heads and end in the row test after the loops.
    if (cache->FontCache23().empty() && cache->FontCache4().empty()) {
      out << u"empty\n";
      return;
    }
    out << u"index\ttag type\tfont name\tbold/italic\tnum glyphs\tbyte size\tfile name\tlast accessed time\n";
    int row = 0;
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::PeekInstance();
    for (const auto* list : {&cache->FontCache23(), &cache->FontCache4()}) {
      for (const SwfTagCache::EntryPtr& e : *list) {
        // Deleted entries can still sit in the lists. They are skipped before the row number is
        // raised, so the printed index has no gaps.
        if (e->IsDeleted())
          continue;
        out << ++row << u"\t";
        uint32_t key = 0;
        bool bold = false, italic = false;
        int glyphs = 0;
        // The type test has to come before the static_cast, which does no check of its own at run
        // time.
        if (e->GetType() == SwfTagCache::SwfTagCacheEntry::kTypeFontDF2_3) {
          const auto& f = static_cast<const SwfTagCache::FontEntryDF2_3&>(*e);
          // DF2 and DF3 fonts share one entry type; the stored text size alone tells them apart
          // here, and a size other than 20480 prints as DF2.
          out << (f.m_textStyle.size == 20480 ? u"DF3\t" : u"DF2\t");
          key = static_cast<uint32_t>(f.m_fontKey);
          bold = f.m_textStyle.bold;
          italic = f.m_textStyle.italic;
          glyphs = f.m_numGlyphs;
        } else if (e->GetType() == SwfTagCache::SwfTagCacheEntry::kTypeFontDF4) {
          const auto& f = static_cast<const SwfTagCache::FontEntryDF4&>(*e);
          out << u"DF4\t";
          key = static_cast<uint32_t>(f.m_fontKey);
          // Bit 0 is bold and bit 1 italic, so flags of 3 print "bold,italic" and flags of 2 print
          // "italic".
          bold = f.m_fontFlags & 0x01;
          italic = f.m_fontFlags & 0x02;
          glyphs = f.m_numGlyphs;
        } else {
          // An entry of another type still fills its row, with the defaults set above: no font
          // name, "no" for the style and 0 glyphs.
          out << u"invalid\t";
        }
        // Without a font manager, or with key 0, the name column stays blank; the style text below
        // opens with the tab that closes it.
        if (fonts && key != 0)
          out << fonts->GetPSName(key).Str();
        out << (bold && italic ? u"\tbold,italic\t" : bold ? u"\tbold\t" : italic ? u"\titalic\t" : u"\tno\t");
        out << glyphs << u"\t" << e->GetDataLen() << u"\t";
        WriteFileColumn(out, *e);
        WriteLastUsed(out, e->GetLastUsed());
      }
    }
    if (row == 0)
      out << u"empty\n";
  }
};

class ConsoleFontCacheClearCache : public Command {
 public:
  using Command::Command;
  static const UTF16String kName, kDescription;
  void Execute(const UTF16String&, UTF16OutputStream& out) override {
    SwfTagCache* cache = ConsoleCache(kName, out);
    if (!cache)
      return;
    cache->ClearFontCache();
    out << u"Font cache has been cleared.\n";
  }
};

// The mask drops the low four bits, which hold stereo and rate, and keeps the next twelve. So 0x2F
// gives 0x20, "mp3", while 0x12F gives 0x120, which matches no case and prints blank.
const char16_t* CompressionName(int format) {
  switch (format & 0xFFF0) {
    case 0x00: return u"none deprecated";
    case 0x10: return u"adpcm";
    case 0x20: return u"mp3";
    case 0x30: return u"none";
    case 0x40: return u"nellymoser 16k mono";
    case 0x50: return u"nellymoser 8k mono";
    case 0x60: return u"nellymoser";
    default: return u"";
  }
}

class ConsoleSoundCacheList : public Command {
 public:
  using Command::Command;
  static const UTF16String kName, kDescription;
  void Execute(const UTF16String&, UTF16OutputStream& out) override {
    SwfTagCache* cache = ConsoleCache(kName, out);
    if (!cache)
      return;
    out << u"Sound cache contents:\n";
    if (cache->SoundCache().empty()) {
      out << u"empty\n";
      return;
    }
    out << u"index\ttype\thash\tcompression\tstereo\trate\tsampleCount\tmaxFormat\tcompressBits\tbyte size\t"
           u"file name\tlast accessed time\n";
    // Indexed by a two-bit value, so the four entries cover every index the row code can form.
    static const char16_t* const kRates[4] = {u"5k", u"11k", u"22k", u"44k"};
    int row = 0;
    // Each hash leads to a list of entries; the row number runs on across the lists.
    for (const auto& [hash, list] : cache->SoundCache()) {
      for (const SwfTagCache::EntryPtr& e : list) {
        // The cast to SoundEntry below relies on this test. A cache with other sound types only
        // prints the heads and then "empty".
        if (e->IsDeleted() || e->GetType() != SwfTagCache::SwfTagCacheEntry::kTypeEventSound)
          continue;
        const auto& s = static_cast<const SwfTagCache::SoundEntry&>(*e);
        out << ++row << u"\t" << u"event\t" << s.m_hash.Str() << u"\t";
        // The three columns come from one number. For 0x26 the masked value 0x20 gives "mp3", bit
        // 0 is clear for "mono", and (0x26 & 0x0C) >> 2 is 1 for "11k".
        out << CompressionName(s.m_format) << u"\t";
        out << ((s.m_format & 1) ? u"stereo\t" : u"mono\t");
        out << kRates[(s.m_format & 0x0C) >> 2] << u"\t";
        out << s.m_sampleCount << u"\t" << s.m_maxFormat << u"\t" << s.m_compressBits << u"\t";
        out << s.GetDataLen() << u"\t";
        WriteFileColumn(out, s);
        WriteLastUsed(out, s.GetLastUsed());
      }
    }
    if (row == 0)
      out << u"empty\n";
  }
};

class ConsoleSoundCacheClearCache : public Command {
 public:
  using Command::Command;
  static const UTF16String kName, kDescription;
  void Execute(const UTF16String&, UTF16OutputStream& out) override {
    SwfTagCache* cache = ConsoleCache(kName, out);
    if (!cache)
      return;
    cache->ClearSoundCache();
    cache->MarkForSweep();
    out << u"Sound cache has been cleared.\n";
  }
};

// The same string registers the command, unregisters it and fills the disabled message. The
// description spells the name out again, so a rename has to change both.
const UTF16String ConsoleFontCacheList::kName = u"swfTagCache.fontCache.list";
const UTF16String ConsoleFontCacheList::kDescription =
    u"swfTagCache.fontCache.list - lists information about all items in the fontCache";
const UTF16String ConsoleFontCacheClearCache::kName = u"swfTagCache.fontCache.clearCache";
const UTF16String ConsoleFontCacheClearCache::kDescription =
    u"swfTagCache.fontCache.clearCache - empties the font cache.";
const UTF16String ConsoleSoundCacheList::kName = u"swfTagCache.soundCache.list";
const UTF16String ConsoleSoundCacheList::kDescription =
    u"swfTagCache.soundCache.list - lists information about all items in the soundCache";
const UTF16String ConsoleSoundCacheClearCache::kName = u"swfTagCache.soundCache.clearCache";
const UTF16String ConsoleSoundCacheClearCache::kDescription =
    u"swfTagCache.soundCache.clearCache - empties the sound cache.";

// T must offer public static kName and kDescription. The registry is given the address of a
// creating function, not a command object.
template <class T>
void RegisterOne() {
  revozodod::console::CommandRegistry::RegisterCommand(T::kName, T::kDescription,
                                                       &revozodod::console::CommandRegistrar<T>::CreateCommand);
}

}  // namespace

void SwfTagCache::RegisterConsoleCommands() {
  RegisterOne<ConsoleFontCacheList>();
  RegisterOne<ConsoleFontCacheClearCache>();
  RegisterOne<ConsoleSoundCacheList>();
  RegisterOne<ConsoleSoundCacheClearCache>();
  s_consoleInitialized = true;
}

void SwfTagCache::UnregisterConsoleCommands() {
  // Must name the same commands as RegisterConsoleCommands; one added only there would stay
  // registered after this runs.
  for (const UTF16String* name : {&ConsoleFontCacheList::kName, &ConsoleFontCacheClearCache::kName,
                                  &ConsoleSoundCacheList::kName, &ConsoleSoundCacheClearCache::kName})
    revozodod::console::CommandRegistry::UnregisterCommand(*name);
  s_consoleInitialized = false;
}
