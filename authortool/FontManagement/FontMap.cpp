/*
 * Keeps one table per process that gives each missing font name a substitute, its font key and a
 * few flags. The constructor fills the table from disk: ParseMapText splits the text without
 * asking about fonts, then LoadLines keeps the lines that the font manager can resolve. Later
 * changes stay in memory until SaveToFile writes what SaveText builds. Deleting only sets a flag,
 * which lookups respect and SaveText acts on. MapLock guards the pointer to the table, not the
 * entries in it.
 */
#include "FontManagement/FontMap.h"

#include "Utility/FileReplace.h"

#include "FontManagement/FontManagerBase.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/FontElem.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/Language.h"
#include "Utility/TraceHost.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

// A local static is built on the first call, so the lock is ready even for code that runs during
// static initialization.
std::mutex& MapLock()
{
    static std::mutex lock;
    return lock;
}

// Returns the pointer itself by reference, so that GetInstance and DeleteInstance can assign it.
// Call it only with MapLock held.
CFontMap*& TheMap()
{
    static CFontMap* map = nullptr;
    return map;
}

// The line format has no quoting, so a separator inside a name would shift the fields. The name
// "A,B" with substitute "C" would be written as "A,B,C,0" and read back as the name "A" with
// substitute "B".
bool Writable(const CString& name)
{
    // A name longer than any font's is dropped when the file is read.
    if (name.GetLength() > FontaroFontManagerBase::kNameBufferLength)
        return false;
    for (char16_t c : name.View())
        if (c == u',' || c == u'\r' || c == u'\n')
            return false;
    return true;
}

// The integer at the start of the text as the C library reads it: leading
// blanks, a sign, digits up to the first other character; saturated.
long ReadLeadingInteger(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i] - u'0';
        // Tested before the multiplication because signed overflow is undefined. The division by
        // 10 rounds down, so a value that passes still fits after the digit is added.
        if (value > (LONG_MAX - digit) / 10)
            return negative ? LONG_MIN : LONG_MAX;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

const CString& JapaneseGothic()
{
    static const CString name(u"_\u30B4\u30B7\u30C3\u30AF");
    return name;
}

}  // namespace

bool FontSymbolInDoc(const CString& name, const CSketchDoc* doc)
{
    // The cheap tests come first, so the document's font items are searched only for names that
    // end in "*". Without a document the answer is false.
    if (!doc || name.IsEmpty() || name.Right(1) != u"*")
        return false;
    return CFontElem::FindFontElem(ModelOfDocument(doc), name) != nullptr;
}

// ---------------------------------------------------------------------------
// The instance

CFontMap* CFontMap::GetInstance()
{
    // Wait for the manager before taking the map's lock: its enumeration
    // thread makes the map too.
    FontaroFontManagerBase* manager = FontaroFontManagerBase::GetInstance();
    // Held while the constructor reads the file, so a second thread gets the filled map, never a
    // partial one. The mutex is not recursive: nothing the constructor calls may come back to
    // GetInstance or PeekInstance on this thread.
    std::lock_guard<std::mutex> guard(MapLock());
    if (!TheMap())
        TheMap() = new CFontMap(manager);
    return TheMap();
}

CFontMap* CFontMap::PeekInstance()
{
    std::lock_guard<std::mutex> guard(MapLock());
    return TheMap();
}

// Pointers handed out earlier dangle after this, and changes not yet saved are lost. Clearing the
// pointer lets the next GetInstance build a new map from the file.
void CFontMap::DeleteInstance()
{
    std::lock_guard<std::mutex> guard(MapLock());
    delete TheMap();
    TheMap() = nullptr;
}

CFontMap::CFontMap(FontaroFontManagerBase* manager) : m_manager(manager)
{
    // The path and the system-chosen text are set before any early return, because saving and
    // MarkMissingFont need them even when no file was read. LoadLines also compares against that
    // text, so it has to run last.
    m_filePath = SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig) + u"missfont.map";
    CStringZ chosen;
    chosen.LoadString("$$$/IDS_SYSTEM_CHOSEN_FONT=System Default Font");
    m_systemChosen = chosen;

    const std::filesystem::path path(m_filePath.ToUtf8());
    std::error_code ec;
    // With the error_code overload a file that does not exist leaves the map empty instead of
    // throwing.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileSize)
        return;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LoadLines(ParseMapText(bytes));
}

CString CFontMap::GetSystemDefaultFontName()
{
    return FontaroFontManagerBase::GetSystemDefaultFontName();
}

