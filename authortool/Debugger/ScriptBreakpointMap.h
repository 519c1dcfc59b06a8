// The breakpoints of external script files: lines per file (keyed by the
// file's full path), counted, kept between runs in "AsBreakpoints.xml" of
// the user's per-locale data folder. Breakpoints of frame and symbol
// scripts live on their action containers and are saved with documents.
#pragma once

#include <map>
#include <set>
#include <string>

#include "mivrel/String.h"

class CScriptBreakpointMap {
public:
    using FileMap = std::map<std::u16string, std::set<int>>;

    CScriptBreakpointMap() = default;
    // Drops the entries without saving.
    ~CScriptBreakpointMap() = default;

    // Reads the file once (later calls do nothing); an unreadable or
    // damaged file keeps the lines read before the damage.
    void LoadBreakpoints();
    // Writes the file whole (a failed write leaves the old one), only the
    // files that have lines; false when it could not be written.
    bool SaveBreakpoints() const;
    // Saves, then drops every entry.
    void Shutdown();

    void AddBreakpoint(const std::u16string& file, int line);
    // The entry stays, even when it becomes empty.
    void RemoveBreakpoint(const std::u16string& file, int line);
    void RemoveAllBreakpoints(const std::u16string& file);
    void RemoveAllExternalBreakpoints();
    // `out` is left as it was when the file has no entry.
    void GetBreakpoints(const std::u16string& file, std::set<int>& out) const;
    // The entry becomes the lines (an empty entry for none).
    void SetBreakpoints(const std::u16string& file, const std::set<int>& lines);

    int Count() const { return m_count; }
    bool IsLoaded() const { return m_loaded; }
    const FileMap& Files() const { return m_files; }

    // The file's text as it is written: byte-order mark, declaration, one
    // "file" element per file with lines.
    std::string FileText() const;
    // Reads a file's bytes into the store (the lines are added).
    void ReadText(const char* bytes, std::size_t size);

    // "<Debugger folder>/AsBreakpoints.xml" in the per-user, per-locale
    // data folder; "" without that folder. `createFolder` makes the
    // "Debugger" folder.
    static void GetXMLFilename(CString& out, bool createFolder);

private:
    FileMap m_files;
    bool m_loaded = false;
    int m_count = 0;
};

// The service's form of a store: one "fl" element per file with lines, a
// "bp" per line, appended to `out` (nothing for no store).
void GetXMLFromBkptMap(const CScriptBreakpointMap* store, CString& out);
