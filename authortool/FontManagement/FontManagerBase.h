// The process-wide font manager: enumerates the installed font families once
// on a background thread, gives every font, family and font name that is no
// installed font a font key (which is also the command id of its font menu
// entry), makes the six generic device fonts, and names and looks fonts up.
//
// Font keys: one range of 10,000 command ids is reserved from the shell's
// synthetic command manager at construction; every key of any kind is the
// next id of that range. 0 means no font. A key is never handed out beyond
// the range (a request then gets 0), and no new family is registered once
// more than 9,000 keys are in use. The six generic fonts ("_sans", "_serif",
// "_typewriter", "_gothic", "_gothicMono", "_mincho") are made after every
// real font, so their keys are consecutive.
//
// Threads: the enumeration thread "frInitThread" installs the fonts under
// frfm_mutex_main. It starts once the manager is fully built (so the
// installation of a derived manager runs), and GetInstance never answers
// before installation has ended. Afterwards the manager is used on the main
// thread only; its maps have no locks of their own.
#pragma once

#include "fontaro/Fontaro.h"
#include "mivrel/String.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CTextStyle;

// Copies at most destSize - 1 units of a source of srcLen units into dest,
// zeros after the source's end (its first 0), and a terminating 0; nothing
// for a destination size below 1.
void SafeWideCopy(char16_t* dest, int destSize, const char16_t* src, int srcLen);

namespace revozodod::threads {
class Thread;
}

using FRFontRef = fontaro::FontRef;
using FRFamilyRef = fontaro::FamilyRef;
using FRFamilyListRef = fontaro::FamilyListRef;
using FRFontSetRef = fontaro::FontSetRef;
using FREncodingRef = fontaro::EncodingRef;

// Style bits of a font.
enum FRFontStyle : int { kFRStyleRegular = 0, kFRStyleItalic = 1, kFRStyleBold = 2, kFRStyleBoldItalic = 3 };

// Kinds of GetFontName.
enum FRNameKind : int {
    kFRNamePostScript = 0,
    kFRNameFamily = 1,
    kFRNameFull = 2,
    kFRNameMenu = 3,
    kFRNameStyle = 4,
    kFRNameBasePostScript = 5,
};

// Scripts of GetFontName: 0 follows "Application" / "EnglishFontNames", 1
// English, 2 the font's own language.
enum FRNameScript : int { kFRScriptPreference = 0, kFRScriptEnglish = 1, kFRScriptNative = 2 };

// The four style members of a family, indexed by style bits.
struct BIFamily {
    std::array<FRFontRef, 4> faces;
};

// A style's font key folded to the family's face with bold and italic flags.
struct FontKeyWithBI {
    uint32_t fontKey = 0;
    bool bold = false;
    bool italic = false;
};

// A player device font: family name, bold, italic; ordered by name (code
// units), then bold, then italic.
struct DeviceFontCacheKey {
    CString name;
    bool bold = false;
    bool italic = false;
    bool operator<(const DeviceFontCacheKey& other) const;
};

// A font description record of the font menus: its font handle.
struct FRFontData {
    FRFontRef font;
    int GetStyle() const { return font ? font->GetStyle() : 0; }
};

class FontaroFontManagerBase {
public:
    static constexpr uint32_t kReservedKeyCount = 10000;
    static constexpr uint32_t kFamilyKeyLimit = 9000;
    static constexpr int kNameBufferLength = 256;
    static constexpr int kCopyrightBufferLength = 4096;

    // With `useThread` the fonts are installed on the enumeration thread,
    // which starts when the manager is made through GetInstance (or when
    // InitUsingThreads is called); otherwise InstallFonts runs at once.
    explicit FontaroFontManagerBase(bool useThread);
    virtual ~FontaroFontManagerBase();
    FontaroFontManagerBase(const FontaroFontManagerBase&) = delete;
    FontaroFontManagerBase& operator=(const FontaroFontManagerBase&) = delete;

