/*
 * Looks up the texts of numbered errors and fields in one process-wide table filled from XML. Each
 * look-up first calls LoadMessages, which runs a parser with a MessageFileHandler, and the handler
 * puts the attributes of matching start tags straight into the table's two maps. Loading is tried
 * once, so the file path must be set before the first look-up.
 */
#include "ASCompiler/shared/standin/AsMsgsInternal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "XMLParser/ParseHandler.h"

namespace {

struct MessageTable
{
    CString path;
    std::map<int, CString> messages;
    std::map<int, CString> fields;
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
    // The range is checked first because casting a value that does not fit an int is undefined.
    // The lower bound is one below the least int since the cast truncates toward zero:
    // -2147483648.5 still gives -2147483648, and 12.9 gives 12.
    if (!std::isfinite(value) || value >= 2147483648.0 || value <= -2147483649.0)
        return 0;
    return static_cast<int>(value);
}

class MessageFileHandler : public revozodod::xml::AbstractParseHandler
{
public:
    explicit MessageFileHandler(MessageTable& table) : m_table(table) {}

    void StartElement(const std::u16string& name, const revozodod::xml::AttributeList& attributes) override
    {
        std::map<int, CString>* target = name == u"error" ? &m_table.messages
                                         : name == u"field" ? &m_table.fields
                                                            : nullptr;
        if (!target)
            return;
        int id = 0;
        // The attributes may come in any order, so the entry is made only after the loop has seen
        // them all.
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
    // Matches on the qualified name, so a prefixed tag such as x:error is not taken.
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
    Table().path = path;
}

void AsMsgsInternal::LoadMessages(const char16_t* text)
{
    MessageTable& table = Table();
    if (table.loaded)
        return;
    // Set before parsing, so a missing parser or an unreadable file also uses up the one attempt.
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
    // Holds the longest int, 11 characters with its sign, and the terminator.
    char digits[16];
    // Pads with zeros to four digits: 42 gives 0042, while 12345 stays as it is.
    std::snprintf(digits, sizeof digits, "%04d", id);
    text = CString(u"Unknown error ID #") + digits;
    return false;
}

// Drops the found flag, so an unknown number simply yields the fallback text.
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
