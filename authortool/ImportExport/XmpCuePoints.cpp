/*
 * Turns an XMP packet into a time-sorted list of cue points in three steps. ReadXmpCuePoints has
 * the parser drive TreeBuilder, which stores the elements in one flat vector linked by index.
 * CueReader then walks that vector from the root, handing the frame rate in force down to each
 * subtree, and turns the items under "markers" elements into cue points. Names are matched without
 * their prefixes, and a marker that can't be read is dropped while the rest are kept.
 */
#include "ImportExport/XmpCuePoints.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "Utility/XmlParsing.h"

namespace tarvel {

namespace {

constexpr size_t kXmpMaxElements = 200000;
// Also bounds the recursion of CueReader::Walk, which goes one call deeper per level of nesting.
constexpr size_t kXmpMaxDepth = 64;

// The name after the prefix.
std::u16string_view LocalName(std::u16string_view name)
{
    // "a:startTime" gives "startTime"; a name with no colon comes back whole. The result is a view
    // into the argument, so callers that keep it make a copy.
    const size_t colon = name.rfind(u':');
    return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

struct XmpNode {
    std::u16string name;  // local
    std::vector<std::pair<std::u16string, std::u16string>> attributes;  // local names
    std::u16string text;
    // Indices into TreeBuilder::elements rather than pointers, which would dangle when that vector
    // grows.
    std::vector<size_t> children;
};

// Thrown out of the parser's callback to stop the parse at once; ReadXmpCuePoints catches it.
struct TooLarge {};

// The packet as a tree of elements with local names.
class TreeBuilder : public ::GenericXMLParseHandler
{
public:
    std::vector<XmpNode> elements;

    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override
    {
        if (elements.size() >= kXmpMaxElements || m_open.size() >= kXmpMaxDepth)
            throw TooLarge();
        XmpNode element;
        element.name = std::u16string(LocalName(name));
        // Namespace declarations must go before the prefix is cut: "xmlns:name" would otherwise
        // become an attribute "name" and be read as a property.
        for (const auto& [key, value] : attrs)
            if (key != u"xmlns" && key.compare(0, 6, u"xmlns:") != 0)
                element.attributes.emplace_back(std::u16string(LocalName(key)), value);
        const size_t index = elements.size();
        elements.push_back(std::move(element));
        // The parent is the innermost open element, so the link is made before this element is
        // pushed on m_open.
        if (!m_open.empty())
            elements[m_open.back()].children.push_back(index);
        m_open.push_back(index);
    }
    void EndElement(const std::u16string&) override
    {
        if (!m_open.empty())
            m_open.pop_back();
    }
    void Characters(const std::u16string& text) override
    {
        // Appends, since an element's text may come in several pieces. Text inside a child goes to
        // the child alone.
        if (!m_open.empty())
            elements[m_open.back()].text += text;
    }

private:
    std::vector<size_t> m_open;
};

std::u16string Trimmed(std::u16string_view text)
{
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::u16string(text);
}

bool SameLetters(std::u16string_view a, std::u16string_view b)
{
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    // The sizes are compared first, as std::equal takes its length from `a` alone. Only A to Z are
    // folded, whatever the locale.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

class CueReader
{
public:
    explicit CueReader(const std::vector<XmpNode>& elements) : m_elements(elements) {}

    // The rate is passed by value, so one found in a track holds for that track's subtree and
    // doesn't leak into its siblings.
    void Walk(size_t index, double framesPerSecond, std::vector<CuePoint>& out) const
    {
        const XmpNode& element = m_elements[index];
        if (const std::optional<std::u16string> rate = Property(index, u"frameRate"))
            framesPerSecond = FramesPerSecond(*rate, framesPerSecond);
        if (element.name == u"markers") {
            for (size_t item : Items(index))
                if (out.size() < kXmpMaxCuePoints)
                    ReadMarker(item, framesPerSecond, out);
            return;
        }
        for (size_t child : element.children)
            Walk(child, framesPerSecond, out);
    }

private:
    // A property of a resource: an attribute, a child element's text, or
    // either of a description the resource holds.
    std::optional<std::u16string> Property(size_t index, std::u16string_view name) const
    {
        // The first match wins, even an empty one: an attribute name="" hides a child element
        // "name".
        const XmpNode& element = m_elements[index];
        for (const auto& [key, value] : element.attributes)
            if (key == name)
                return Trimmed(value);
        for (size_t child : element.children)
            if (m_elements[child].name == name)
                return Trimmed(m_elements[child].text);
        for (size_t child : element.children)
            if (m_elements[child].name == u"Description")
                for (const auto& [key, value] : m_elements[child].attributes)
                    if (key == name)
                        return Trimmed(value);
        for (size_t child : element.children)
            if (m_elements[child].name == u"Description")
                for (size_t inner : m_elements[child].children)
                    if (m_elements[inner].name == name)
                        return Trimmed(m_elements[inner].text);
        return std::nullopt;
    }

    // The element of a property (itself or in a description), if any.
    std::optional<size_t> PropertyElement(size_t index, std::u16string_view name) const
    {
        // Gives the element rather than its text, because a list's content lies in its children.
        for (size_t child : m_elements[index].children) {
            if (m_elements[child].name == name)
                return child;
            if (m_elements[child].name == u"Description")
                for (size_t inner : m_elements[child].children)
                    if (m_elements[inner].name == name)
                        return inner;
        }
        return std::nullopt;
    }

    // The items of a list property: the "li" elements of its sequence,
    // bag or alternatives.
    std::vector<size_t> Items(size_t index) const
    {
        std::vector<size_t> items;
        for (size_t child : m_elements[index].children) {
            const std::u16string& name = m_elements[child].name;
            if (name == u"li")
                items.push_back(child);
            else if (name == u"Seq" || name == u"Bag" || name == u"Alt")
                for (size_t item : m_elements[child].children)
                    if (m_elements[item].name == u"li")
                        items.push_back(item);
        }
        return items;
    }

    // "f<frames>" or "f<frames>s<seconds>" per second; `otherwise` for
    // anything else.
    static double FramesPerSecond(std::u16string_view text, double otherwise)
    {
        // Digits at `text`'s front as a count below 2^53, consumed; 0 for none.
        const auto count = [](std::u16string_view& rest) -> uint64_t {
            uint64_t value = 0;
            size_t used = 0;
            // Fifteen digits at most, so the count converts to a double exactly. A sixteenth makes
            // the result 0, which the caller rejects.
            while (used < rest.size() && rest[used] >= u'0' && rest[used] <= u'9' && used < 15)
                value = value * 10 + static_cast<uint64_t>(rest[used++] - u'0');
            if (used < rest.size() && rest[used] >= u'0' && rest[used] <= u'9')
                return 0;
            rest.remove_prefix(used);
            return value;
        };
        if (text.empty() || text.front() != u'f')
            return otherwise;
        text.remove_prefix(1);
        const uint64_t frames = count(text);
        uint64_t seconds = 1;
        if (!text.empty() && text.front() == u's') {
            text.remove_prefix(1);
            seconds = count(text);
        }
        // "f25" gives 25 and "f30000s1001" about 29.97, while "f25x", "f30s" and "f0" keep the
        // inherited rate. The result is thus never zero, which ReadMarker relies on when it
        // divides.
        if (!text.empty() || frames == 0 || seconds == 0)
            return otherwise;
        return static_cast<double>(frames) / static_cast<double>(seconds);
    }

    void ReadMarker(size_t item, double framesPerSecond, std::vector<CuePoint>& out) const
    {
        const std::optional<std::u16string> type = Property(item, u"cuePointType");
        if (!type)
            return;
        CuePoint point;
        if (SameLetters(*type, u"Event"))
            point.type = 0;
        else if (SameLetters(*type, u"Navigation"))
            point.type = 1;
        else
            return;
        const std::optional<std::u16string> start = Property(item, u"startTime");
        if (!start)
            return;
        const std::string startText = CString(*start).ToUtf8();
        char* end = nullptr;
        const double frames = std::strtod(startText.c_str(), &end);
        // strtod stops quietly at the first character it can't use, so text left over means a bad
        // number; it also accepts "inf" and "nan", hence the finite check.
        if (startText.empty() || *end != 0 || !std::isfinite(frames) || frames < 0)
            return;
        // Frame 50 at 25 frames per second gives 2000 ms.
        const double milliseconds = std::round(frames * 1000.0 / framesPerSecond);
        // Checked before the cast, which is undefined for a double outside the range of uint32_t.
        // The negated form turns away NaN too.
        if (!(milliseconds >= 0 && milliseconds < 4294967295.0))
            return;
        point.time = static_cast<uint32_t>(milliseconds);
        // A missing name leaves the point unnamed but kept.
        point.name = CString(Property(item, u"name").value_or(std::u16string()));
        if (const std::optional<size_t> parameters = PropertyElement(item, u"cuePointParams"))
            for (size_t parameter : Items(*parameters)) {
                if (point.parameters.size() >= kXmpMaxCueParameters)
                    break;
                const std::u16string key = Property(parameter, u"key").value_or(std::u16string());
                // A parameter without a key is skipped and doesn't count towards the cap; one
                // without a value is kept with an empty value, and repeated keys are all kept.
                if (!key.empty())
                    point.parameters.emplace_back(CString(key),
                                                  CString(Property(parameter, u"value").value_or(std::u16string())));
            }
        out.push_back(std::move(point));
    }

    // Borrowed: the vector must outlive the reader and stay unchanged during a walk.
    const std::vector<XmpNode>& m_elements;
};

} // namespace

bool ReadXmpCuePoints(std::string_view packet, std::vector<CuePoint>& out)
{
    // Cleared before the first check, so each early return leaves the list empty.
    out.clear();
    if (packet.size() > kXmpMaxPacket)
        return false;
    TreeBuilder tree;
    try {
        if (!xmlparser::ParseXMLBuffer(packet.data(), packet.size(), tree))
            return false;
    } catch (const TooLarge&) {
        return false;
    }
    // Walk starts at index 0, the root, which has to exist.
    if (tree.elements.empty())
        return false;
    // At the starting rate of 1000 a start time counts milliseconds: 1500 stays 1500.
    CueReader(tree.elements).Walk(0, 1000.0, out);
    // Stable, so points that compare equal stay in document order.
    std::stable_sort(out.begin(), out.end(), CuePtTimeSort);
    return true;
}

} // namespace tarvel
