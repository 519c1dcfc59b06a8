/*
 * Stores breakpoint lines per script file and moves them to and from XML. Loading parses the text
 * into AddBreakpoint, and saving builds the whole text before the file is replaced. The running
 * count must equal the sum of all line sets, so every change to the map adjusts it in the same
 * step. Files whose set is empty may stay in the map, but neither XML form writes them.
 */
#include "Debugger/ScriptBreakpointMap.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "Utility/ConfigurationFolders.h"
#include "Utility/FileReplace.h"
#include "Utility/XmlParsing.h"

namespace {

// Attribute text with the ampersand, angle brackets and double quote
// escaped, and the tab and line ends as character references: a reader
// turns them into spaces otherwise, and the name would read differently.
std::u16string Escaped(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\t': out += u"&#9;"; break;
        case u'\n': out += u"&#10;"; break;
        case u'\r': out += u"&#13;"; break;
        default: out += c;
        }
    }
    return out;
}

std::u16string Decimal(int value)
{
    // The digits and minus sign are ASCII, so widening byte by byte is enough.
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// "file" elements name the script; "breakpoint" elements inside add a line.
class BreakpointParser : public GenericXMLParseHandler {
public:
    explicit BreakpointParser(CScriptBreakpointMap& store) : m_store(store) {}
    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override
    {
        if (name == u"file") {
            // The name is held until the end tag, and breakpoints in between belong to it. A
            // missing name reads as empty, which makes the handler ignore that file's breakpoints.
            m_file = xmlparser::GetStringAttribute(attrs, u"name", u"");
        } else if (name == u"breakpoint" && !m_file.empty()) {
            m_store.AddBreakpoint(m_file, xmlparser::GetIntAttribute(attrs, u"line", -1));
        }
    }
    void EndElement(const std::u16string& name) override
    {
        if (name == u"file")
            m_file.clear();
    }

private:
    CScriptBreakpointMap& m_store;
    std::u16string m_file;
};

} // namespace

void CScriptBreakpointMap::GetXMLFilename(CString& out, bool createFolder)
{
    out = SketchUtilities::GetConfigurationPath(createFolder, SketchUtilities::kLocalData, true);
    if (out.IsEmpty())
        return;
    // Appended without a separator, so the folder path must already end in one.
    out += u"Debugger";
    // The result is ignored: the call fails when the folder already exists, which is the usual
    // case.
    if (createFolder)
        ::mkdir(out.ToUtf8().c_str(), 0755);
    out += u"/AsBreakpoints.xml";
}

void CScriptBreakpointMap::LoadBreakpoints()
{
    if (m_loaded)
        return;
    // Set before reading, so a missing folder or file is not tried again on the next call.
    m_loaded = true;
    CString name;
    GetXMLFilename(name, false);
    if (name.IsEmpty())
        return;
    std::ifstream in(name.ToUtf8(), std::ios::binary);
    if (!in)
        return;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ReadText(bytes.data(), bytes.size());
}

void CScriptBreakpointMap::ReadText(const char* bytes, std::size_t size)
{
    BreakpointParser parser(*this);
    // A damaged file keeps what was read before the damage.
    xmlparser::ParseXMLBuffer(bytes, size, parser);
}

std::string CScriptBreakpointMap::FileText() const
{
    std::u16string text = u"<?xml version=\"1.0\"?>\n<kesto_breakpoints version=\"1.0\">\n";
    for (const auto& [file, lines] : m_files) {
        if (lines.empty())
            continue;
        text += u"    <file name=\"" + Escaped(file) + u"\">\n";
        for (int line : lines)
            text += u"        <breakpoint line=\"" + Decimal(line) + u"\"></breakpoint>\n";
        text += u"    </file>\n";
    }
    text += u"</kesto_breakpoints>\n";
    // The three bytes are the UTF-8 byte-order mark, put in front after the conversion.
    return "\xEF\xBB\xBF" + CString(text).ToUtf8();
}

bool CScriptBreakpointMap::SaveBreakpoints() const
{
    CString name;
    GetXMLFilename(name, true);
    if (name.IsEmpty())
        return false;
    return ReplaceFileWhole(name.ToUtf8(), FileText());
}

void CScriptBreakpointMap::Shutdown()
{
    // Saving must come first, as the text is built from the entries dropped next. The loaded flag
    // stays set, so a later LoadBreakpoints reads nothing.
    SaveBreakpoints();
    m_files.clear();
    m_count = 0;
}

void CScriptBreakpointMap::AddBreakpoint(const std::u16string& file, int line)
{
    if (m_files[file].insert(line).second)
        ++m_count;
}

void CScriptBreakpointMap::RemoveBreakpoint(const std::u16string& file, int line)
{
    const auto found = m_files.find(file);
    // erase returns 0 or 1 here, so removing a line that is not set leaves the count alone.
    if (found != m_files.end())
        m_count -= static_cast<int>(found->second.erase(line));
}

void CScriptBreakpointMap::RemoveAllBreakpoints(const std::u16string& file)
{
    const auto found = m_files.find(file);
    if (found == m_files.end())
        return;
    // The size is taken before the erase, which ends the set.
    m_count -= static_cast<int>(found->second.size());
    m_files.erase(found);
}

void CScriptBreakpointMap::RemoveAllExternalBreakpoints()
{
    m_files.clear();
    m_count = 0;
}

void CScriptBreakpointMap::GetBreakpoints(const std::u16string& file, std::set<int>& out) const
{
    const auto found = m_files.find(file);
    if (found != m_files.end())
        out = found->second;
}

void CScriptBreakpointMap::SetBreakpoints(const std::u16string& file, const std::set<int>& lines)
{
    // Takes the old lines out of the count first. With {3, 7} replaced by {5}, the count falls by
    // 2 and then rises by 1.
    RemoveAllBreakpoints(file);
    m_files[file] = lines;
    m_count += static_cast<int>(lines.size());
}

void GetXMLFromBkptMap(const CScriptBreakpointMap* store, CString& out)
{
    if (!store)
        return;
    std::u16string text;
    for (const auto& [file, lines] : store->Files()) {
        if (lines.empty())
            continue;
        text += u"<fl n=\"" + Escaped(file) + u"\">";
        for (int line : lines)
            text += u"<bp l=\"" + Decimal(line) + u"\"/>";
        text += u"</fl>";
    }
    // Appended, so text the caller already had in `out` is kept.
    out += CString(text);
}
