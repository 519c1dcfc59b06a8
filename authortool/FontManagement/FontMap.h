// The missing-font map: which installed font stands in for each font name
// that documents use and the system lacks, kept between runs in the text file
// "missfont.map" of the user configuration folder.
//
// The file is UTF-8 (a byte order mark first), one entry a line: missing
// name, ",", substitute, ",", character set in decimal, line feed. Reading
// splits at line feeds and carriage returns and skips blank lines; a line
// without "," is ignored; with one "," the character set is 0. Names longer
// than 256 code units name no font and are skipped; a file larger than 16 MB
// is not read. A line becomes an entry only when its missing font is not
// installed, its substitute is installed and is not the system-chosen font
// text. Entries whose names hold ",", a carriage return or a line feed cannot
// be written as a line and stay out of the file.
#pragma once

#include "mivrel/String.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CSketchDoc;
class FontaroFontManagerBase;

struct MAPPED_FONT_INFO {
    CString substitute;
    uint32_t key = 0;  // the substitute's font key, 0 when it is no known font
    uint8_t charSet = 0;
    bool deleted = false;  // treated as absent; dropped when the file is written
    bool listed = false;   // shown in the font mapping lists
    bool used = false;     // used by the current document
};

// An entry handed to the font menus.
struct FRMissingData {
    CString name;
    uint32_t key = 0;
};

class CFontMap {
public:
    // The map, made on first use (once, from any thread) by reading the file;
    // it waits for the font manager's installation first.
    static CFontMap* GetInstance();
    // The map when it exists, without making it.
    static CFontMap* PeekInstance();
    // Forgets the map: its keys belong to the font manager that goes away.
    static void DeleteInstance();

    CString GetSystemChosenFontString() const { return m_systemChosen; }
    static CString GetSystemDefaultFontName();

    bool GetMappedFont(const CString& name, CString& substitute, uint32_t& key) const;
    bool GetMappedFontIfNotExistingSymbol(const CString& name, CString& substitute, uint32_t& key,
                                          const CSketchDoc* doc) const;
    bool SetMappedFont(const CString& name, const CString& substitute, uint32_t key);
    void AddFont(const CString& name, const CString& substitute, uint8_t charSet);
    void AddDummyEntry(const CString& name, const CString& substitute, uint32_t key);
    void MarkMissingFont(const CString& name);
    bool DeleteFont(const CString& name);
    void UndeleteAllFonts();
    bool SetFontListed(const CString& name, bool listed);
    bool SetFontUsed(const CString& name, bool used);
    void SetAllMappingListed(bool listed);
    void MarkAllUsed();
    int GetNumListed() const;
    void Clear();
    int CollectMappedFonts(const CSketchDoc* doc, std::vector<FRMissingData>& list) const;

    // Writes the file through a temporary sibling renamed over it, dropping
    // deleted entries from the map. False, with a line in the output and the
    // old file in place, when it could not be written.
    bool SaveToFile();
    // The file's bytes, dropping deleted entries from the map.
    std::string SaveText();

    const std::map<CString, MAPPED_FONT_INFO>& GetEntries() const { return m_entries; }
    const CString& GetFilePath() const { return m_filePath; }

    struct ParsedLine {
        CString name;
        CString substitute;
        uint8_t charSet = 0;
    };
    static constexpr size_t kMaxFileSize = 16u << 20;
    // The lines of a file's bytes.
    static std::vector<ParsedLine> ParseMapText(const std::string& bytes);
    // Makes entries of the lines whose fonts resolve (see above).
    void LoadLines(const std::vector<ParsedLine>& lines);

private:
    explicit CFontMap(FontaroFontManagerBase* manager);
    uint32_t KeyOfSubstitute(const CString& substitute) const;

    std::map<CString, MAPPED_FONT_INFO> m_entries;
    CString m_filePath;
    CString m_systemChosen;
    FontaroFontManagerBase* m_manager;
};

// The name ends in "*" and the document has a font item of that name.
bool FontSymbolInDoc(const CString& name, const CSketchDoc* doc);
