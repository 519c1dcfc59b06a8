// The rich text preview of the stage core: text flows read from their
// markup, edited, written back, described as classic text, and the preview
// class the host calls for each container (see StageCoreVeldspar.h).
#include "Stage/core/StageCoreVeldspar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "Stage/core/StageCore.h"
#include "XKS/VeldsparHandler.h"
#include "XKS/WadrelClient.h"
#include "revozodod/UTF.h"

namespace stagecore {
namespace veldspar {

namespace {

using wadr::CStr;
using wadr::QELTErrorPtr;

const Style kDefaultStyle{};

// ---------------------------------------------------------------------------
// Reading

class StringInput : public xqelt::IQELTInputStream {
public:
    explicit StringInput(const std::string& text) : m_text(text) {}
    std::uint64_t curPos() override { return m_at; }
    std::size_t readBytes(std::uint8_t* buffer, std::size_t length) override
    {
        const std::size_t n = std::min(length, m_text.size() - m_at);
        std::memcpy(buffer, m_text.data() + m_at, n);
        m_at += n;
        return n;
    }

private:
    const std::string& m_text;
    std::size_t m_at = 0;
};

// A leaf's attributes over the style around it: what the leaf leaves at
// its initial value is inherited.
Style Inherit(const Style& outer, const wadr::CVeldsparTextLeafAttrs& leaf)
{
    static const wadr::CVeldsparTextLeafAttrs initial;
    Style s = outer;
    if (leaf.fontFamily && *leaf.fontFamily && std::strcmp(leaf.fontFamily, initial.fontFamily) != 0)
        s.family = leaf.fontFamily;
    const double size = leaf.fontSize.toDouble();
    if (std::isfinite(size) && size != initial.fontSize.toDouble())
        s.size = std::clamp(size, 1.0, 720.0);
    if (leaf.leafCode1 != initial.leafCode1)
        s.bold = leaf.leafCode1 == 1;
    if (leaf.leafCode2 != initial.leafCode2)
        s.italic = leaf.leafCode2 == 1;
    if (leaf.color.m_red || leaf.color.m_green || leaf.color.m_blue)
        s.color = (std::uint32_t(leaf.color.m_red & 0xFF) << 16) | (std::uint32_t(leaf.color.m_green & 0xFF) << 8) |
                  std::uint32_t(leaf.color.m_blue & 0xFF);
    const double height = leaf.lineHeight.value.toDouble();
    if (std::isfinite(height) && height >= 0 &&
        (height != initial.lineHeight.value.toDouble() || leaf.lineHeight.isPercent != initial.lineHeight.isPercent)) {
        s.lineHeight = height;
        s.lineHeightPercent = leaf.lineHeight.isPercent;
    }
    return s;
}

int InheritAlign(int outer, const wadr::CVeldsparParagraphAttrs& paragraph)
{
    return paragraph.paragraphCode3 >= 1 && paragraph.paragraphCode3 <= 3 ? paragraph.paragraphCode3 : outer;
}

class FlowReader : public wadr::IVeldsparHandler {
public:
    explicit FlowReader(Flow& flow) : m_flow(flow) {}

