// The base of the script languages' help managers, which turn the
// selection or the word at the caret into a help topic id, with what they
// share: finding the text to look up, testing identifiers, and reading
// help map resources.
//
// Help map text: one entry a line, lines ended by a line feed (a last line
// without one counts too), each byte one character. Lines are trimmed of
// white space at both ends; empty lines and lines beginning with "//" are
// skipped. The key is the text before the first tab (trimmed at its end),
// the value the text after it (trimmed at its start); a line without a tab
// is key and value at once. Key and value are each cut to the text between
// their first and last double quote (only one: the text after it). A later
// entry replaces an earlier one of the same key. Texts over 1 MiB are not
// read.
#pragma once

#include <map>
#include <string>

namespace kestoauth {

class TextEditorHelpManager {
public:
    using HelpMap = std::map<std::string, std::string>;

    virtual ~TextEditorHelpManager() = default;
    // The help id of the text (UTF-8) with its selection; empty: none.
    virtual std::string GetHelpId(const std::string& text, int selectionStart, int selectionEnd) = 0;

    // The selected bytes (from either end), or without a selection the
    // identifier at the position.
    static std::string GetTextUnderSelection(const std::string& text, int a, int b);
    // The run of ASCII letters, digits and underscores around the position.
    static std::string GetIdentifierUnderCursor(const std::string& text, int position);
    // Every byte is an identifier character (true for the empty text).
    static bool isValidIdentifier(const std::string& text);
    // Adds the entries of the named resource (none when it is missing).
    static void ReadHelpMap(const char* resourceName, const char* resourceType, HelpMap& map);
    // Adds the entries of a help map text.
    static void ParseHelpMap(const std::string& bytes, HelpMap& map);
};

} // namespace kestoauth
