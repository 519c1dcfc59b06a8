/*
 * Turns the WADREL_EVENTS list into constant descriptions of the events and derives from them the
 * lookups that writing and reading XML need. The list is expanded twice, first into one parameter
 * array per event, then into kEvents, whose entries point at those arrays. TheTables computes the
 * rest on first use: element names, start and end pairs, and the attributes that tell two forms of
 * one element apart. XmlOf and EventsForElement hand out references into that shared table, which
 * is not changed once built. The remaining functions map container kinds and enumeration values to
 * words and back.
 */
#include "events/WadrelEventDescs_p.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace wadrel::events {

namespace {

// Each of these macros ends its initialiser with a comma, so the list can write parameters side by
// side without separators.
#define WI(n) {ParamKind::Int, #n, 0},
#define WU(n) {ParamKind::UInt, #n, 0},
#define WB(n) {ParamKind::Bool, #n, 0},
#define WB8(n) {ParamKind::Bool8, #n, 0},
// A colour takes three consecutive parameters under one name, so it adds three to the event's
// parameter count and three equal entries to attributeOpen.
#define WCOL(n) {ParamKind::Red, #n, 0}, {ParamKind::Green, #n, 0}, {ParamKind::Blue, #n, 0},
#define WR(n) {ParamKind::Real, #n, 0},
#define WT(n) {ParamKind::Text, #n, 0},
#define WTX(n) {ParamKind::IgnoredText, #n, 0},
#define WM3D(n) {ParamKind::Matrix3D, #n, 0},
#define WOC(n) {ParamKind::OptCoord, #n, 0},
#define WP(n) {ParamKind::Pointer, #n, 0},
#define WPA(n) {ParamKind::PrivAttrs, #n, 0},
#define WLEN(n) {ParamKind::Length, #n, 0},
#define WFRM(n) {ParamKind::FontRendering, #n, 0},
#define WLINE(n) {ParamKind::LineType, #n, 0},
#define WORI(n) {ParamKind::Orientation, #n, 0},
#define WALIGN(n) {ParamKind::Alignment, #n, 0},
#define WCPOS(n) {ParamKind::CharPosition, #n, 0},
// The kind is formed by pasting _KIND onto the first argument, so WID accepts just WI and WB, for
// which such a macro exists. It lets an entry set the third field to something other than 0.
#define WID(k, n, d) {k##_KIND, #n, d},
#define WI_KIND ParamKind::Int
#define WB_KIND ParamKind::Bool
// The closing entry with a null name keeps the array of an event without parameters from having
// zero length, which C++ does not allow. WADREL_DESC subtracts it again from the count.
#define WADREL_PARAMS(num, nm, kind, legacy, params) \
    const ParamDesc kParams##num[] = {params{ParamKind::Int, nullptr, 0}};
WADREL_EVENTS(WADREL_PARAMS)
#undef WADREL_PARAMS

#define WADREL_DESC(num, nm, kind, legacy, params) \
    {num, #nm, EventKind::kind, legacy != 0, kParams##num, int(std::size(kParams##num)) - 1},
const EventDesc kEvents[] = {WADREL_EVENTS(WADREL_DESC)};
#undef WADREL_DESC
#undef WI
#undef WU
#undef WB
#undef WB8
#undef WCOL
#undef WR
#undef WT
#undef WTX
#undef WM3D
#undef WOC
#undef WP
#undef WPA
#undef WLEN
#undef WFRM
#undef WLINE
#undef WORI
#undef WALIGN
#undef WCPOS
#undef WID
#undef WI_KIND
#undef WB_KIND

// Only the number of entries is checked here. EventByNumber takes entry number - 1, so the list
// must also stay in ascending order without gaps.
static_assert(std::size(kEvents) == kTableLength - 1, "every word from 1 to 221 holds one event");

// The sequence runs from 0 to kTableLength - 2, so N + 1 covers events 1 to 221. Slot 0 is null,
// which lets the array be indexed by the event number itself.
template <int... N>
constexpr std::array<Invoker, kTableLength> MakeInvokers(std::integer_sequence<int, N...>)
{
    return {nullptr, &Invoke<N + 1>...};
}
constexpr std::array<Invoker, kTableLength> kInvokers =
    MakeInvokers(std::make_integer_sequence<int, kTableLength - 1>{});

// Slot 0 of xml stays at its defaults, with a null desc. The transparent comparator of byElement
// allows a search by string_view without building a string.
struct EventTables {
    std::array<EventXml, kTableLength> xml;
    std::map<std::string, std::vector<int>, std::less<>> byElement;
};

// The first prefix that matches is removed, and a name that consists of nothing but a prefix is
// returned whole. "endDOMDocument2" gives "DOMDocument2" with isEnd true. The result is a view
// into the caller's text and lives no longer than that.
std::string_view StripPrefix(std::string_view name, bool& isEnd)
{
    isEnd = false;
    for (const char* prefix : {"start", "begin", "end", "add", "set", "append"}) {
        const size_t n = std::strlen(prefix);
        if (name.size() > n && name.substr(0, n) == prefix) {
            isEnd = std::strcmp(prefix, "end") == 0;
            return name.substr(n);
        }
    }
    return name;
}

// The "_A" is removed before the "2", so a name that ends in "2_A" loses both. "startDOMDocument2"
// becomes "DOMDocument", the same element as the form without the digit, and this is what later
// brings both forms into one group.
std::string ElementOf(std::string_view name)
{
    bool isEnd = false;
    std::string_view rest = StripPrefix(name, isEnd);
    if (rest.size() > 2 && rest.substr(rest.size() - 2) == "_A") {
        rest.remove_suffix(2);
    }
    if (rest.size() > 1 && rest.back() == '2') {
        rest.remove_suffix(1);
    }
    return std::string(rest);
}

// "startDOMDocument2" -> "endDOMDocument2"; "startDOMFontItem_A" -> "endDOMFontItem".
std::string EndNameOf(std::string_view start)
{
    // Unlike in ElementOf, a trailing "2" is kept, because the numbered start event is closed by a
    // numbered end event.
    bool isEnd = false;
    std::string_view rest = StripPrefix(start, isEnd);
    if (rest.size() > 2 && rest.substr(rest.size() - 2) == "_A") {
        rest.remove_suffix(2);
    }
    return "end" + std::string(rest);
}

// The table is built once, on the first call, and C++ makes other threads wait for that
// initialisation. It lives until the program ends, so references into it may be kept.
const EventTables& TheTables()
{
    static const EventTables tables = [] {
        EventTables t;
        // All names are collected before any pair is resolved, so an end event is found wherever
        // it stands in the list.
        std::map<std::string, int> byName;
        for (const EventDesc& d : kEvents) {
            byName[d.name] = d.number;
        }
        for (const EventDesc& d : kEvents) {
            EventXml& x = t.xml[d.number];
            x.desc = &d;
            x.alwaysWrite.assign(d.paramCount, false);
            for (int p = 0; p < d.paramCount; ++p) {
                // The texts are stored in parameter order, so index p serves params, attributeOpen
                // and alwaysWrite alike.
                x.attributeOpen.push_back(std::string(" ") + d.params[p].name + "=\"");
            }
            if (d.kind == EventKind::Start || d.kind == EventKind::End || d.kind == EventKind::Leaf) {
                x.element = ElementOf(d.name);
            }
            if (d.kind == EventKind::Start) {
                // A start event without an end event of the derived name makes at() throw, so a
                // new start event must come with its end event.
                x.endNumber = byName.at(EndNameOf(d.name));
            }
        }
        // Where several start events share one end event, as a plain form and its "_A" form would,
        // the last one in the list is recorded.
        for (const EventDesc& d : kEvents) {
            if (d.kind == EventKind::Start) {
                t.xml[t.xml[d.number].endNumber].startNumber = d.number;
            }
        }
        // Elements read by more than one event: the earlier and the later
        // form. The later form is told apart by attributes that only it has;
        // its writer always writes at least one of them.
        std::map<std::string, std::vector<int>> groups;
        for (const EventDesc& d : kEvents) {
            // Legacy events and event 194 do not enter the groups, so EventsForElement does not
            // return them. Their entries in xml are filled all the same.
            if ((d.kind == EventKind::Start || d.kind == EventKind::Leaf) && !d.legacy &&
                d.number != 194) {
                groups[t.xml[d.number].element].push_back(d.number);
            }
        }
        for (auto& [element, numbers] : groups) {
            // More parameters count as the later form, so a new form of an element must add
            // parameters to be tried first.
            std::sort(numbers.begin(), numbers.end(), [](int a, int b) {
                return kEvents[a - 1].paramCount > kEvents[b - 1].paramCount;
            });
            // Each form is compared with the next smaller one. With forms of 9, 7 and 5
            // parameters, 9 is compared with 7 and 7 with 5, and the last gets no extra names.
            for (size_t i = 0; i + 1 < numbers.size(); ++i) {
                const EventDesc& later = kEvents[numbers[i] - 1];
                const EventDesc& earlier = kEvents[numbers[i + 1] - 1];
                std::set<std::string> earlierNames;
                for (int p = 0; p < earlier.paramCount; ++p) {
                    earlierNames.insert(earlier.params[p].name);
                }
                EventXml& x = t.xml[later.number];
                bool marked = false;
                for (int p = 0; p < later.paramCount; ++p) {
                    if (earlierNames.count(later.params[p].name) == 0) {
                        x.extraNames.push_back(later.params[p].name);
                        // Extra texts are marked until the first extra parameter of another kind
                        // is met. With extras text, int, text, only the first text is marked; with
                        // two texts and nothing else, both are.
                        if (!marked && later.params[p].kind == ParamKind::Text) {
                            x.alwaysWrite[p] = true;
                        }
                        marked = marked || later.params[p].kind != ParamKind::Text;
                    }
                }
            }
            t.byElement.emplace(element, numbers);
        }
        return t;
    }();
    return tables;
}

struct PropertyNameEntry {
    int32_t kind;
    const char* name;
};
// Container kinds whose elements carry a name of their own; every other
// kind is written as "property" followed by its number.
constexpr PropertyNameEntry kPropertyNames[] = {
    {4, "characters"},   {10, "elements"},        {13, "fills"},           {15, "filters"},
    {16, "folders"},     {17, "fonts"},           {18, "frames"},          {20, "layers"},
    {21, "matrix"},      {22, "media"},           {29, "persistentData"},  {31, "stroke"},
    {36, "swcCache"},    {37, "symbols"},         {39, "textAttrs"},       {40, "textRuns"},
    {42, "timelines"},   {43, "transformationPoint"}, {55, "publishHistory"},
};

// The value alone does not identify a word: 1 is "bitmap" for FontRendering and "center" for
// Alignment. Both search directions therefore compare the kind too.
struct EventWordEntry {
    ParamKind kind;
    int64_t value;
    const char* word;
};
constexpr EventWordEntry kWords[] = {
    {ParamKind::FontRendering, 0, "device"},
    {ParamKind::FontRendering, 1, "bitmap"},
    {ParamKind::FontRendering, 2, "standard"},
    {ParamKind::FontRendering, 3, "advanced"},
    {ParamKind::FontRendering, 4, "custom"},
    {ParamKind::LineType, 0, "single line"},
    {ParamKind::LineType, 1, "multiline"},
    {ParamKind::LineType, 2, "multiline no wrap"},
    {ParamKind::LineType, 3, "password"},
    {ParamKind::Orientation, 0, "horizontal"},
    {ParamKind::Orientation, 1, "vertical left to right"},
    {ParamKind::Orientation, 2, "vertical right to left"},
    {ParamKind::Alignment, 0, "left"},
    {ParamKind::Alignment, 1, "center"},
    {ParamKind::Alignment, 2, "right"},
    {ParamKind::Alignment, 3, "justify"},
    {ParamKind::CharPosition, 0, "normal"},
    {ParamKind::CharPosition, 1, "superscript"},
    {ParamKind::CharPosition, 2, "subscript"},
};

}  // namespace

const EventDesc* EventByNumber(int number)
{
    if (number < 1 || number >= kTableLength) {
        return nullptr;
    }
    return &kEvents[number - 1];
}

// The number is used without subtracting 1, unlike in EventByNumber, because kInvokers has a null
// slot 0.
Invoker InvokerFor(int number)
{
    if (number < 1 || number >= kTableLength) {
        return nullptr;
    }
    return kInvokers[number];
}

// A number outside the table makes at() throw, and 0 yields the empty entry, whose desc is null.
const EventXml& XmlOf(int number)
{
    return TheTables().xml.at(number);
}

const std::vector<int>& EventsForElement(std::string_view element)
{
    // A static empty list lets the function return a reference even for an unknown element.
    static const std::vector<int> kNone;
    const auto& m = TheTables().byElement;
    auto it = m.find(element);
    return it == m.end() ? kNone : it->second;
}

// Kind 10 gives "elements", and kind 5, which has no name in the table, gives "property5".
std::string PropertyElement(int32_t kind)
{
    for (const PropertyNameEntry& p : kPropertyNames) {
        if (p.kind == kind) {
            return p.name;
        }
    }
    return "property" + std::to_string(kind);
}

// Accepts just the spelling that PropertyElement produces, so each kind has one element name. On
// false, kind is left as it was.
bool PropertyKindOf(std::string_view element, int32_t& kind)
{
    for (const PropertyNameEntry& p : kPropertyNames) {
        if (element == p.name) {
            kind = p.kind;
            return true;
        }
    }
    constexpr std::string_view prefix = "property";
    // The length test also guarantees at least one character after the prefix, which front() below
    // needs.
    if (element.size() <= prefix.size() || element.substr(0, prefix.size()) != prefix) {
        return false;
    }
    std::string_view digits = element.substr(prefix.size());
    bool negative = false;
    if (digits.front() == '-') {
        negative = true;
        digits.remove_prefix(1);
    }
    // Ten digits are enough for any 32-bit value and cannot overflow the 64-bit sum. Leading zeros
    // are refused, since "property05" would be a second spelling of "property5".
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == '0')) {
        return false;
    }
    int64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    v = negative ? -v : v;
    // "property-0" is refused because 0 is written without a sign.
    if (v < INT32_MIN || v > INT32_MAX || (negative && v == 0)) {
        return false;
    }
    // Kinds that have a name of their own are only read under that name.
    for (const PropertyNameEntry& p : kPropertyNames) {
        if (p.kind == v) {
            return false;
        }
    }
    kind = int32_t(v);
    return true;
}

const char* WordFor(ParamKind kind, int64_t value)
{
    for (const EventWordEntry& w : kWords) {
        if (w.kind == kind && w.value == value) {
            return w.word;
        }
    }
    return nullptr;
}

bool ValueForWord(ParamKind kind, std::string_view word, int64_t& value)
{
    for (const EventWordEntry& w : kWords) {
        if (w.kind == kind && word == w.word) {
            value = w.value;
            return true;
        }
    }
    return false;
}

// Narrower than XML itself: ASCII letters, digits, "_", "-" and "." with a letter or "_" first, no
// colon, and at most 256 bytes.
bool IsXmlName(std::string_view name)
{
    if (name.empty() || name.size() > 256) {
        return false;
    }
    auto start = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!start(static_cast<unsigned char>(name[0]))) {
        return false;
    }
    for (unsigned char c : name) {
        if (!(start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.')) {
            return false;
        }
    }
    // Names beginning with "xml" in any letter case are reserved.
    return !(name.size() >= 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l');
}

}  // namespace wadrel::events