    QELTErrorPtr handleError(xqelt::QELTError_type, const xqelt::QELTError&) override { return nullptr; }
    QELTErrorPtr preserveParser(const void*) override { return nullptr; }
    QELTErrorPtr startTextFlow(const wadr::CTessalGroupAttributes&, const wadr::CVeldsparTextFlowAttrs&,
                               const wadr::CVeldsparParagraphAttrs& paragraph, const wadr::CVeldsparTextLeafAttrs& leaf,
                               const wadr::CWDPrivAttrs*) override
    {
        Push(leaf, paragraph);
        return nullptr;
    }
    QELTErrorPtr endTextFlow() override { return Pop(); }
    QELTErrorPtr start_div(const wadr::CVeldsparTextFlowAttrs&, const wadr::CVeldsparParagraphAttrs& paragraph,
                           const wadr::CVeldsparTextLeafAttrs& leaf, const wadr::CWDPrivAttrs*) override
    {
        Push(leaf, paragraph);
        return nullptr;
    }
    QELTErrorPtr end_div() override { return Pop(); }
    QELTErrorPtr start_p(const wadr::CVeldsparParagraphAttrs& paragraph, const wadr::CVeldsparTextLeafAttrs& leaf,
                         const wadr::CWDPrivAttrs*, bool) override
    {
        Push(leaf, paragraph);
        if (m_paragraphs > 0 || !m_flow.text.empty())
            Append(u"\r");
        ++m_paragraphs;
        m_flow.align.back() = m_aligns.back();
        return nullptr;
    }
    QELTErrorPtr end_p(bool) override { return Pop(); }
    QELTErrorPtr start_span(const wadr::CVeldsparTextLeafAttrs& leaf, const wadr::CWDPrivAttrs*, bool) override
    {
        PushLeaf(leaf);
        return nullptr;
    }
    QELTErrorPtr end_span(bool) override { return Pop(); }
    QELTErrorPtr start_a(const wadr::CVeldsparTextLeafAttrs& leaf, CStr href, CStr target,
                         const wadr::CWDPrivAttrs*) override
    {
        PushLeaf(leaf);
        m_styles.back().url = href ? href : "";
        m_styles.back().target = target ? target : "";
        return nullptr;
    }
    QELTErrorPtr end_a() override { return Pop(); }
    QELTErrorPtr start_tcy(const wadr::CVeldsparTextLeafAttrs& leaf, const wadr::CWDPrivAttrs*) override
    {
        PushLeaf(leaf);
        return nullptr;
    }
    QELTErrorPtr end_tcy() override { return Pop(); }
    QELTErrorPtr addTextLayoutFormat(const wadr::CVeldsparTextLeafAttrs&, const wadr::CWDPrivAttrs*) override
    {
        return nullptr;
    }
    // The formats of links are not text.
    QELTErrorPtr start_linkNormalFormat(const wadr::CWDPrivAttrs*) override { return StartFormat(); }
    QELTErrorPtr end_linkNormalFormat() override { return EndFormat(); }
    QELTErrorPtr start_linkHoverFormat(const wadr::CWDPrivAttrs*) override { return StartFormat(); }
    QELTErrorPtr end_linkHoverFormat() override { return EndFormat(); }
    QELTErrorPtr start_linkActiveFormat(const wadr::CWDPrivAttrs*) override { return StartFormat(); }
    QELTErrorPtr end_linkActiveFormat() override { return EndFormat(); }
    QELTErrorPtr add_br(const wadr::CWDPrivAttrs*) override
    {
        Append(u"\r");
        return nullptr;
    }
    QELTErrorPtr add_tab(const wadr::CWDPrivAttrs*) override
    {
        Append(u"\t");
        return nullptr;
    }
    QELTErrorPtr add_img(const wadr::CVeldsparTextLeafAttrs& leaf, wadr::CVeldsparNumberOrAuto widthKind,
                         const wadr::CVeldsparDoublePercentUnion& width, wadr::CVeldsparNumberOrAuto heightKind,
                         const wadr::CVeldsparDoublePercentUnion& height, CStr source,
                         const wadr::CWDPrivAttrs*) override
    {
        if (m_inFormat || m_flow.text.size() >= kMaxFlowCharacters)
            return nullptr;
        InlineGraphic graphic;
        graphic.source = source ? source : "";
        graphic.widthKind = static_cast<int>(widthKind);
        graphic.heightKind = static_cast<int>(heightKind);
        const double w = width.value.toDouble(), h = height.value.toDouble();
        graphic.width = std::isfinite(w) ? w : 0;
        graphic.height = std::isfinite(h) ? h : 0;
        graphic.widthPercent = width.isPercent;
        graphic.heightPercent = height.isPercent;
        PushLeaf(leaf);
        m_styles.back().inlineIndex = static_cast<int>(m_flow.inlines.size());
        m_flow.inlines.push_back(std::move(graphic));
        Append(u"\uFFFC");
        return Pop();
    }
    QELTErrorPtr appendText(CStr text) override
    {
        AppendMarkupText(text);
        return nullptr;
    }
    QELTErrorPtr appendCDATASection(CStr text) override
    {
        AppendMarkupText(text);
        return nullptr;
    }
    QELTErrorPtr startUnknownVeldsparTag(CStr, const wadr::CWDPrivAttrs*) override
    {
        m_styles.push_back(m_styles.empty() ? kDefaultStyle : m_styles.back());
        m_aligns.push_back(m_aligns.empty() ? 0 : m_aligns.back());
        return nullptr;
    }
    QELTErrorPtr endUnknownVeldsparTag(CStr) override { return Pop(); }

private:
    void Push(const wadr::CVeldsparTextLeafAttrs& leaf, const wadr::CVeldsparParagraphAttrs& paragraph)
    {
        m_styles.push_back(Inherit(m_styles.empty() ? kDefaultStyle : m_styles.back(), leaf));
        m_aligns.push_back(InheritAlign(m_aligns.empty() ? 0 : m_aligns.back(), paragraph));
    }
    void PushLeaf(const wadr::CVeldsparTextLeafAttrs& leaf)
    {
        m_styles.push_back(Inherit(m_styles.empty() ? kDefaultStyle : m_styles.back(), leaf));
        m_aligns.push_back(m_aligns.empty() ? 0 : m_aligns.back());
    }
    QELTErrorPtr Pop()
    {
        if (!m_styles.empty())
            m_styles.pop_back();
        if (!m_aligns.empty())
            m_aligns.pop_back();
        return nullptr;
    }
    QELTErrorPtr StartFormat()
    {
        ++m_inFormat;
        return nullptr;
    }
    QELTErrorPtr EndFormat()
    {
        if (m_inFormat > 0)
            --m_inFormat;
        return nullptr;
    }
    // Line ends and white space of the markup's layout are not text:
    // white space holding a line end is dropped, other line ends are spaces.
    void AppendMarkupText(CStr text)
    {
        if (!text || m_inFormat)
            return;
        std::u16string chars = revozodod::utility::UTF8to16(text);
        const bool blank = std::all_of(chars.begin(), chars.end(), [](char16_t c) {
            return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
        });
        if (blank && chars.find_first_of(u"\r\n") != std::u16string::npos)
            return;
        for (char16_t& c : chars)
            if (c == u'\r' || c == u'\n')
                c = u' ';
        Append(chars);
    }
    void Append(const std::u16string& chars)
    {
        const Style& style = m_styles.empty() ? kDefaultStyle : m_styles.back();
        int index = -1;
        for (std::size_t i = 0; i < m_flow.styles.size() && index < 0; ++i)
            if (m_flow.styles[i] == style)
                index = static_cast<int>(i);
        if (index < 0) {
            index = static_cast<int>(m_flow.styles.size());
            m_flow.styles.push_back(style);
        }
        for (char16_t c : chars) {
            if (m_flow.text.size() >= kMaxFlowCharacters)
                return;
            m_flow.text.push_back(c);
            // A paragraph end belongs to the run it ends.
            m_flow.styleOf.push_back(c == u'\r' && !m_flow.styleOf.empty() ? m_flow.styleOf.back() : index);
            if (c == u'\r')
                m_flow.align.push_back(m_aligns.empty() ? 0 : m_aligns.back());
        }
    }

