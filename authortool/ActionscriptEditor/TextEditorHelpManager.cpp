/*
 * Finds the word to look up in a script text and reads the maps that lead from words to help ids.
 * A selection is taken as it stands, while a bare caret is widened to the identifier around it.
 * ReadHelpMap fetches a resource and hands its text to ParseHelpMap, which adds to the caller's
 * map without clearing it, so several resources can be merged.
 */
#include "ActionscriptEditor/TextEditorHelpManager.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "ActionscriptEditor/StringUtilities.h"
#include "AppResources/ResourceManager.h"

namespace kestoauth {

namespace {

bool IsIdentifierByte(char c)
{
    // Plain ranges keep the test free of the locale. Bytes of a multi-byte UTF-8 character fail
    // it, so such a letter ends a word.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view TrimStart(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view TrimEnd(std::string_view text)
{
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view Unquote(std::string_view text)
{
    const size_t first = text.find('"');
    if (first == std::string_view::npos)
        return text;
    const size_t last = text.rfind('"');
    // With a single quote, "abc gives abc and abc" gives an empty text.
    if (last == first)
        return text.substr(first + 1);
    return text.substr(first + 1, last - first - 1);
}

} // namespace

std::string TextEditorHelpManager::GetTextUnderSelection(const std::string& text, int a, int b)
{
    const int size = static_cast<int>(text.size());
    // Offsets outside the text are pulled to its ends, so the substr calls below can't throw.
    a = std::clamp(a, 0, size);
    b = std::clamp(b, 0, size);
    if (a < b)
        return text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
    if (b < a)
        return text.substr(static_cast<size_t>(b), static_cast<size_t>(a - b));
    return GetIdentifierUnderCursor(text, a);
}

std::string TextEditorHelpManager::GetIdentifierUnderCursor(const std::string& text, int position)
{
    const int size = static_cast<int>(text.size());
    position = std::clamp(position, 0, size);
    // The position lies between bytes, so both sides are searched. In "foo.bar", 3 gives "foo" and
    // 4 gives "bar"; a position with no identifier byte on either side gives an empty text.
    int start = position;
    while (start > 0 && IsIdentifierByte(text[static_cast<size_t>(start - 1)]))
        --start;
    int end = position;
    while (end < size && IsIdentifierByte(text[static_cast<size_t>(end)]))
        ++end;
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

bool TextEditorHelpManager::isValidIdentifier(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), IsIdentifierByte);
}

void TextEditorHelpManager::ReadHelpMap(const char* resourceName, const char* resourceType, HelpMap& map)
{
    if (const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager())
        if (std::optional<std::string> text = resources->GetText(resourceName, resourceType))
            ParseHelpMap(*text, map);
}

void TextEditorHelpManager::ParseHelpMap(const std::string& bytes, HelpMap& map)
{
    if (bytes.size() > string_utilities::kMaxFileSize)
        return;
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const size_t feed = rest.find('\n');
        std::string_view line = rest.substr(0, feed);
        rest = feed == std::string_view::npos ? std::string_view() : rest.substr(feed + 1);
        // Trimming also removes the carriage return of a CRLF line and any leading tab, so a tab
        // found below has a key before it.
        line = TrimEnd(TrimStart(line));
        if (line.empty() || line.substr(0, 2) == "//")
            continue;
        std::string_view key = line;
        std::string_view value = line;
        // Later tabs stay part of the value.
        if (const size_t tab = line.find('\t'); tab != std::string_view::npos) {
            key = TrimEnd(line.substr(0, tab));
            value = TrimStart(line.substr(tab + 1));
        }
        map[std::string(Unquote(key))] = std::string(Unquote(value));
    }
}

} // namespace kestoauth
