// The font manager the application makes: the base manager with what shows
// fonts to the user. At quit it saves the missing-font map.
#pragma once

#include "FontManagement/FontManagerBase.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDocumentModel;
namespace revozodod::utility {
class UTF16OutputStream;
}
namespace revozodod::threads {
class Thread;
}
class CTextStyle;

class CSketchDoc;

namespace orrin::uisupport {
class Menu;
}

class FontaroFontManager : public FontaroFontManagerBase {
public:
    explicit FontaroFontManager(bool useThread);
    ~FontaroFontManager() override;

    // The manager, made on first use; returns once installation has ended.
    static FontaroFontManager* GetInstance();
    // Start-up: makes the manager and starts the enumeration thread without
    // waiting for it.
    static FontaroFontManager* StartInstance();
    // Once installation has ended, under the lock: saves the missing-font map
    // and destroys the manager.
    static void DeleteInstance();

    void InstallFonts() override;

    // ---- The Text > Font menu
    // Fills the menu under the installation lock: the generic fonts, a
    // separator, the document's missing fonts (each "(name) substitute
    // style") and its shared fonts (each with its separator after), then
    // the installed families. A family of several faces gets a submenu of
    // its faces; the command ids are the font keys.
    void PopulateTextFontMenu(CSketchDoc* document, orrin::uisupport::Menu* menu);
    // The same fill on the thread "PopulateTextFontMenu Thread", which
    // holds the menu; returns at once. The names follow "EnglishFontNames"
    // as it stands at the call. The manager waits for the thread
    // before it goes (an earlier fill still running is waited for first).
    void PopulateTextFontMenuByThread(CSketchDoc* document, std::shared_ptr<orrin::uisupport::Menu> menu);
    void JoinMenuThread();
    // Whether a fill started on the thread has not been waited for yet.
    bool HasMenuThread();
    void EndHelperThreads() override { JoinMenuThread(); }
    // Whether the font menus must be filled again: the installed fonts or
    // the "EnglishFontNames" preference changed since the last answer, or
    // a refill was asked for. Dropping its caches, the manager tells the
    // fonts changed. The next fill clears the request.
    bool FontMenuDirty();
    void SetMenuDirty() { m_menuDirty = true; }
    // The families of a font set in menu order (the generic set sorted:
    // families of the system's script first, then by name).
    std::vector<FRFamilyRef> GetFontFamilyVector(const FRFontSetRef& set);
    // A separator goes between two families' first faces of different
    // scripts or of different sets.
    bool InsertMenuSeparatorBetweenFonts(const FRFontRef& font, const FRFontRef& previous) const;
    // The key of a missing font's name and its menu text: "(name)
    // substitute-family substitute-style".
    uint32_t PrepareMissingFont(const CString& name, uint32_t substituteKey, CString& text);

    // ---- Rich text fonts against the installed ones (VeldsparFonts.cpp)
    // Fonts of the document's rich text font map that are not installed,
    // no font item of the document and no generic name go into the
    // missing-font map with a substitute; installed ones leave it.
    void ScanVeldsparFonts(CSketchDoc* document);
    // Rewrites the keys whose font this platform describes under another
    // family or style (old key to new key in `replacements`); true when the
    // document's map changed.
    bool GetPlatformVeldsparFontReferenceReplacements(CSketchDoc* document, std::map<CString, CString>& replacements);
    // Once the live stage's movie has loaded: in a document that can use
    // rich text, the keys rewritten as above, then every container drawn
    // again; true when anything was rewritten.
    bool ReplacePlatformVeldsparFontReferences(CSketchDoc* document);

    // ---- Look-up by menu id, font types and faux styles
    // Every key to the font drawn for it: installed fonts directly, missing
    // fonts through the missing-font map, shared fonts through the active
    // document's font item. Empty before installation has ended, for keys
    // that name nothing, and for substitutions that loop.
    FRFontRef GetFontStyleRefFromMenuID(uint32_t key) override;
    FRFamilyRef GetFontFamilyRefFromMenuID(uint32_t key);
    // The key, family and style names of a font name (a missing name gets a
    // registered key and its menu name as family).
    uint32_t GetMenuDataForFont(const CString& fontName, CString& family, CString& style);
    bool GetMenuNameForRenamedFont(uint32_t key, CString& name);
    uint32_t GetMenuIDFromStyle(const CTextStyle& style);
    uint32_t GetNumFontStyles(const FRFamilyRef& family) const;
    FRFontRef GetNthFontStyle(const FRFamilyRef& family, uint32_t index) const;
    int32_t GetFontTechnology(const FRFontRef& font) const;
    // 0 none, 1 Type 1, 2 TrueType, 3 OpenType, 4 the engine's type 3, 5
    // multiple master (icons "Type1", "TrueType", "OpenType", "CTCType",
    // "MultipleMaster").
    uint32_t GetFontType(uint32_t key);
    static const char* FontTypeIconName(uint32_t type);
    bool IsMultipleMaster(const FRFontRef& font) const;
    // Whether bold (2) or italic (1) can only be shown as a faux style.
    bool FontCanBeFauxOfStyle(const FRFontRef& font, int style) const;
    bool IsReservedId(uint32_t key) const { return key >= m_reservedIdBase && key - m_reservedIdBase <= 3; }
    uint32_t GetReservedIdBase() const { return m_reservedIdBase; }