    // ---- The instance
    // The manager, made on first use; returns once installation has ended.
    static FontaroFontManagerBase* GetInstance();
    // The manager as it stands (none, or installing), without waiting.
    static FontaroFontManagerBase* PeekInstance() { return s_instance.load(); }
    // Under the mutex, once installation has ended: destroys the manager.
    static void DeleteInstance();
    // The lock the enumeration thread holds while it installs the fonts.
    static std::mutex frfm_mutex_main;
    // Holds frfm_mutex_main for a scope; GetInstance on the holding thread
    // returns at once instead of waiting for the lock it holds.
    class MainLockHolder {
    public:
        MainLockHolder();
        ~MainLockHolder();
        MainLockHolder(const MainLockHolder&) = delete;
        MainLockHolder& operator=(const MainLockHolder&) = delete;
        static bool HeldHere();
    };

    // For its scope the names on this (helper) thread follow the
    // "EnglishFontNames" choice read on the main thread when the helper was
    // started: the preference store is the main thread's alone.
    class HelperThreadNames {
    public:
        explicit HelperThreadNames(bool english);
        ~HelperThreadNames();
        HelperThreadNames(const HelperThreadNames&) = delete;
        HelperThreadNames& operator=(const HelperThreadNames&) = delete;

    private:
        int m_previous;
    };

    // Waits for the threads of a derived manager that take the main lock
    // (DeleteInstance calls it before taking the lock).
    virtual void EndHelperThreads() {}
    // Starts the enumeration thread of this manager (once).
    void InitUsingThreads();
    static void ThreadFn(FontaroFontManagerBase* manager);
    // Waits for the enumeration thread to end (at once without one).
    void WaitForInstallation();
    // Waits for the enumeration thread to end and joins it; nothing when it
    // never started. A program that ends while the fonts are still read (a
    // run that never needed them) calls it first: the exit handlers of the
    // process free what the thread reads (the text shaper's tables).
    void EndEnumerationThread();
    bool IsInstalled() const { return m_installed.load(); }
    // The error that ended a failed installation on the thread ("" when none).
    std::string GetInstallError() const;

    // Usage events ("Sketch Command", event, value name, value): the opt-in
    // usage reports, when the application connects them. May be called on
    // the enumeration thread.
    using UsageLogger = std::function<void(const char* category, const char* event, const char* key, int64_t value)>;
    static void SetUsageLogger(UsageLogger logger);

    // ---- Start-up and installation
    virtual void InstallFonts();
    void AddRealFonts(uint64_t& enumerated, uint64_t& registered, uint64_t& styles);
    void AddGenericFonts();
    uint32_t InsertFont(const CString& platformName, const CString& nativeName, uint32_t unused,
                        const CString& englishName, bool gothic);
    // The set's family list in the order "Application" / "EnglishFontNames"
    // asks for, made on first use.
    FRFamilyListRef GetFamilyList(const FRFontSetRef& set);
    void DeleteFullFamilyLists();
    void NotifyFontsAreDirty(bool fontSetChanged);

