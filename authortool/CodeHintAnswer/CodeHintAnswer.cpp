/*
 * Splits a completion-list answer into entries and converts checked UTF-8 to UTF-16.
 * ParseCodeHintList cuts the text at its bars and hands each piece that is not blank to
 * ParseEntry, which checks the bytes first and then derives the display text, the inserted text,
 * the icon kind and the count. The parser and the converter share one sequence checker, so they
 * accept the same bytes. Nothing is kept between calls except the localized default package name.
 */
#include "CodeHintAnswer/CodeHintAnswer.h"

#include <algorithm>
#include <cctype>

#include "Utility/Localizer.h"
#include "mivrel/String.h"

namespace kestoauth {

namespace {

// The length of the valid UTF-8 sequence at `i`, or 0.
size_t Utf8SequenceAt(const std::string& s, size_t i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length: 0xE2 >> 4 is 14, so 3 bytes. A continuation
    // byte such as 0x80 matches no case and gives 0.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // When i equals the size, s[i] reads the terminating zero and n becomes 1; this test turns
    // that into 0, which is how an empty piece fails in ParseEntry.
    if (n == 0 || i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    // No overlong forms, surrogates or code points past U+10FFFF.
    const auto next = n > 1 ? static_cast<unsigned char>(s[i + 1]) : 0;
    // The second byte decides the edge cases: E0 80 would be overlong, ED A0 would start the
    // surrogate U+D800, and F4 90 would be U+110000.
    if ((n == 2 && b < 0xC2) || (n == 3 && b == 0xE0 && next < 0xA0) || (n == 3 && b == 0xED && next >= 0xA0) ||
        (n == 4 && (b > 0xF4 || (b == 0xF0 && next < 0x90) || (b == 0xF4 && next > 0x8F))))
        return 0;
    return n;
}

} // namespace

bool CodeHintUtf8ToUtf16(const std::string& s, std::u16string& out)
{
    out.clear();
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8SequenceAt(s, i);
        // On false, out still holds the characters converted before the bad byte.
        if (n == 0)
            return false;
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives its low bits and each further byte adds six: E2 82 AC gives 2, then
        // 0x82, then 0x20AC.
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; k < n; ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if (c >= 0x10000) {
            // U+1F600 becomes 0xF600 here; its upper ten bits give D83D and its lower ten DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += n;
    }
    return true;
}

namespace {

void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, as it would be found
    // without end.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// The icon kind of an entry by its kind letter.
int IconKindOf(const std::string& entry)
{
    switch (entry.empty() ? 0 : entry[0]) {
    case 'a': return 6;
    case 'b': return 3;
    case 'c':
        // Both marks are looked for in the whole entry, not just in the bracket, and "@" wins when
        // both are there.
        if (entry.find('@') != std::string::npos)
            return 0;
        return entry.find('!') != std::string::npos ? 4 : 2;
    case 'd': return 5;
    default: return 0;
    }
}

// Parses one entry; false when it is malformed.
bool ParseEntry(const std::string& piece, CodeHintEntry& entry)
{
    if (Utf8SequenceAt(piece, 0) == 0)
        return false;
    for (size_t i = 0; i < piece.size();) {
        const size_t n = Utf8SequenceAt(piece, i);
        if (n == 0)
            return false;
        i += n;
    }
    entry.text = piece;
    entry.kind = piece[0];
    const size_t open = piece.find('[');
    const size_t close = open == std::string::npos ? std::string::npos : piece.find(']', open + 1);
    if (open == std::string::npos || close == std::string::npos)
        return false;
    const std::string bracket = piece.substr(open + 1, close - open - 1);
    const size_t hash = piece.rfind('#');
    entry.replaceBack = 0;
    // Only a "#" behind the closing bracket starts a count; one inside the bracket is part of the
    // name.
    if (hash != std::string::npos && hash > close) {
        size_t i = hash + 1;
        if (i >= piece.size() || !std::isdigit(static_cast<unsigned char>(piece[i])))
            return false;
        // The cap is applied at each digit, so value * 10 stays near ten million and cannot
        // overflow, however many digits follow. Reading ends at the first other character, such as
        // the bar.
        long value = 0;
        for (; i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i])); ++i)
            value = std::min<long>(value * 10 + (piece[i] - '0'), 1 << 20);
        entry.replaceBack = static_cast<int>(value);
    }
    static const std::string defaultPackage = [] {
        std::u16string text = LoadLocalizedText("$$$/IDS_CODEHINT_DEFAULT_PACKAGE=(default package)");
        return mivrel::Utf16ToUtf8(text);
    }();
    entry.display = bracket;
    ReplaceAll(entry.display, "$dp$", defaultPackage);
    // Cut from the bracket and not from the display text, so it is never longer than the entry.
    // "trace(s:String) : void - Top" loses " - Top", then " : void", and ends as "trace(".
    std::string insert = bracket;
    if (const size_t dash = insert.find(" - "); dash != std::string::npos)
        insert.resize(dash);
    if (const size_t colon = insert.find(" : "); colon != std::string::npos)
        insert.resize(colon);
    if (const size_t paren = insert.find_first_of("()"); paren != std::string::npos)
        insert.resize(paren + 1);
    entry.insertText = insert;
    entry.iconKind = IconKindOf(piece);
    return true;
}

bool IsPieceBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::vector<CodeHintEntry> ParseCodeHintList(const std::string& text)
{
    std::vector<CodeHintEntry> entries;
    size_t start = 0;
    while (start < text.size()) {
        const size_t bar = text.find('|', start);
        const size_t end = bar == std::string::npos ? text.size() : bar + 1;
        std::string piece = text.substr(start, end - start);
        start = end;
        // Trailing blanks go; a piece of blanks and its bar alone is empty.
        while (!piece.empty() && IsPieceBlank(piece.back()))
            piece.pop_back();
        // The body only serves to test for emptiness; ParseEntry gets the piece with its leading
        // blanks and its bar.
        std::string body = piece;
        if (!body.empty() && body.back() == '|')
            body.pop_back();
        while (!body.empty() && IsPieceBlank(body.front()))
            body.erase(body.begin());
        if (body.empty())
            continue;
        CodeHintEntry entry;
        if (!ParseEntry(piece, entry))
            break;
        entries.push_back(std::move(entry));
    }
    return entries;
}

const char* CodeHintIconName(int iconKind)
{
    // The order must match the numbers from IconKindOf: 'd' gives 5, the package icon. Numbers
    // outside the table fall back to the first name.
    static const char* const kNames[] = {"CodeHintOther",     "CodeHintAction",  "CodeHintClass",   "CodeHintFunction",
                                         "CodeHintInterface", "CodeHintPackage", "CodeHintVariable"};
    return iconKind >= 0 && iconKind < 7 ? kNames[iconKind] : kNames[0];
}

} // namespace kestoauth