    // ---- Preview samples, their sizes and bitmaps
    // The cached sample and sizes of a key at the five preview sizes.
    struct FontInfoRec {
        int16_t widths[5] = {0, 0, 0, 0, 0};
        int16_t heights[5] = {0, 0, 0, 0, 0};
        char16_t sample[8] = {0};
    };
    static constexpr int sSampleFontSizes[5] = {10, 12, 16, 22, 36};
    // A sample text the font can show (at most 7 code units, 0-terminated):
    // by the font's writing script, "Sample", or made of its own characters.
    void GetSampleString(uint32_t key, char16_t* out);
    bool CheckSampleString(const FRFontRef& font, const char16_t* text) const;
    void MakeSampleString(const FRFontRef& font, char16_t* out) const;
    void GetSampleSize(uint32_t key, int sizeIndex, int16_t& width, int16_t& height);
    // The ink size of a text at a point size; unless `ignoreMissing`, each
    // character without a glyph adds a quarter of the size.
    void GetStringSize(uint32_t key, const CString& text, int size, int16_t& width, int16_t& height,
                       bool ignoreMissing);
    uint32_t CountNotDefGlyphs(const FRFontRef& font, const CString& text) const;
    int32_t CountGlyphIDs(uint32_t key, const char16_t* text, int count);
    // The sample drawn at a point size in 16 colours of coverage (0 no ink,
    // 15 full): width x height pixels, `rowBytes` a row; none without a font
    // or a glyph to show.
    std::unique_ptr<uint32_t[]> GetSampleBits(uint32_t key, float size, const uint32_t palette[16], int& rowBytes,
                                              int& width, int& height);
    FontInfoRec* GetFontInfoRecord(uint32_t key);

    // ---- The font information file ("fontinfo.txt" in the user
    // configuration folder): one line a font, "<PostScriptName sample=\"...\"
    // widths=\"...\" heights=\"...\">".
    void ReadFontInfoFile();
    // Parses one line (cut in place); a line of an unknown font is ignored.
    void ProcessFontInfoRecord(char* line);
    // Reads a whole file's text: lines up to the first empty, overlong or
    // unterminated one.
    void ProcessFontInfoText(std::string bytes);
    std::string FontInfoText();
    // Replaces the file whole (a temporary, then a rename).
    bool WriteFontInfoFile();
    static CString FontInfoPath();
    bool FontInfoFileRead() const { return m_fontInfoRead; }
    uint32_t GetRecordKeyLimit() const { return m_recordKeyLimit; }
    // Sizes the records for the keys handed out so far (all empty).
    void SizeFontInfoRecords();

    // ---- Developer console and the font embedding dialog's texts
    // "fonts.list": nothing before installation has ended.
    void ConsoleListFonts(const std::u16string& argument, revozodod::utility::UTF16OutputStream& out);
    void ConsoleListFamily(revozodod::utility::UTF16OutputStream& out, const CString& name, const FRFamilyRef& family,
                           size_t count, uint64_t& families, uint64_t& styles);
    // The font's name, vendor, copyright and licence address.
    std::u16string GetFontInfoString(uint32_t key);
    // "?ID=...&Name=...&PSName=...&applanguage=...", values escaped.
    CString GetFontParameters(uint32_t key);

    // The document whose font items resolve shared fonts (the active stage
    // view's); the shell sets it.
    using ActiveDocumentSource = std::function<CDocumentModel*()>;
    static void SetActiveDocumentSource(ActiveDocumentSource source);

    // The preview entries of the font popups live in the front end, which
    // names here how to free them; the manager frees them when it goes, so
    // that no entry outlives the keys it was made for.
    static void SetPreviewEntriesRelease(void (*release)());

private:
    FRFontRef FontOfKey(uint32_t key, int depth);
    std::mutex m_menuThreadLock;
    std::shared_ptr<revozodod::threads::Thread> m_menuThread;
    void RegisterConsoleCommands();
    void UnregisterConsoleCommands();
    bool m_ownsConsoleCommands = false;
    std::vector<FontInfoRec> m_fontInfo;
    uint32_t m_recordKeyLimit = 0;
    bool m_fontInfoRead = false;

    uint32_t m_reservedIdBase = 0;

    void PopulateFromFamilyList(orrin::uisupport::Menu& menu, const FRFontSetRef& set);
    bool CompareFontNames(const FRFamilyRef& a, const FRFamilyRef& b);

    bool m_menuDirty = false;
    bool m_previousEnglishPref = false;
    int m_systemScript = 0;

    static FontaroFontManagerBase* Make();
    static inline void (*s_releasePreviewEntries)() = nullptr;
};