    // ---- Keys and the registry
    uint32_t GetFontMenuID(const FRFontRef& font);
    uint32_t GetFontFamilyMenuID(const FRFamilyRef& family);
    bool RegisterFontFamily(const FRFamilyRef& family, bool mapSiblings);
    void RegisterFontRefToFamily(const FRFontRef& font, const FRFamilyRef& family);
    FRFamilyRef FindFamilyForFont(const FRFontRef& font) const;
    virtual FRFontRef GetFontStyleRefFromMenuID(uint32_t key);
    FRFontRef GetFontStyleRefFromFamilyMenuID(uint32_t familyKey) const;
    bool IsMenuIDFamily(uint32_t key) const;
    uint32_t GetRealFontKey(uint32_t key);
    bool OKToUseFont(const FRFontRef& font) const;
    uint32_t RegisterFontName(const CString& name);
    uint32_t LookupRegisteredFont(const CString& name) const;
    bool IsMissingFont(uint32_t key) const;
    bool IsSharedFont(uint32_t key) const;
    bool IsSharedFont(uint32_t key, CString& name) const;
    bool IsMissingNotSharedFont(uint32_t key) const;
    bool IsGenericFont(uint32_t key) const;
    bool IsGenericFont(const FRFontRef& font) const;
    // The name a registered key (missing or shared font) stands for.
    bool GetRegisteredName(uint32_t key, CString& name) const;
    // The family a family key names (empty when none).
    FRFamilyRef GetFamilyOfKey(uint32_t key) const;
    // `document` is the drawing document whose live stage forgets its rich
    // text font mappings (may be null).
    void RenameSharedFont(const CString& oldName, const CString& newName, class CSketchDoc* document);

    // ---- Rich text fonts (VeldsparFonts.cpp)
    // Rich text names fonts by PostScript name; a document keeps a map from
    // the rich text font key (the digit italic + 2 x bold, then the family
    // name) to that name. Without a document every question answers false.
    static CString VeldsparFontKey(const CString& family, bool bold, bool italic);
    // Splits a key into family and style; false for a key without a style
    // digit.
    static bool SplitVeldsparFontKey(const CString& key, CString& family, bool& bold, bool& italic);
    // Stores the PostScript name of the family's style: the one given (true
    // when it is installed), else the device font's, else the family name
    // with " Bold", " Italic" or " BoldItalic" (both true).
    bool RegisterVeldsparFont(class CSketchDoc* document, CString& psName, const CString& family, bool bold,
                              bool italic);
    bool FindPSNameForVeldsparFont(class CSketchDoc* document, CString& psName, const CString& family, bool bold,
                                   bool italic);
    bool FindVeldsparFontFromPSName(class CSketchDoc* document, const CString& psName, CString& family, bool& bold,
                                    bool& italic);
    bool GetVeldsparInfoFromKey(uint32_t key, CString& name, bool& bold, bool& italic);
    // OKToUseFont with the full technology and type test.
    bool OKToUseFontForVeldspar(uint32_t key);
    // When the document may use rich text: its live stage forgets its font
    // mappings and its rich text is drawn again.
    void RenameFontSymbolInVeldspar(class CSketchDoc* document, const CString& oldName, const CString& newName);
    // Draws every rich text container of the document again on its live
    // stage (none is made for it).
    void ReplaceBadVeldsparFontReferences(class CSketchDoc* document);

    // ---- Look-up and naming
    FRFontRef LookupFont(const CString& name);
    FRFontRef FindFont(const char* psName, uint32_t selector) const;
    FRFontRef QuickFindFont(const char* psName, uint32_t selector) const;
    FRFontRef QuickFindFont(const CString& name, bool byUnicodeName) const;
    FRFontRef FindGenericFont(const CString& name) const;
    void GetFontName(const FRFontRef& font, int kind, CString& out, int script);
    CString GetPSName(const CString& name, bool bold, bool italic, bool byUnicodeName);
    CString GetPSName(uint32_t key);
    CString GetFamilyName(uint32_t key);
    CString GetStyleName(uint32_t key);
    void GetMenuNamesFromStyle(const CTextStyle* style, CString& family, CString& styleName);
    bool GetMenuNameForMissingFont(const CString& name, CString& out);
    bool GetFontUIName(uint32_t key, CString& out);
    void LookupFontUIName(const CTextStyle& style, CString& out);
    bool GetFontCopyright(uint32_t key, CString& out);
    void LookupFontCopyright(const CTextStyle& style, CString& out);
    CString UpgradeJapaneseFonts(const CString& name);
    static CString GetSystemDefaultFontName();
    uint32_t GetDefaultFontKey();
    void GetHorizontalMetrics(uint32_t key, float& top, float& descent, float& gap);
    // Forgets the results of LookupFont (the font menu refresh).
    void ClearLookupCache() { m_lookupCache.clear(); }
    // Forgets what was looked up, paired and made of the installed fonts:
    // the look-up cache, the sibling map and the device font cache.
    void DropFontCaches();
    // The face carries the gothic flag of the generic Japanese fonts.
    bool IsGothicFlagged(const FRFontRef& font) const;
    // How often LookupFont asked the engine, by step: by PostScript name, by
    // Unicode name and as a device font (answers from its cache ask none).
    struct LookupCounts {
        uint64_t direct = 0;
        uint64_t byUnicodeName = 0;
        uint64_t device = 0;
    };
    const LookupCounts& GetLookupCounts() const { return m_lookupCounts; }
    size_t GetLookupCacheSize() const { return m_lookupCache.size(); }
    size_t GetDeviceFontCacheSize() const { return m_deviceFontCache.size(); }
    size_t GetStyleFoldCacheSize() const { return m_styleFoldCache.size(); }