    Flow& m_flow;
    std::vector<Style> m_styles;
    std::vector<int> m_aligns;
    int m_paragraphs = 0;
    int m_inFormat = 0;
};

// ---------------------------------------------------------------------------
// Writing

std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

std::string Colour(std::uint32_t rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

// XML text or attribute content; characters XML cannot hold are left out.
void Escape(std::string& out, std::u16string_view chars)
{
    std::u16string kept;
    kept.reserve(chars.size());
    for (char16_t c : chars)
        if (c >= 0x20 || c == u'\t')
            kept.push_back(c);
    for (char c : revozodod::utility::UTF16to8(kept)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
}

void Escape(std::string& out, const std::string& utf8)
{
    Escape(out, revozodod::utility::UTF8to16(utf8));
}

void Attribute(std::string& out, const char* name, const std::string& value)
{
    out += ' ';
    out += name;
    out += "=\"";
    Escape(out, value);
    out += '"';
}

const char* AlignmentName(int align)
{
    switch (align) {
    case 1: return "right";
    case 2: return "center";
    case 3: return "justify";
    default: return "left";
    }
}

// The runs of one paragraph: [first, last) of the text, split where the
// style changes.
template <class F>
void ForEachRun(const Flow& flow, int first, int last, F&& run)
{
    int at = first;
    while (at < last) {
        int end = at + 1;
        while (end < last && flow.styleOf[static_cast<std::size_t>(end)] == flow.styleOf[static_cast<std::size_t>(at)])
            ++end;
        run(at, end, flow.styles[static_cast<std::size_t>(flow.styleOf[static_cast<std::size_t>(at)])]);
        at = end;
    }
}

// Each paragraph as [start, end) of the text, without its end.
template <class F>
void ForEachParagraph(const Flow& flow, F&& paragraph)
{
    int start = 0, number = 0;
    for (int i = 0; i <= flow.Length(); ++i) {
        if (i == flow.Length() || flow.text[static_cast<std::size_t>(i)] == u'\r') {
            paragraph(number++, start, i);
            start = i + 1;
        }
    }
}

} // namespace

const Style& Flow::StyleAt(int at) const
{
    if (styleOf.empty())
        return styles.empty() ? kDefaultStyle : styles.front();
    const int i = std::clamp(at - 1, 0, Length() - 1);
    return styles[static_cast<std::size_t>(styleOf[static_cast<std::size_t>(i)])];
}

bool ReadMarkup(const std::string& markup, Flow& out, std::string* error)
{
    out = Flow{};
    if (markup.empty()) {
        if (error)
            *error = "no markup";
        return false;
    }
    Flow read;
    FlowReader reader(read);
    StringInput input(markup);
    wadr::CXKSFile library(nullptr, wadr::kContainerRead);
    xqelt::QELTError* failed = nullptr;
    try {
        failed = library.parseVeldsparStream(&reader, &input);
    } catch (...) {
        if (error)
            *error = "the text flow could not be read";
        return false;
    }
    if (failed) {
        if (error)
            *error = "the text flow could not be read (reader error " + std::to_string(failed->m_type) + "/" +
                     std::to_string(failed->m_number) + ")";
        return false;
    }
    out = std::move(read);
    return true;
}

std::string WriteMarkup(const Flow& flow)
{
    std::string out = "<TextFlow>";
    ForEachParagraph(flow, [&](int number, int start, int end) {
        out += "<p";
        const int align = flow.align[static_cast<std::size_t>(std::min(number, flow.ParagraphCount() - 1))];
        if (align)
            Attribute(out, "paragraphCode3", std::to_string(align));
        out += '>';
        ForEachRun(flow, start, end, [&](int from, int to, const Style& s) {
            if (s.inlineIndex >= 0 && static_cast<std::size_t>(s.inlineIndex) < flow.inlines.size()) {
                const InlineGraphic& g = flow.inlines[static_cast<std::size_t>(s.inlineIndex)];
                for (int i = from; i < to; ++i) {
                    out += "<img";
                    Attribute(out, "source", g.source);
                    if (g.widthKind)
                        Attribute(out, "widthKind", std::to_string(g.widthKind));
                    if (g.width != 0 || g.widthPercent)
                        Attribute(out, "width", Number(g.width) + (g.widthPercent ? "%" : ""));
                    if (g.heightKind)
                        Attribute(out, "heightKind", std::to_string(g.heightKind));
                    if (g.height != 0 || g.heightPercent)
                        Attribute(out, "height", Number(g.height) + (g.heightPercent ? "%" : ""));
                    out += "/>";
                }
                return;
            }
            const bool link = !s.url.empty() || !s.target.empty();
            if (link) {
                out += "<a";
                Attribute(out, "href", s.url);
                Attribute(out, "target", s.target);
                out += '>';
            }
            out += "<span";
            if (s.family != kDefaultStyle.family)
                Attribute(out, "fontFamily", s.family);
            if (s.size != kDefaultStyle.size)
                Attribute(out, "fontSize", Number(s.size));
            if (s.bold)
                Attribute(out, "leafCode1", "1");
            if (s.italic)
                Attribute(out, "leafCode2", "1");
            if (s.color)
                Attribute(out, "color", Colour(s.color));
            if (s.lineHeight != kDefaultStyle.lineHeight || s.lineHeightPercent != kDefaultStyle.lineHeightPercent)
                Attribute(out, "lineHeight", Number(s.lineHeight) + (s.lineHeightPercent ? "%" : ""));
            out += '>';
            // Tabs are elements of their own.
            int piece = from;
            for (int i = from; i <= to; ++i) {
                if (i == to || flow.text[static_cast<std::size_t>(i)] == u'\t') {
                    Escape(out, std::u16string_view(flow.text).substr(static_cast<std::size_t>(piece),
                                                                      static_cast<std::size_t>(i - piece)));
                    if (i < to)
                        out += "<tab/>";
                    piece = i + 1;
                }
            }
            out += "</span>";
            if (link)
                out += "</a>";
        });
        out += "</p>";
    });
    out += "</TextFlow>";
    return out;
}

int RawIndex(const Flow& flow, int paragraph, int index)
{
    int answer = -1;
    ForEachParagraph(flow, [&](int number, int start, int end) {
        if (number == paragraph && index >= 0 && index <= end - start)
            answer = start + index;
    });
    return answer;
}

bool ParagraphAndIndex(const Flow& flow, int raw, int& paragraph, int& index)
{
    paragraph = index = -1;
    ForEachParagraph(flow, [&](int number, int start, int end) {
        if (paragraph < 0 && raw >= start && raw <= end) {
            paragraph = number;
            index = raw - start;
        }
    });
    return paragraph >= 0;
}

void Replace(Flow& flow, int start, int length, const std::u16string& with)
{
    const int size = flow.Length();
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    // Line ends of every kind become paragraph ends.
    std::u16string chars;
    chars.reserve(with.size());
    for (std::size_t i = 0; i < with.size(); ++i) {
        const char16_t c = with[i];
        if (c == u'\r' && i + 1 < with.size() && with[i + 1] == u'\n')
            continue;
        chars.push_back(c == u'\n' ? u'\r' : c);
    }
    const std::size_t room = kMaxFlowCharacters - static_cast<std::size_t>(size - length);
    if (chars.size() > room)
        chars.resize(room);
    Style style = flow.StyleAt(start);
    // Typed characters are text, whatever stands before them.
    style.inlineIndex = -1;
    int index = -1;
    for (std::size_t i = 0; i < flow.styles.size() && index < 0; ++i)
        if (flow.styles[i] == style)
            index = static_cast<int>(i);
    if (index < 0) {
        index = static_cast<int>(flow.styles.size());
        flow.styles.push_back(style);
    }
    // The paragraph ends removed and added, with the alignment of the
    // paragraph each new end splits.
    int paragraph = 0;
    for (int i = 0; i < start; ++i)
        paragraph += flow.text[static_cast<std::size_t>(i)] == u'\r';
    const auto removedEnds = static_cast<std::ptrdiff_t>(
        std::count(flow.text.begin() + start, flow.text.begin() + start + length, u'\r'));
    const auto addedEnds = static_cast<std::ptrdiff_t>(std::count(chars.begin(), chars.end(), u'\r'));
    const int keep = flow.align[static_cast<std::size_t>(paragraph)];
    flow.align.erase(flow.align.begin() + paragraph + 1, flow.align.begin() + paragraph + 1 + removedEnds);
    flow.align.insert(flow.align.begin() + paragraph + 1, static_cast<std::size_t>(addedEnds), keep);
    flow.text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), chars);
    flow.styleOf.erase(flow.styleOf.begin() + start, flow.styleOf.begin() + start + length);
    flow.styleOf.insert(flow.styleOf.begin() + start, chars.size(), index);
    const int caret = start + static_cast<int>(chars.size());
    flow.selStart = flow.selEnd = caret;
}

bool RemoveInlineGraphic(Flow& flow, const std::string& source)
{
    bool removed = false;
    for (int i = flow.Length() - 1; i >= 0; --i) {
        const Style& s = flow.styles[static_cast<std::size_t>(flow.styleOf[static_cast<std::size_t>(i)])];
        if (s.inlineIndex >= 0 && static_cast<std::size_t>(s.inlineIndex) < flow.inlines.size() &&
            flow.inlines[static_cast<std::size_t>(s.inlineIndex)].source == source) {
            flow.text.erase(static_cast<std::size_t>(i), 1);
            flow.styleOf.erase(flow.styleOf.begin() + i);
            flow.selStart -= flow.selStart > i;
            flow.selEnd -= flow.selEnd > i;
            removed = true;
        }
    }
    return removed;
}

std::string FontString(const Flow& flow, int start, int end)
{
    start = std::clamp(start, 0, flow.Length());
    end = std::clamp(end, start, flow.Length());
    std::string out;
    ForEachRun(flow, start, end, [&](int from, int to, const Style& s) {
        if (s.inlineIndex >= 0)
            return;
        if (!out.empty())
            out += ';';
        out += std::to_string(from) + "," + std::to_string(to) + "," + s.family + "," + (s.bold ? "1" : "0") + "," +
               (s.italic ? "1" : "0") + "," + Number(s.size);
    });
    return out;
}

std::string Properties(const Flow& flow)
{
    const Style& s = flow.StyleAt(std::min(flow.selStart, flow.selEnd) + 1);
    int paragraph = 0, index = 0;
    ParagraphAndIndex(flow, std::min(flow.selStart, flow.selEnd), paragraph, index);
    const int align = flow.align[static_cast<std::size_t>(std::max(0, paragraph))];
    static const char* const kAlign[] = {"start", "end", "center", "justify"};
    return "char/fontFamily\t" + s.family + "\nchar/fontSize\t" + Number(s.size) + "\nchar/fontWeight\t" +
           (s.bold ? "bold" : "normal") + "\nchar/fontStyle\t" + (s.italic ? "italic" : "normal") + "\nchar/color\t" +
           Colour(s.color) + "\npar/textAlign\t" + kAlign[std::clamp(align, 0, 3)] + "\n";
}

bool SetProperty(Flow& flow, const std::string& name, const std::string& value)
{
    if (name == "par/textAlign") {
        static const char* const kAlign[] = {"start", "end", "center", "justify"};
        int code = -1;
        for (int i = 0; i < 4; ++i)
            if (value == kAlign[i] || (i == 0 && value == "left") || (i == 1 && value == "right"))
                code = i;
        if (code < 0)
            return false;
        int first = 0, last = 0, dummy = 0;
        ParagraphAndIndex(flow, std::min(flow.selStart, flow.selEnd), first, dummy);
        ParagraphAndIndex(flow, std::max(flow.selStart, flow.selEnd), last, dummy);
        for (int p = std::max(0, first); p <= last && p < flow.ParagraphCount(); ++p)
            flow.align[static_cast<std::size_t>(p)] = code;
        return true;
    }
    Style change;
    auto apply = [&](Style& s) -> bool {
        if (name == "char/fontFamily") {
            if (value.empty())
                return false;
            s.family = value;
        } else if (name == "char/fontSize") {
            char* end = nullptr;
            const double size = std::strtod(value.c_str(), &end);
            if (end == value.c_str() || !std::isfinite(size) || size < 1 || size > 720)
                return false;
            s.size = size;
        } else if (name == "char/fontWeight") {
            s.bold = value == "bold";
        } else if (name == "char/fontStyle") {
            s.italic = value == "italic";
        } else if (name == "char/color") {
            const std::string digits = value.size() > 0 && value[0] == '#' ? value.substr(1) : value;
            char* end = nullptr;
            const unsigned long rgb = std::strtoul(digits.c_str(), &end, 16);
            if (digits.empty() || *end)
                return false;
            s.color = static_cast<std::uint32_t>(rgb & 0xFFFFFF);
        } else {
            return false;
        }
        return true;
    };
    if (!apply(change))
        return false;
    int from = std::min(flow.selStart, flow.selEnd), to = std::max(flow.selStart, flow.selEnd);
    if (from == to) {
        from = 0;
        to = flow.Length();
    }
    for (int i = from; i < to; ++i) {
        Style s = flow.styles[static_cast<std::size_t>(flow.styleOf[static_cast<std::size_t>(i)])];
        apply(s);
        auto it = std::find(flow.styles.begin(), flow.styles.end(), s);
        if (it == flow.styles.end())
            it = flow.styles.insert(flow.styles.end(), s);
        flow.styleOf[static_cast<std::size_t>(i)] = static_cast<int>(it - flow.styles.begin());
    }
    // A flow without characters keeps the style text typed into it takes:
    // every property set on it goes there.
    if (flow.text.empty()) {
        if (flow.styles.empty())
            flow.styles.emplace_back();
        apply(flow.styles.front());
    }
    return true;
}

std::string ClassicDescription(const Flow& flow, double x, double y, double width, double height, bool inlinePlaces)
{
    if (flow.text.empty())
        return std::string();
    std::string out = "<DOMStaticText";
    Attribute(out, "left", Number(x));
    Attribute(out, "top", Number(y));
    Attribute(out, "width", Number(width));
    Attribute(out, "height", Number(height));
    out += ">";
    ForEachParagraph(flow, [&](int number, int start, int end) {
        const int align = flow.align[static_cast<std::size_t>(std::min(number, flow.ParagraphCount() - 1))];
        out += "<textRuns>";
        auto run = [&](int from, int to, const Style& s) {
            out += "<DOMTextRun><characters>";
            Escape(out, std::u16string_view(flow.text).substr(static_cast<std::size_t>(from),
                                                              static_cast<std::size_t>(to - from)));
            out += "</characters><textAttrs><DOMTextAttrs";
            Attribute(out, "alignment", AlignmentName(align));
            if (s.bold)
                Attribute(out, "bold", "true");
            if (s.italic)
                Attribute(out, "italic", "true");
            Attribute(out, "face", s.family);
            Attribute(out, "fillColor", Colour(s.color));
            Attribute(out, "leading", Number(s.Leading()));
            Attribute(out, "size", Number(s.size));
            if (!s.url.empty())
                Attribute(out, "url", s.url);
            if (!s.target.empty())
                Attribute(out, "target", s.target);
            out += "/></textAttrs></DOMTextRun>";
        };
        if (start == end)
            run(start, end, flow.StyleAt(start + 1));   // an empty paragraph keeps its end
        else
            ForEachRun(flow, start, end, [&](int from, int to, const Style& s) {
                if (s.inlineIndex < 0 || inlinePlaces)
                    run(from, to, s);
            });
        out += "</textRuns>";
    });
    out += "</DOMStaticText>";
    return out;
}

std::string InlineGraphics(const Flow& flow)
{
    std::string out;
    for (int i = 0; i < flow.Length(); ++i) {
        const Style& s = flow.styles[static_cast<std::size_t>(flow.styleOf[static_cast<std::size_t>(i)])];
        if (s.inlineIndex < 0 || static_cast<std::size_t>(s.inlineIndex) >= flow.inlines.size())
            continue;
        const InlineGraphic& g = flow.inlines[static_cast<std::size_t>(s.inlineIndex)];
        out += g.source + "\t" + Number(g.width) + (g.widthPercent ? "%" : "") + "\t" + Number(g.height) +
               (g.heightPercent ? "%" : "") + "\n";
    }
    return out;
}

} // namespace veldspar

// ---------------------------------------------------------------------------
// The preview class

namespace veldsparpreview {

using veldspar::Flow;

// What a preview keeps of its container.
struct PreviewState {
    QXAtom host = 0;           // the container's host object
    std::int64_t id = 0;       // its stage player identifier
    std::string source;        // the markup the flow was read from
    bool loaded = false, valid = false, edited = false;
    Flow flow;
    std::vector<QXAtom> instances;
};

// One edit of the stage's undo: the preview and its flow before and after.
struct Operation {
    QXAtom preview = 0;
    Flow before, after;
};

// What the player keeps of rich text: the edits by generation and the
// previews by container identifier.
struct PlayerState {
    std::map<std::int64_t, Operation> operations;
    std::map<std::int64_t, QXAtom> previews;
};
// The stage's undo keeps at most this many edits, holding at most this many
// characters of flows between them; the oldest go first.
constexpr std::size_t kMaxOperations = 512;
constexpr std::size_t kMaxOperationCharacters = std::size_t(32) << 20;

void Record(PlayerState& state, std::int64_t generation, Operation op)
{
    state.operations[generation] = std::move(op);
    std::size_t held = 0;
    for (const auto& [number, kept] : state.operations)
        held += kept.before.text.size() + kept.after.text.size();
    while (state.operations.size() > 1 &&
           (state.operations.size() > kMaxOperations || held > kMaxOperationCharacters)) {
        const Operation& oldest = state.operations.begin()->second;
        held -= oldest.before.text.size() + oldest.after.text.size();
        state.operations.erase(state.operations.begin());
    }
}

PreviewState& StateOf(Object& self)
{
    if (!self.native)
        self.native = std::make_shared<PreviewState>();
    return *static_cast<PreviewState*>(self.native.get());
}

PlayerState* PlayerStateOf(Player& p)
{
    Object* root = p.heap().ObjectOf(p.Root());
    if (!root)
        return nullptr;
    if (!root->native)
        root->native = std::make_shared<PlayerState>();
    return static_cast<PlayerState*>(root->native.get());
}

std::int64_t Int(Player& p, const Args& a, int i)
{
    return p.heap().ToInteger(a[i]);
}
int Index(Player& p, const Args& a, int i)
{
    return static_cast<int>(std::clamp<std::int64_t>(Int(p, a, i), -0x7FFFFFFF, 0x7FFFFFFF));
}

std::string HostText(Player& p, QXAtom host, const char* property)
{
    QXAtom value = 0;
    if (p.GetProperty(host, property, value) != 0)
        return std::string();
    return p.heap().StringOf(value) ? *p.heap().StringOf(value) : std::string();
}

// The flow of the container, read again when its markup changed on the
// host's side; false without a container or with markup that is no flow.
bool Current(Player& p, PreviewState& s)
{
    if (!s.host)
        return false;
    const std::string markup = HostText(p, s.host, "1");
    if (!s.loaded || markup != s.source) {
        const int start = s.flow.selStart, end = s.flow.selEnd;
        // A new container has no markup yet: an empty flow, which takes text.
        s.valid = markup.empty() || veldspar::ReadMarkup(markup, s.flow);
        if (markup.empty())
            s.flow = Flow{};
        s.flow.selStart = std::clamp(start, 0, s.flow.Length());
        s.flow.selEnd = std::clamp(end, 0, s.flow.Length());
        s.source = markup;
        s.loaded = true;
        s.edited = false;
    }
    return s.valid;
}

QXAtom Text(Player& p, const std::u16string& text)
{
    return p.heap().String(revozodod::utility::UTF16to8(text), false);
}

// An edit of the flow, recorded under the player's generation.
template <class F>
void Edit(Player& p, Object& self, PreviewState& s, F&& change)
{
    Operation op;
    op.preview = self.self;
    op.before = s.flow;
    change(s.flow);
    op.after = s.flow;
    s.edited = true;
    if (PlayerState* state = PlayerStateOf(p))
        Record(*state, p.undoGeneration, std::move(op));
    ++p.undoGeneration;
}

#define PREVIEW_OR_DEFAULT(value)                 \
    PreviewState& s = StateOf(self);              \
    if (!Current(p, s)) {                         \
        r = value;                                \
        return 0;                                 \
    }

std::int32_t SetContainer(Player& p, Object& self, const Args& a, QXAtom&)
{
    PreviewState& s = StateOf(self);
    Object* host = p.heap().ObjectOf(a[1]);
    if (!host || !host->extension)
        return 1;
    s.host = a[1];
    s.loaded = false;
    QXAtom id = 0;
    if (p.GetProperty(s.host, "6", id) == 0)
        s.id = p.heap().ToInteger(id);
    if (PlayerState* state = PlayerStateOf(p); state && s.id > 0)
        state->previews[s.id] = self.self;
    return 0;
}

std::int32_t AddInstance(Player& p, Object& self, const Args& a, QXAtom&)
{
    PreviewState& s = StateOf(self);
    if (p.heap().ObjectOf(a[1]) && std::find(s.instances.begin(), s.instances.end(), a[1]) == s.instances.end())
        s.instances.push_back(a[1]);
    return 0;
}

std::int32_t CleanUpInstance(Player&, Object& self, const Args& a, QXAtom&)
{
    PreviewState& s = StateOf(self);
    s.instances.erase(std::remove(s.instances.begin(), s.instances.end(), a[1]), s.instances.end());
    return 0;
}

std::int32_t CleanUpInstances(Player&, Object& self, const Args&, QXAtom&)
{
    StateOf(self).instances.clear();
    return 0;
}

// The markup after edits; null while the host's markup is still the flow.
std::int32_t GetDataFromAS(Player& p, Object& self, const Args&, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(Heap::kNull)
    if (!s.edited) {
        r = Heap::kNull;
        return 0;
    }
    // The host keeps this markup now: it is no change of the host's to be
    // read again (an undo of the stage after this stays undone).
    s.source = veldspar::WriteMarkup(s.flow);
    r = p.heap().String(s.source, false);
    return 0;
}

std::int32_t UpdateRawBounds(Player&, Object&, const Args&, QXAtom& r)
{
    r = Heap::kTrue;   // the layout follows the box
    return 0;
}

std::int32_t GetTextInFlow(Player& p, Object& self, const Args&, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(Heap::kNull)
    r = Text(p, s.flow.text);
    return 0;
}

std::int32_t GetTextAfterParagraphPosition(Player& p, Object& self, const Args& a, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(Heap::kNull)
    const int raw = veldspar::RawIndex(s.flow, Index(p, a, 2), Index(p, a, 3));
    r = Text(p, raw < 0 ? std::u16string() : s.flow.text.substr(static_cast<std::size_t>(raw)));
    return 0;
}

std::int32_t GetRawIndex(Player& p, Object& self, const Args& a, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(p.heap().Integer(-1))
    r = p.heap().Integer(veldspar::RawIndex(s.flow, Index(p, a, 2), Index(p, a, 3)));
    return 0;
}

std::int32_t SetSelection(Player& p, Object& self, const Args& a, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(0)
    s.flow.selStart = std::clamp(Index(p, a, 2), 0, s.flow.Length());
    s.flow.selEnd = std::clamp(Index(p, a, 3), 0, s.flow.Length());
    return 0;
}

std::int32_t GetParagraphAndIndex(Player& p, Object& self, const Args& a, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(Heap::kNull)
    int paragraph = -1, index = -1;
    veldspar::ParagraphAndIndex(s.flow, Index(p, a, 2), paragraph, index);
    r = p.Create("Object", {});
    if (Object* answer = p.heap().ObjectOf(r)) {
        answer->props["parNum"] = p.heap().Integer(paragraph);
        answer->props["posInPar"] = p.heap().Integer(index);
    }
    return 0;
}

std::int32_t ReplaceWord(Player& p, Object& self, const Args& a, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(0)
    const std::u16string word = revozodod::utility::UTF8to16(p.heap().ToText(a[2]));
    const int start = Index(p, a, 3), length = Index(p, a, 4);
    Edit(p, self, s, [&](Flow& flow) { veldspar::Replace(flow, start, length, word); });
    return 0;
}

std::int32_t DeleteWord(Player& p, Object& self, const Args& a, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(0)
    const int start = Index(p, a, 2), length = Index(p, a, 3);
    Edit(p, self, s, [&](Flow& flow) { veldspar::Replace(flow, start, length, std::u16string()); });
    return 0;
}

std::int32_t SetTextPropertyValue(Player& p, Object& self, const Args& a, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(Heap::kFalse)
    const std::string name = p.heap().ToText(a[2]), value = p.heap().ToText(a[3]);
    Flow changed = s.flow;
    if (!veldspar::SetProperty(changed, name, value)) {
        r = Heap::kFalse;
        return 0;
    }
    Edit(p, self, s, [&](Flow& flow) { flow = std::move(changed); });
    r = Heap::kTrue;
    return 0;
}

std::int32_t GetLength(Player& p, Object& self, const Args&, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(p.heap().Integer(-1))
    r = p.heap().Integer(s.flow.Length());
    return 0;
}

std::int32_t IsRange(Player& p, Object& self, const Args&, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(Heap::kFalse)
    r = p.heap().Bool(s.flow.selStart != s.flow.selEnd);
    return 0;
}

std::int32_t GetStartSelection(Player& p, Object& self, const Args&, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(p.heap().Integer(-1))
    r = p.heap().Integer(s.flow.selStart);
    return 0;
}

std::int32_t GetEndSelection(Player& p, Object& self, const Args&, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(p.heap().Integer(-1))
    r = p.heap().Integer(s.flow.selEnd);
    return 0;
}

std::int32_t GetFontString(Player& p, Object& self, const Args& a, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(Heap::kNull)
    r = p.heap().String(veldspar::FontString(s.flow, Index(p, a, 2), Index(p, a, 3)), false);
    return 0;
}

std::int32_t ClassicProperties(Player& p, Object& self, const Args& a, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(Heap::kNull)
    // The box's size in pixels (the host's raw bounds).
    double box[4] = {0, 0, 0, 0};
    QXAtom rect = 0;
    if (p.GetProperty(s.host, "7", rect) == 0) {
        const char* names[4] = {"x", "y", "width", "height"};
        for (int i = 0; i < 4; ++i) {
            QXAtom v = 0;
            if (p.GetProperty(rect, names[i], v) == 0)
                box[i] = p.heap().ToNumber(v);
        }
    }
    // The text is laid out in the box's own space, under the container's
    // matrix (which places the box's corner): at the origin.
    // Asked for the stage's own layout, inline graphics keep their places.
    const bool inlinePlaces = a[2] == Heap::kTrue;
    r = p.heap().String(veldspar::ClassicDescription(s.flow, 0, 0, box[2], box[3], inlinePlaces), false);
    return 0;
}

std::int32_t GetInlineGraphics(Player& p, Object& self, const Args&, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(Heap::kNull)
    r = p.heap().String(veldspar::InlineGraphics(s.flow), false);
    return 0;
}

// An inline object of the container changed: the element that shows it is
// measured again when the stage next lays the flow out. True when the
// flow shows that object.
std::int32_t RefreshInlineGraphicElement(Player& p, Object& self, const Args& a, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(Heap::kFalse)
    const std::string source = std::to_string(Int(p, a, 2));
    bool shown = false;
    for (const veldspar::InlineGraphic& g : s.flow.inlines)
        shown = shown || g.source == source;
    r = shown ? Heap::kTrue : Heap::kFalse;
    return 0;
}

std::int32_t ControllerHasText(Player& p, Object& self, const Args&, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(Heap::kFalse)
    r = p.heap().Bool(!s.flow.text.empty());
    return 0;
}

std::int32_t False(Player&, Object&, const Args&, QXAtom& r)
{
    r = Heap::kFalse;
    return 0;
}

std::int32_t Nothing(Player&, Object&, const Args&, QXAtom&)
{
    return 0;
}

// An inline object leaves the container: its graphics leave the flow (one
// edit of the stage's undo).
std::int32_t RemoveILGFromFlow(Player& p, Object& self, const Args& a, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(0)
    const std::string source = std::to_string(Int(p, a, 2));
    Flow changed = s.flow;
    if (veldspar::RemoveInlineGraphic(changed, source))
        Edit(p, self, s, [&](Flow& flow) { flow = std::move(changed); });
    return 0;
}

// Two containers linked: each keeps the text of its own markup.
std::int32_t AddPrevNextXn(Player& p, Object& self, const Args&, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(Heap::kFalse)
    r = Heap::kTrue;
    return 0;
}

// The properties the listed containers (an array of their identifiers)
// share: a line of the first one's properties stays when every other one
// has it, else its value is empty.
std::int32_t GetObjectTextProperties(Player& p, Object&, const Args& a, QXAtom& r)
{
    r = Heap::kNull;
    PlayerState* state = PlayerStateOf(p);
    Object* list = p.heap().ObjectOf(a[1]);
    if (!state || !list)
        return 0;
    std::vector<std::string> lines;
    bool first = true;
    for (QXAtom element : list->elements) {
        auto it = state->previews.find(p.heap().ToInteger(element));
        Object* preview = it == state->previews.end() ? nullptr : p.heap().ObjectOf(it->second);
        if (!preview)
            continue;
        PreviewState& s = StateOf(*preview);
        if (!Current(p, s))
            continue;
        std::vector<std::string> mine;
        const std::string text = veldspar::Properties(s.flow);
        for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
            end = text.find('\n', at);
            mine.push_back(text.substr(at, end - at));
        }
        if (first) {
            lines = mine;
            first = false;
            continue;
        }
        for (std::string& line : lines)
            if (std::find(mine.begin(), mine.end(), line) == mine.end())
                line = line.substr(0, line.find('\t') + 1);
    }
    if (first)
        return 0;
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    r = p.heap().String(out, false);
    return 0;
}

// The root's undo of rich text edits: an operation undone or redone puts
// its preview's flow back as it was before it, and that is itself an
// operation under the generation then current.
std::int32_t RevertOperation(Player& p, Object&, const Args& a, QXAtom&)
{
    PlayerState* state = PlayerStateOf(p);
    const std::int64_t generation = p.undoGeneration++;
    if (!state)
        return 0;
    auto it = state->operations.find(p.heap().ToInteger(a[1]));
    if (it == state->operations.end())
        return 0;
    Object* preview = p.heap().ObjectOf(it->second.preview);
    if (!preview)
        return 0;
    PreviewState& s = StateOf(*preview);
    Operation back;
    back.preview = it->second.preview;
    back.before = it->second.after;
    back.after = it->second.before;
    s.flow = it->second.before;
    s.edited = true;
    Record(*state, generation, std::move(back));
    return 0;
}

// The engine is part of the stage core: ready as soon as it is asked.
std::int32_t InitializeVeldspar(Player& p, Object& self, const Args& a, QXAtom& r)
{
    self.props["last"] = a[1];
    r = PlayerStateOf(p) ? Heap::kTrue : Heap::kFalse;
    return 0;
}

std::int32_t RetireOperation(Player& p, Object&, const Args& a, QXAtom&)
{
    if (PlayerState* state = PlayerStateOf(p))
        state->operations.erase(p.heap().ToInteger(a[1]));
    return 0;
}

} // namespace veldsparpreview