// ---------------------------------------------------------------------------
// The file

std::vector<CFontMap::ParsedLine> CFontMap::ParseMapText(const std::string& bytes)
{
    std::vector<ParsedLine> lines;
    // The byte order mark alone takes three bytes, so the file of an empty map ends here.
    if (bytes.size() < 4)
        return lines;
    const CString text = CString::FromUtf8(bytes);
    std::u16string_view all = text.View();
    if (!all.empty() && all.front() == 0xFEFF)
        all.remove_prefix(1);
    size_t pos = 0;
    while (pos < all.size()) {
        // Skips a whole run of line ends, so a carriage return and line feed pair counts as one
        // break. At the end of the text this can leave an empty line, which is dropped below for
        // having no comma.
        while (pos < all.size() && (all[pos] == u'\n' || all[pos] == u'\r'))
            ++pos;
        size_t end = pos;
        while (end < all.size() && all[end] != u'\n' && all[end] != u'\r')
            ++end;
        const std::u16string_view line = all.substr(pos, end - pos);
        // Advanced before the checks that skip a line, since each "continue" relies on it to reach
        // the next one.
        pos = end;
        const size_t first = line.find(u',');
        if (first == std::u16string_view::npos)
            continue;
        ParsedLine parsed;
        parsed.name = CString(line.substr(0, first));
        const std::u16string_view rest = line.substr(first + 1);
        const size_t second = rest.find(u',');
        if (second == std::u16string_view::npos) {
            parsed.substitute = CString(rest);
        } else {
            parsed.substitute = CString(rest.substr(0, second));
            // Only the low byte is kept: 128 stays 128, 300 becomes 44 and -1 becomes 255. Text
            // without leading digits gives 0, and anything after the digits is ignored, including
            // a further comma.
            parsed.charSet = uint8_t(static_cast<unsigned long>(ReadLeadingInteger(rest.substr(second + 1))) & 0xFF);
        }
        if (parsed.name.GetLength() > FontaroFontManagerBase::kNameBufferLength ||
            parsed.substitute.GetLength() > FontaroFontManagerBase::kNameBufferLength)
            continue;  // no font has such a name
        lines.push_back(std::move(parsed));
    }
    return lines;
}

// New entries start with all flags false, so they are neither listed nor used until a later call
// marks them. When a name occurs twice, the last line that resolves wins.
void CFontMap::LoadLines(const std::vector<ParsedLine>& lines)
{
    for (const ParsedLine& line : lines) {
        if (m_manager->LookupFont(line.name))
            continue;
        if (line.substitute.CompareNoCase(m_systemChosen) == 0)
            continue;
        FRFontRef substitute = m_manager->LookupFont(line.substitute);
        if (!substitute)
            continue;
        MAPPED_FONT_INFO info;
        info.substitute = line.substitute;
        // The file holds no keys; they are asked for anew from the current font manager.
        info.key = m_manager->GetFontMenuID(substitute);
        info.charSet = line.charSet;
        m_entries[line.name] = info;
    }
}

std::string CFontMap::SaveText()
{
    std::string text = "\xEF\xBB\xBF";
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.deleted) {
            // erase returns the entry after the removed one, so the increment at the end of the
            // loop must be skipped.
            it = m_entries.erase(it);
            continue;
        }
        if (Writable(it->first) && Writable(it->second.substitute)) {
            std::string line = it->first.ToUtf8();
            line += ',';
            line += it->second.substitute.ToUtf8();
            line += ',';
            // to_string sees the byte as an integer, so 128 is written as the digits "128" and not
            // as one character.
            line += std::to_string(it->second.charSet);
            line += '\n';
            // The reader throws away a file over its cap whole: the lines
            // that would pass it are not written (they stay in memory).
            if (text.size() + line.size() <= kMaxFileSize)
                text += line;
        }
        ++it;
    }
    return text;
}