    // ---- Encodings and device fonts
    void GetFontFamilyAndCharSet(const FRFontRef& font, uint8_t& family, uint8_t& charSet) const;
    FREncodingRef GetFontEncoding(const FRFontRef& font) const;
    FREncodingRef GetCIDEncoding(const FRFontRef& font) const;
    bool FindCIDEncoding(const FRFontRef& font, const char* name) const;
    bool GetFirstAvailableEncodingName(const FRFontRef& font, char* buffer) const;
    FRFontRef SWFDeviceFontLookup(const CString& name, bool bold, bool italic);
    FRFontRef GetFontFromSWFFontNameCache(const char16_t* name, int length, bool bold, bool italic);
    bool GetSWFFontDesc(FRFontRef& font, CString& name, bool& bold, bool& italic);
    CString GetBaseFontName(uint32_t key, bool& bold, bool& italic);
    // The compact-font-format data of the key's face (the gothic layout
    // font for the gothic key) for the UTF-16 codes (surrogate pairs taken
    // together); "" on success, else the reason (engine failures included).
    std::string StreamForLayout(uint32_t key, std::vector<uint8_t>& data, const uint16_t* codes, size_t count);
    // The glyph names of Mac OS Roman character codes (256 entries).
    static const std::array<std::string, 256>& MacStandardRomanGlyphNames();

    // ---- Bold and italic siblings
    CString ExtractAndMapSiblings(const FRFontRef& font);
    FRFontRef FindToggledFont(const FRFontRef& font, int style) const;
    bool TogglePSName(FRFontRef& font, int askedStyle, int bit, bool defaultAnswer) const;
    bool FontCanAddStyle(const FRFontRef& font, int style, FRFontRef& out) const;
    bool FontFamilyHasStyle(const FRFontRef& font, int style) const;
    bool FontCanToggleStyle(const FRFontRef& font, int style, FRFontRef& out) const;
    bool ToggleBoldIfPossible(FRFontRef& font) const;
    bool ToggleItalicIfPossible(FRFontRef& font) const;
    bool HasSiblings(const FRFontRef& font) const;
    void GetBoldItalicIntoStyle(CTextStyle& style, bool unused = false);