void AddVeldsparClasses(ClassTable& table, Class& root)
{
    using namespace veldsparpreview;
    Class& preview = table.Add("ks.text.PreviewManager", table.Find("Object"));
    auto& m = preview.methods;
    m["setContainer"] = SetContainer;
    m["addInstance"] = AddInstance;
    m["cleanUpInstance"] = CleanUpInstance;
    m["cleanUpInstances"] = CleanUpInstances;
    m["getDataFromAS"] = GetDataFromAS;
    m["updateRawBounds"] = UpdateRawBounds;
    m["fixDataForChangedXns"] = Nothing;
    m["getTextInFlow"] = GetTextInFlow;
    m["getTextAfterParagraphPosition"] = GetTextAfterParagraphPosition;
    m["getRawIndex"] = GetRawIndex;
    m["setSelection"] = SetSelection;
    m["getParagraphAndIndex"] = GetParagraphAndIndex;
    m["replaceWord"] = ReplaceWord;
    m["deleteWord"] = DeleteWord;
    m["getLength"] = GetLength;
    m["isRange"] = IsRange;
    m["getStartSelection"] = GetStartSelection;
    m["getEndSelection"] = GetEndSelection;
    m["getFontString"] = GetFontString;
    m["getVeldspar2ClassicPropertiesString"] = ClassicProperties;
    m["containerControllerHasText"] = ControllerHasText;
    m["getIsEditable"] = False;
    m["getIsPassword"] = False;
    m["getIsVertical"] = False;
    m["getIsPointText"] = False;
    m["isIMEComposing"] = False;
    m["addPrevNextXn"] = AddPrevNextXn;
    m["setTextPropertyValue"] = SetTextPropertyValue;
    m["SetTextPropertyValue"] = SetTextPropertyValue;
    m["removeILGFromFlow"] = RemoveILGFromFlow;
    m["RemoveILGFromFlow"] = RemoveILGFromFlow;
    m["UndoManagerCall"] = Nothing;
    m["refreshInlineGraphicElement"] = RefreshInlineGraphicElement;
    m["getInlineGraphics"] = GetInlineGraphics;
    m["undoManagerCall"] = Nothing;
    m["propagateContainerProps"] = Nothing;
    m["endTransaction"] = Nothing;
    m["GetObjectTextProperties"] = GetObjectTextProperties;
    m["ChangedConnection"] = Nothing;

    root.methods["Undo"] = RevertOperation;
    root.methods["Redo"] = RevertOperation;
    root.methods["RetireOperation"] = RetireOperation;
    root.methods["InitializeVeldspar"] = InitializeVeldspar;
}

} // namespace stagecore
