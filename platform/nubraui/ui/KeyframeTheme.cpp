/*
 * Turns an XML text into a map from colour number to brightness keyframes and hands the map to
 * SetKeyframeTheme. ParseKeyframeTheme checks the size, lets libxml2 build a tree, refuses a
 * document type, then walks the Color elements and the Key elements inside them. The small helpers
 * read attributes and convert them strictly, and Fail forms the message. The map is local until
 * the last step, so a failure on the way changes nothing in the installed theme.
 */
#include "nubraui/ui/KeyframeTheme.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "nubraui/ui/Theme.h"

namespace nubraui::ui {

namespace {

constexpr std::size_t kMaxThemeBytes = 4 * 1024 * 1024;

// Deleter for the unique_ptr that holds the tree, so that the many early returns in
// ParseKeyframeTheme release it.
struct ThemeDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// Gives an empty text both for a missing and for an empty attribute; ThemeHasAttr tells the two
// apart. The text is copied because libxml2 hands over its own allocation, which has to go back
// through xmlFree.
std::string ThemeAttr(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return {};
    std::string out = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return out;
}

bool ThemeHasAttr(xmlNode* node, const char* name)
{
    return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

bool IsElement(xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::optional<drawbot::ColorRGBA> ParseThemeRGBA(const std::string& text)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return std::nullopt;
    std::uint32_t value = 0;
    const char* first = text.data() + 1;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, value, 16);
    // The digits must be used up to the end: "#12G456" stops at the G and is refused.
    if (ec != std::errc() || end != last)
        return std::nullopt;
    // Six digits are moved up one byte and made opaque: "#2B2B2B" becomes 0x2B2B2BFF, so both
    // forms share the channel shifts below, with alpha in the lowest byte.
    if (text.size() == 7)
        value = (value << 8) | 0xFF;
    auto channel = [value](int shift) { return static_cast<float>((value >> shift) & 0xFF) / 255.0f; };
    return drawbot::ColorRGBA{channel(24), channel(16), channel(8), channel(0)};
}

std::optional<double> ParseThemeNumber(const std::string& text)
{
    double value = 0;
    const char* last = text.data() + text.size();
    // from_chars ignores the locale, so the decimal sign is a point on each system, and leading
    // blanks are refused.
    auto [end, ec] = std::from_chars(text.data(), last, value);
    if (text.empty() || ec != std::errc() || end != last)
        return std::nullopt;
    return value;
}

// Returns false so that a caller can report and leave in one statement. Without a node the line is
// given as 0.
bool Fail(std::string* error, xmlNode* node, const std::string& what)
{
    if (error)
        *error = "colour theme, line " + std::to_string(node ? xmlGetLineNo(node) : 0) + ": " + what;
    return false;
}

} // namespace

bool ParseKeyframeTheme(std::string_view xml, std::string* error)
{
    // The second test keeps the cast to int in the xmlReadMemory call from overflowing.
    if (xml.size() > kMaxThemeBytes || xml.size() > static_cast<std::size_t>(INT_MAX))
        return Fail(error, nullptr, "too large");
    // No network, no entity substitution, no DTD loading.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS;
    std::unique_ptr<xmlDoc, ThemeDocFree> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8", options));
    if (!doc)
        return Fail(error, nullptr, "not well-formed XML");
    if (doc->intSubset || doc->extSubset)
        return Fail(error, nullptr, "a document type declaration is not allowed");
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !IsElement(root, "ColorThemes"))
        return Fail(error, root, "the root must be ColorThemes");
    std::map<int, std::vector<ThemeKeyframe>> colors;
    for (xmlNode* color = root->children; color; color = color->next) {
        if (color->type != XML_ELEMENT_NODE)
            continue;
        if (!IsElement(color, "Color"))
            return Fail(error, color, "unexpected element");
        int number = 0;
        const std::string numberText = ThemeAttr(color, "number");
        auto [end, ec] = std::from_chars(numberText.data(), numberText.data() + numberText.size(), number);
        if (numberText.empty() || ec != std::errc() || end != numberText.data() + numberText.size() || number < 0)
            return Fail(error, color, "bad colour number \"" + numberText + "\"");
        // The parsed number is compared, not its text, so "7" and "007" count as the same colour.
        if (colors.count(number))
            return Fail(error, color, "colour " + numberText + " given twice");
        std::vector<ThemeKeyframe> keys;
        for (xmlNode* key = color->children; key; key = key->next) {
            if (key->type != XML_ELEMENT_NODE)
                continue;
            if (!IsElement(key, "Key") || !ThemeHasAttr(key, "brightness") || !ThemeHasAttr(key, "rgba"))
                return Fail(error, key, "a Key needs brightness and rgba");
            const std::optional<double> brightness = ParseThemeNumber(ThemeAttr(key, "brightness"));
            // Keys must rise strictly: 0, 0.5, 1 passes, while a second 0.5 fails against
            // keys.back(). A single key anywhere from 0 to 1 is enough.
            if (!brightness || *brightness < 0 || *brightness > 1 ||
                (!keys.empty() && *brightness <= keys.back().brightness))
                return Fail(error, key, "brightness must rise from 0 to 1");
            const std::optional<drawbot::ColorRGBA> rgba = ParseThemeRGBA(ThemeAttr(key, "rgba"));
            if (!rgba)
                return Fail(error, key, "bad rgba \"" + ThemeAttr(key, "rgba") + "\"");
            keys.push_back(ThemeKeyframe{*brightness, *rgba});
        }
        if (keys.empty())
            return Fail(error, color, "colour " + numberText + " has no keys");
        colors.emplace(number, std::move(keys));
    }
    SetKeyframeTheme(std::move(colors));
    return true;
}

} // namespace nubraui::ui