    // ---- State
    const FRFontSetRef& GetSystemFontSet() const { return m_systemSet; }
    const FRFontSetRef& GetGenericFontSet() const { return m_genericSet; }
    uint32_t GetFirstKey() const { return m_firstKey; }
    uint32_t GetNextKey() const { return m_nextKey; }
    uint32_t GetSansKey() const { return m_sansKey; }
    uint32_t GetGothicKey() const { return m_gothicKey; }
    uint32_t GetMinchoKey() const { return m_minchoKey; }
    const FRFontRef& GetGothicLayoutFont() const { return m_gothicLayoutFont; }
    uint64_t GetFamiliesInstalled() const { return m_familiesInstalled; }
    uint64_t GetStylesInstalled() const { return m_stylesInstalled; }
    uint32_t GetInstallTime() const { return m_installTime; }
    uint32_t GetFontSetStamp() const { return m_fontSetStamp; }
    void SetFontSetStamp(uint32_t stamp) { m_fontSetStamp = stamp; }
    const std::map<CString, BIFamily>& GetSiblingMap() const { return m_siblings; }

protected:
    // Makes a manager of the derived class T (built with the thread flag
    // true) and starts its enumeration thread; does not wait.
    template <class T>
    static T* CreateInstance()
    {
        T* manager = new T(true);
        manager->InitUsingThreads();
        return manager;
    }
    // The manager, made by `make` when there is none; with `wait`, once
    // installation has ended (at once on the enumeration thread itself).
    static FontaroFontManagerBase* AcquireInstance(FontaroFontManagerBase* (*make)(), bool wait);
    static std::atomic<FontaroFontManagerBase*> s_instance;
    static std::mutex& CreationLock();

    // Whether names follow English now (the value read at construction while
    // the enumeration thread installs the fonts).
    bool UseEnglishNames() const;
    bool OnEnumerationThread() const;

private:
    uint32_t NextKey();
    CString ReadName(const FRFontRef& font, int kind, bool english);

    // Registry and caches (fields in the order the manager declares them).
    std::map<CString, BIFamily> m_siblings;
    std::map<uint32_t, FontKeyWithBI> m_styleFoldCache;
    std::map<uint32_t, FRFontRef> m_keyToFont;
    std::map<FRFontRef, uint32_t> m_fontToKey;
    std::map<FRFontRef, uint32_t> m_familyRepToKey;
    std::map<uint32_t, FRFontRef> m_familyKeyToRep;
    std::map<FRFontRef, FRFamilyRef> m_fontToFamily;
    std::map<uint32_t, CString> m_registeredKeyToName;
    std::map<CString, uint32_t> m_registeredNameToKey;
    std::map<uint32_t, FRFamilyRef> m_keyToFamily;
    std::map<CString, FRFontRef> m_lookupCache;
    std::map<CString, FRFontRef> m_genericNames;
    uint32_t m_fontSetStamp = 0;
    FRFontSetRef m_systemSet;
    FRFontSetRef m_genericSet;
    std::array<FRFamilyListRef, 6> m_familyLists;
    uint32_t m_gothicKey = 0;
    FRFontRef m_gothicLayoutFont;
    uint32_t m_installTime = 0;
    uint64_t m_familiesInstalled = 0;
    uint64_t m_stylesInstalled = 0;
    uint32_t m_firstKey = 0;
    uint32_t m_nextKey = 0;
    uint32_t m_sansKey = 0;
    uint32_t m_minchoKey = 0;
    std::atomic<bool> m_installed{false};
    mutable bool m_permissive = true;
    std::map<DeviceFontCacheKey, FRFontRef> m_deviceFontCache;

    // The generic keys made (consecutive; 0 when none was made).
    uint32_t m_firstGenericKey = 0;
    uint32_t m_lastGenericKey = 0;
    // Names owned by the generic copies ("englishFamilyName", "nativeFamilyName").
    std::vector<std::unique_ptr<CString>> m_genericNameStrings;
    bool m_keyRangeWarned = false;
    LookupCounts m_lookupCounts;

    // The enumeration thread.
    bool m_useThread = false;
    bool m_englishNamesAtStart = false;
    mutable std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    bool m_threadStarted = false;
    bool m_enumerationEnded = false;
    std::string m_installError;
    std::thread::id m_threadId;
    std::shared_ptr<revozodod::threads::Thread> m_thread;

    static const fontaro::ValueKey* s_nativeKey;
    static const fontaro::ValueKey* s_englishKey;
    static const fontaro::ValueKey* s_gothicKey;
    static const fontaro::ValueKey* s_baseFontKey;
};
