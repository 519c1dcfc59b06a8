#include "ActionsPanel/standin/AsMessages.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "ActionsPanel/standin/AsKeywords.h"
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

// Letters as the C library classifies them up to code 255; every code
// above counts as a letter.
bool IsNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$' || c > 255;
}

bool IsNameChar(char16_t c)
{
    return IsNameStart(c) || (c >= u'0' && c <= u'9');
}

bool IsTokenGap(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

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

void CActionScriptScan::PushStream(const char16_t* text)
{
    m_text = CString(text ? text : u"");
    m_position = 0;
}

void CActionScriptScan::GetToken(CActionScriptToken& token)
{
    const std::u16string& s = m_text.Str();
    const size_t n = s.size();
    size_t i = static_cast<size_t>(m_position);
    while (i < n && IsTokenGap(s[i]))
        ++i;
    token.text = CString();
    if (i >= n) {
        token.type = kEnd;
        m_position = static_cast<int>(i);
        return;
    }
    const size_t start = i;
    const char16_t c = s[i];
    if (IsNameStart(c)) {
        while (i < n && IsNameChar(s[i]))
            ++i;
        token.text = CString(s.substr(start, i - start));
        int id = 0;
        token.type = AsKeywords::GetInstance().LookupKeyword(token.text, id) ? id : kIdentifier;
        if (token.type != kIdentifier)
            token.text = CString();
    } else if (c >= u'0' && c <= u'9') {
        while (i < n && (IsNameChar(s[i]) || s[i] == u'.'))
            ++i;
        token.type = kLiteral;
        token.text = CString(s.substr(start, i - start));
    } else if (c == u'"' || c == u'\'') {
        for (++i; i < n && s[i] != c; ++i)
            if (s[i] == u'\\')
                ++i;
        i = i < n ? i + 1 : n;
        token.type = kLiteral;
        token.text = CString(s.substr(start, i - start));
    } else {
        ++i;
        token.type = c;
    }
    m_position = static_cast<int>(i);
}

bool CActionScriptScan::IsValidIdentifier(const char16_t* text)
{
    CActionScriptScan scan;
    scan.PushStream(text);
    CActionScriptToken token;
    scan.GetToken(token);
    if (token.type != kIdentifier || token.text != CString(text ? text : u""))
        return false;
    scan.GetToken(token);
    return token.type == kEnd;
}

bool CActionScriptScan::IsNameList(const CString& text, const char16_t* separators)
{
    CActionScriptScan scan;
    scan.PushStream(text);
    CActionScriptToken token;
    scan.GetToken(token);
    if (token.type != kIdentifier)
        return false;
    for (;;) {
        scan.GetToken(token);
        if (token.type == kEnd)
            return true;
        if (token.type < 1 || token.type > 127 ||
            std::u16string_view(separators).find(static_cast<char16_t>(token.type)) == std::u16string_view::npos)
            return false;
        scan.GetToken(token);
        if (token.type != kIdentifier)
            return false;
    }
}
