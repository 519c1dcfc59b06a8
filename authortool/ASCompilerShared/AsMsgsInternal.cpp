/*
 * Answers look-ups of message texts, field texts and built-in object names from one process-wide
 * table. A look-up first calls LoadMessages, which parses the file named by SetErrorFilePath, or a
 * given text, through MessageFileHandler into three maps, and does nothing once the table is
 * marked loaded. AsCaseCheck builds on the object names and reports through the parser's compile
 * context, while AsUniqueCheck needs no table and keeps its own set of names.
 */
#include "ASCompilerShared/AsMsgsInternal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsParse.h"
#include "ASCompilerShared/AsScan.h"
#include "XMLParser/ParseHandler.h"

namespace {

struct MessageTable
{
    CString path;
    std::map<int, CString> messages;
    std::map<int, CString> fields;
    // The name in lower case to the name as written.
    std::map<CString, CString> objects;
    bool loaded = false;
};

MessageTable& Table()
{
    static MessageTable table;
    return table;
}

// A decimal number truncated to an int; 0 when the text holds none.
int ToNumber(const std::u16string& text)
{
    const std::string bytes = CString(text).ToUtf8();
    const double value = std::strtod(bytes.c_str(), nullptr);
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. The bounds allow for truncation: 2147483647.5 passes and gives 2147483647, while
    // 2147483648 gives 0.
    if (!std::isfinite(value) || value >= 2147483648.0 || value <= -2147483649.0)
        return 0;
    return static_cast<int>(value);
}

// Fills the table it refers to but does not own. It looks at start tags alone and keeps no state
// between them, so nesting plays no part.
class MessageFileHandler : public revozodod::xml::AbstractParseHandler
{
public:
    explicit MessageFileHandler(MessageTable& table) : m_table(table) {}

    void StartElement(const std::u16string& name, const revozodod::xml::AttributeList& attributes) override
    {
        if (name == u"object") {
            for (const auto& attribute : attributes) {
                if (attribute.qualifiedName == u"id") {
                    CString lower(attribute.value);
                    lower.MakeLower();
                    // The lower-case key finds the name in any letter case, and the value keeps
                    // the spelling that conflicts are reported with.
                    m_table.objects.emplace(lower, CString(attribute.value));
                    break;
                }
            }
            return;
        }
        std::map<int, CString>* target = name == u"error" ? &m_table.messages
                                         : name == u"field" ? &m_table.fields
                                                            : nullptr;
        if (!target)
            return;
        int id = 0;
        // Points into the attribute list, so it is used within this call only. A null pointer
        // means no text attribute; an empty text still makes an entry.
        const std::u16string* text = nullptr;
        for (const auto& attribute : attributes) {
            if (attribute.qualifiedName == u"id")
                id = ToNumber(attribute.value);
            else if (attribute.qualifiedName == u"text")
                text = &attribute.value;
        }
        if (text)
            target->emplace(id, CString(*text));
    }
    void StartElementWithNamespace(const std::u16string& qualifiedName, const std::u16string&,
                                   const std::u16string&, const revozodod::xml::AttributeList& attributes) override
    {
        StartElement(qualifiedName, attributes);
    }

private:
    MessageTable& m_table;
};

}  // namespace

void AsMsgsInternal::SetErrorFilePath(const CString& path)
{
    MessageTable& table = Table();
    if (path == table.path)
        return;
    table.path = path;
    // A table read before its file was known is read again from a file
    // that is there; a missing file leaves it as it was.
    std::error_code error;
    // Clearing the flag only makes the next look-up parse again; nothing is read here. The maps
    // are emptied first because emplace would otherwise keep the old texts.
    if (table.loaded && !path.IsEmpty() && std::filesystem::is_regular_file(path.ToUtf8(), error)) {
        table.messages.clear();
        table.fields.clear();
        table.objects.clear();
        table.loaded = false;
    }
}

void AsMsgsInternal::LoadMessages(const char16_t* text)
{
    MessageTable& table = Table();
    if (table.loaded)
        return;
    // Set before the parser is made, so a null parser or an empty path also counts as loaded and
    // later look-ups go straight to the maps.
    table.loaded = true;
    auto parser = revozodod::xml::GetParser(std::make_unique<MessageFileHandler>(table));
    if (!parser)
        return;
    // A damaged file leaves what was read before the damage.
    if (text)
        parser->ParseBuffer(CString(text).ToUtf8());
    else if (!table.path.IsEmpty())
        parser->ParseDocument(table.path.Str());
}

bool AsMsgsInternal::GetErrorMessage(int id, CString& text)
{
    LoadMessages();
    const auto found = Table().messages.find(id);
    if (found != Table().messages.end()) {
        text = found->second;
        return true;
    }
    char digits[16];
    // Number 42 gives "0042" and 12345 stays "12345". The longest int, "-2147483648", takes 12
    // bytes with its terminator and fits the buffer.
    std::snprintf(digits, sizeof digits, "%04d", id);
    text = CString(u"Unknown error ID #") + digits;
    return false;
}

CString AsMsgsInternal::GetErrorMessage(int id)
{
    CString text;
    GetErrorMessage(id, text);
    return text;
}

bool AsMsgsInternal::GetFieldText(int id, CString& text)
{
    LoadMessages();
    const auto found = Table().fields.find(id);
    if (found != Table().fields.end()) {
        text = found->second;
        return true;
    }
    text = CString(u"Unknown field ID #") + std::to_string(id).c_str();
    return false;
}

CString AsMsgsInternal::GetFieldText(int id)
{
    CString text;
    GetFieldText(id, text);
    return text;
}

bool AsMsgsInternal::CheckIdentifierForConflict(const CString& name, CString& objectName)
{
    LoadMessages();
    CString lower(name);
    lower.MakeLower();
    const auto found = Table().objects.find(lower);
    // With "MovieClip" in the table, "movieclip" is a conflict and yields "MovieClip", while
    // "MovieClip" itself is none.
    if (found == Table().objects.end() || found->second == name)
        return false;
    objectName = found->second;
    return true;
}

// ----- AsCaseCheck

bool AsCaseCheck::CheckIdentifier(const CString& name)
{
    if (m_parser->IsInClassDefinition())
        return true;
    CString objectName;
    if (!AsMsgsInternal::CheckIdentifierForConflict(name, objectName))
        return true;
    // The set is keyed by the built-in name, so "movieclip" and then "MOVIECLIP" warn once between
    // them. The second still returns false, only without a new report.
    if (m_warned.insert(objectName).second) {
        AsCompiler* context = m_parser->GetContext();
        const bool strict = (context->GetParseFlags() & kAsParseStrict) || context->GetPlayerVersion() > 6;
        AsScan* scanner = context->GetScanner();
        context->ReportWarning(scanner->GetCurrentStream(), strict ? 1195 : 1082, scanner->GetLineNumber(), name,
                               objectName);
    }
    return false;
}

// ----- AsUniqueCheck

bool AsUniqueCheck::Insert(const CString& name)
{
    CString key(name);
    if (!m_caseSensitive)
        key.MakeLower();
    // Without regard to case, "Foo" followed by "foo" returns true and then false, since both
    // become the key "foo".
    return m_names.insert(key).second;
}
