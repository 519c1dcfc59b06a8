/*
 * Decides whether a string may serve as an instance name, checking characters first and reserved
 * words last. The first failing check fills the message with the name put into a localized text,
 * and on success the message is left untouched.
 */
#include "TarvelPanels/InstanceNames.h"

#include "ASCompilerShared/AsKeywords.h"
#include "revozodod/Locale.h"

namespace tarvel {

namespace {

bool IsIdentifierStart(char16_t c)
{
    // Every UTF-16 unit from 0x80 up counts as a letter, so both halves of a surrogate pair pass
    // and no character table is needed.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$' || c >= 0x80;
}

bool IsIdentifierPart(char16_t c)
{
    return IsIdentifierStart(c) || (c >= u'0' && c <= u'9');
}

bool IsScriptFunction(const CString& name)
{
    // The limit is inclusive: ids 0 to 47 are tried, and an id without a function is skipped.
    constexpr int kLastFunctionID = 47;
    CString text;
    for (int id = 0; id <= kLastFunctionID; ++id)
        if (AsKeywords::GetInstance()->GetFunction(id, text) && text.Str() == name.Str())
            return true;
    return false;
}

std::u16string RefusalMessage(const char* key, const CString& name)
{
    std::u16string text = revozodod::config::Localizer::Get().GetLocalizedString(key);
    // The search resumes behind the inserted name, so a name that itself contains the marker is
    // not expanded again. With "a@0" put in at index 1, it goes on from index 4.
    for (size_t at = text.find(u"@0"); at != std::u16string::npos; at = text.find(u"@0", at + name.GetLength()))
        text.replace(at, 2, name.Str());
    return text;
}

} // namespace

bool ValidInstanceName(const CString& name, std::u16string& message)
{
    const std::u16string& text = name.Str();
    if (text.empty())
        return true;
    if (!IsIdentifierStart(text.front())) {
        message = RefusalMessage("$$$/IDS_INVALID_INSTANCE_NAME_INVALID_CHARACTER_START='@0' is not a valid "
                                 "instance name.  Please enter an identifier that begins with an alphabetic "
                                 "character or other supported symbol.",
                                 name);
        return false;
    }
    // The first character has passed already, so "up 1" is refused here at index 2, while "1up"
    // never gets this far.
    for (size_t i = 1; i < text.size(); ++i) {
        if (!IsIdentifierPart(text[i])) {
            message = RefusalMessage("$$$/IDS_INVALID_INSTANCE_NAME_INVALID_CHARACTER='@0' is not a valid instance "
                                     "name.  Please enter an identifier that contains alphanumeric characters, "
                                     "supported symbols, and no whitespace.",
                                     name);
            return false;
        }
    }
    int id = 0;
    if (AsKeywords::GetInstance()->LookupKeyword(name, id) || IsScriptFunction(name)) {
        message = RefusalMessage("$$$/IDS_INVALID_INSTANCE_NAME_RESERVED_KEYWORD='@0' is not a valid instance name.  "
                                 "Please enter an identifier that is not a reserved keyword or function.",
                                 name);
        return false;
    }
    return true;
}

} // namespace tarvel