// SaveText runs before the outcome of the write is known. Deleted entries have therefore left the
// map even when this returns false, and UndeleteAllFonts can no longer bring them back.
bool CFontMap::SaveToFile()
{
    const bool ok = ReplaceFileWhole(m_filePath.ToUtf8(), SaveText());
    if (!ok) {
        const CString message = u"The missing-font map could not be written to " + m_filePath;
        SketchUtilities::AppendMessageToTrace(message.GetString());
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Entries

uint32_t CFontMap::KeyOfSubstitute(const CString& substitute) const
{
    return m_manager->GetFontMenuID(m_manager->LookupFont(substitute));
}

// Without an entry the outputs keep the caller's values, so callers set them beforehand. A deleted
// entry fills them but still returns false.
bool CFontMap::GetMappedFont(const CString& name, CString& substitute, uint32_t& key) const
{
    auto it = m_entries.find(name);
    if (it == m_entries.end())
        return false;
    substitute = it->second.substitute;
    key = it->second.key;
    return !it->second.deleted;
}

bool CFontMap::GetMappedFontIfNotExistingSymbol(const CString& name, CString& substitute, uint32_t& key,
                                                const CSketchDoc* doc) const
{
    // The document is searched only after a live entry is found. The outputs are filled even when
    // the symbol test turns the result to false.
    return GetMappedFont(name, substitute, key) && !FontSymbolInDoc(name, doc);
}

// Changes only the substitute and key of an existing entry. Character set and flags stay, so a
// deleted entry remains deleted.
bool CFontMap::SetMappedFont(const CString& name, const CString& substitute, uint32_t key)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end())
        return false;
    it->second.substitute = substitute;
    it->second.key = key;
    return true;
}

void CFontMap::AddFont(const CString& name, const CString& substitute, uint8_t charSet)
{
    // Creates the entry or updates it in place. An update revives a deleted entry and leaves its
    // used flag as it was.
    MAPPED_FONT_INFO& info = m_entries[name];
    info.substitute = substitute;
    info.key = KeyOfSubstitute(substitute);
    info.charSet = charSet;
    info.deleted = false;
    info.listed = true;
}

// Replaces any earlier entry whole: listed and deleted become false and the character set 0. The
// key is stored as given, with no lookup.
void CFontMap::AddDummyEntry(const CString& name, const CString& substitute, uint32_t key)
{
    MAPPED_FONT_INFO info;
    info.substitute = substitute;
    info.key = key;
    info.used = true;
    m_entries[name] = info;
}

void CFontMap::MarkMissingFont(const CString& name)
{
    CString substitute;
    uint32_t key = 0;
    // A deleted entry counts as missing here, so AddFont revives it with the default substitute
    // and not its former one.
    if (!GetMappedFont(name, substitute, key)) {
        substitute = m_systemChosen;
        // The system-chosen text stays as the substitute for other names, and for these three when
        // the language is 4. It is a marker and not a font name; FontOfKey turns it into the
        // system default font.
        if (UTFMap::GetSystemLanguage(1) != 4) {
            if (name == JapaneseGothic())
                substitute = u"_sans";
            else if (name == u"_\u660E\u671D")
                substitute = u"_serif";
            else if (name == u"_\u7B49\u5E45")
                substitute = u"_typewriter";
        }
        AddFont(name, substitute, 0);
    }
    // The entry exists by now, either found above or just added, so the lookup cannot create an
    // empty one.
    MAPPED_FONT_INFO& info = m_entries[name];
    info.used = true;
    info.listed = true;
}

// Only sets the flag, so UndeleteAllFonts can undo it until the next SaveText erases the entry.
bool CFontMap::DeleteFont(const CString& name)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end())
        return false;
    it->second.deleted = true;
    return true;
}

void CFontMap::UndeleteAllFonts()
{
    for (auto& [name, info] : m_entries)
        info.deleted = false;
}

bool CFontMap::SetFontListed(const CString& name, bool listed)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end())
        return false;
    it->second.listed = listed;
    return true;
}

bool CFontMap::SetFontUsed(const CString& name, bool used)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end())
        return false;
    it->second.used = used;
    return true;
}

void CFontMap::SetAllMappingListed(bool listed)
{
    for (auto& [name, info] : m_entries)
        info.listed = listed;
}

void CFontMap::MarkAllUsed()
{
    for (auto& [name, info] : m_entries)
        info.used = true;
}

int CFontMap::GetNumListed() const
{
    int count = 0;
    for (const auto& [name, info] : m_entries)
        count += info.listed ? 1 : 0;
    return count;
}

// Leaves the file alone; a save after this writes just the byte order mark.
void CFontMap::Clear()
{
    m_entries.clear();
}

// Appends to the list without clearing it and returns the number added by this call, which can be
// less than the list's size.
int CFontMap::CollectMappedFonts(const CSketchDoc* doc, std::vector<FRMissingData>& list) const
{
    int count = 0;
    for (const auto& [name, info] : m_entries) {
        if (info.deleted || !info.used || FontSymbolInDoc(name, doc))
            continue;
        list.push_back(FRMissingData{name, info.key});
        ++count;
    }
    return count;
}
