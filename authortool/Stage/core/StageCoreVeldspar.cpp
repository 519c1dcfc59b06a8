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

#include <unicode/casemap.h>
#include <unicode/edits.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "Stage/core/StageCore.h"
#include "XKS/VeldsparHandler.h"
#include "XKS/WadrelClient.h"
#include "mivrel/String.h"
#include "revozodod/UTF.h"

namespace stagecore {
namespace veldspar {

namespace {

using wadr::CStr;
using wadr::QELTErrorPtr;

const Style kDefaultStyle{};
const ParagraphFormat kDefaultParagraph{};

// The attributes that are words, each kept as the index of its word, held
// in a code of the markup's records; a code's initial value is the index
// of the word a flow has unless it says otherwise.
struct CharacterCode {
    const char* property;
    std::int32_t wadr::CVeldsparTextLeafAttrs::*member;
    const char* attribute;
    std::vector<const char*> words;
    int initial;
};
const char* const kBaselines[] = {"roman", "ascent", "descent", "ideographicTop", "ideographicCenter",
                                  "ideographicBottom"};
std::vector<const char*> Baselines(const char* first)
{
    std::vector<const char*> words{first};
    words.insert(words.end(), std::begin(kBaselines), std::end(kBaselines));
    return words;
}
const std::vector<CharacterCode>& CharacterCodes()
{
    using L = wadr::CVeldsparTextLeafAttrs;
    static const std::vector<CharacterCode> codes = {
        {"char/kerning", &L::leafCode3, "leafCode3", {"off", "on", "auto"}, 2},
        {"char/textDecoration", &L::leafCode4, "leafCode4", {"none", "underline"}, 0},
        {"char/textRotation", &L::leafCode5, "leafCode5", {"rotate0", "rotate90", "auto", "rotate180", "rotate270"}, 2},
        {"char/typographicCase", &L::leafCode6, "leafCode6",
         {"default", "uppercase", "lowercase", "capsToSmallCaps", "lowercaseToSmallCaps"}, 0},
        {"char/digitCase", &L::leafCode8, "leafCode8", {"default", "lining", "oldStyle"}, 0},
        {"char/digitWidth", &L::leafCode9, "leafCode9", {"default", "proportional", "tabular"}, 0},
        {"char/dominantBaseline", &L::leafCode10, "leafCode10", Baselines("auto"), 0},
        {"char/alignmentBaseline", &L::leafCode11, "leafCode11", Baselines("useDominantBaseline"), 0},
        {"char/breakOpportunity", &L::leafCode12, "leafCode12", {"auto", "all", "any", "none"}, 0},
        {"char/ligatureLevel", &L::leafCode13, "leafCode13", {"minimum", "common", "uncommon", "exotic"}, 1},
        {"tcy/tcy", &L::leafCode14, "leafCode14", {"false", "true"}, 0},
    };
    return codes;
}

struct ParagraphCode {
    const char* property;
    std::int32_t wadr::CVeldsparParagraphAttrs::*member;
    const char* attribute;
    std::vector<const char*> words;
};
const std::vector<ParagraphCode>& ParagraphCodes()
{
    using P = wadr::CVeldsparParagraphAttrs;
    static const std::vector<ParagraphCode> codes = {
        {"par/textAlignLast", &P::paragraphCode4, "paragraphCode4", {"start", "end", "center", "justify"}},
        {"par/direction", &P::paragraphCode5, "paragraphCode5", {"ltr", "rtl"}},
        {"par/textJustify", &P::paragraphCode6, "paragraphCode6", {"interWord", "distribute"}},
        {"par/justificationRule", &P::paragraphCode1, "paragraphCode1", {"auto", "space", "eastAsian"}},
        {"par/justificationStyle", &P::paragraphCode2, "paragraphCode2",
         {"auto", "prioritizeLeastAdjustment", "pushInKinsoku", "pushOutOnly"}},
        {"par/leadingModel", &P::paragraphCode7, "paragraphCode7",
         {"auto", "romanUp", "ideographicTopUp", "ideographicCenterUp", "ideographicTopDown", "ideographicCenterDown",
          "ascentDescentUp"}},
    };
    return codes;
}

struct ContainerCode {
    const char* property;
    std::int32_t wadr::CVeldsparTextFlowAttrs::*member;
    const char* attribute;
    std::vector<const char*> words;
    int initial;
};
// The first baseline's code: 0 a number of points, else its word.
constexpr int kFirstBaselineCode = 1;
// The horizontal-in-vertical code among the character codes.
constexpr int kTcyCode = 10;
// The kerning code among the character codes.
constexpr int kKerningCode = 0;
// The case code among the character codes.
constexpr int kCaseCode = 3;
// The break opportunity among the character codes, the line breaks among
// the container codes.
constexpr int kBreakCode = 8;
// The dominant and alignment baselines among the character codes.
constexpr int kDominantBaselineCode = 6;
constexpr int kAlignmentBaselineCode = 7;
constexpr int kLineBreakCode = 3;
// The underline code among the character codes.
constexpr int kDecorationCode = 1;
// The digit forms and the ligature level among the character codes.
constexpr int kDigitCaseCode = 4;
constexpr int kDigitWidthCode = 5;
constexpr int kLigatureCode = 9;
const std::vector<ContainerCode>& ContainerCodes()
{
    using F = wadr::CVeldsparTextFlowAttrs;
    static const std::vector<ContainerCode> codes = {
        {"cont/verticalAlign", &F::flowCode9, "flowCode9", {"top", "middle", "bottom", "justify", "inherit"}, 0},
        {"cont/firstBaselineOffset", &F::flowCode10, "flowCode10", {"", "auto", "ascent", "lineHeight"}, 1},
        {"flow/blockProgression", &F::flowCode11, "flowCode11", {"rl", "tb"}, 1},
        {"flow/lineBreak", &F::flowCode12, "flowCode12", {"toFit", "explicit"}, 0},
        {"flow/direction", &F::flowCode6, "flowCode6", {"ltr", "rtl"}, 0},
    };
    return codes;
}

// The settings of the text object as a whole, kept on the flow under these
// attribute names, with what a flow that names none has.
struct ObjectSetting {
    const char* property;
    const char* attribute;
    const char* initial;
};
const std::vector<ObjectSetting>& ObjectSettings()
{
    static const std::vector<ObjectSetting> settings = {
        {"sc/editPolicy", "objectEditPolicy", "readSelect"},
        {"sc/antiAliasType", "objectAntiAliasType", "advanced"},
        {"sc/embedFonts", "objectEmbedFonts", "true"},
        {"sc/paddingLock", "objectPaddingLock", "false"},
        {"sc/borderWidth", "objectBorderWidth", "0"},
        {"sc/borderColor", "objectBorderColor", "none"},
        {"sc/borderAlpha", "objectBorderAlpha", "1"},
        {"sc/backgroundColor", "objectBackgroundColor", "none"},
        {"sc/backgroundAlpha", "objectBackgroundAlpha", "1"},
        {"sc/multiline", "objectMultiline", "true"},
        {"sc/displayAsPassword", "objectDisplayAsPassword", "false"},
        {"sc/maxChars", "objectMaxChars", "0"},
        {"sc/isPointText", "objectIsPointText", "false"},
    };
    return settings;
}

// A setting of the text object as the flow has it: its own value, else
// what a flow that names none has.
std::string ObjectValue(const ContainerFormat& c, const char* property)
{
    for (const auto& [name, value] : c.object)
        if (name == property)
            return value;
    for (const ObjectSetting& setting : ObjectSettings())
        if (std::strcmp(setting.property, property) == 0)
            return setting.initial;
    return std::string();
}

int WordIndex(const std::vector<const char*>& words, const std::string& value)
{
    for (std::size_t i = 0; i < words.size(); ++i)
        if (*words[i] && value == words[i])
            return static_cast<int>(i);
    return -1;
}

bool Differs(const wadr::CVeldsparDoublePercentUnion& a, const wadr::CVeldsparDoublePercentUnion& b)
{
    return a.value.toDouble() != b.value.toDouble() || a.isPercent != b.isPercent;
}

std::uint32_t Rgb(const wadr::CKSColor& c)
{
    return (std::uint32_t(c.m_red & 0xFF) << 16) | (std::uint32_t(c.m_green & 0xFF) << 8) |
           std::uint32_t(c.m_blue & 0xFF);
}

double Finite(double value, double otherwise)
{
    return std::isfinite(value) ? value : otherwise;
}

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
    if (leaf.textAlpha.toDouble() != initial.textAlpha.toDouble())
        s.alpha = std::clamp(Finite(leaf.textAlpha.toDouble(), 1), 0.0, 1.0);
    if (Differs(leaf.trackingRight, initial.trackingRight)) {
        s.tracking = Finite(leaf.trackingRight.value.toDouble(), 0);
        s.trackingPercent = leaf.trackingRight.isPercent;
    }
    const int shiftCode = leaf.baselineShiftCode;
    if (shiftCode == 1 || shiftCode == 2) {
        s.shiftCode = shiftCode;
        s.shift = 0;
    } else if (const bool percent = shiftCode == kShiftPercent || leaf.baselineShift.isPercent;
               percent || leaf.baselineShift.value.toDouble() != 0) {
        s.shiftCode = percent ? kShiftPercent : 0;
        s.shift = Finite(leaf.baselineShift.value.toDouble(), 0);
    }
    if (leaf.locale && *leaf.locale && std::strcmp(leaf.locale, initial.locale) != 0)
        s.locale = leaf.locale;
    if (leaf.leafFlag != initial.leafFlag)
        s.lineThrough = leaf.leafFlag;
    if (leaf.leafCode7 != initial.leafCode7)
        s.highlight = leaf.leafCode7 == 0;
    if (Rgb(leaf.backgroundColor))
        s.highlightColor = Rgb(leaf.backgroundColor);
    if (leaf.backgroundAlpha.toDouble() != initial.backgroundAlpha.toDouble())
        s.highlightAlpha = std::clamp(Finite(leaf.backgroundAlpha.toDouble(), 1), 0.0, 1.0);
    const auto& codes = CharacterCodes();
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int code = leaf.*(codes[i].member);
        if (code != codes[i].initial && code >= 0 && static_cast<std::size_t>(code) < codes[i].words.size())
            s.codes[i] = code;
    }
    return s;
}

ParagraphFormat InheritParagraph(const ParagraphFormat& outer, const wadr::CVeldsparParagraphAttrs& paragraph)
{
    static const wadr::CVeldsparParagraphAttrs initial;
    ParagraphFormat f = outer;
    const std::pair<double ParagraphFormat::*, const wadr::CKSReal wadr::CVeldsparParagraphAttrs::*> reals[] = {
        {&ParagraphFormat::textIndent, &wadr::CVeldsparParagraphAttrs::textIndent},
        {&ParagraphFormat::startIndent, &wadr::CVeldsparParagraphAttrs::paragraphStartIndent},
        {&ParagraphFormat::endIndent, &wadr::CVeldsparParagraphAttrs::paragraphEndIndent},
        {&ParagraphFormat::spaceBefore, &wadr::CVeldsparParagraphAttrs::paragraphSpaceBefore},
        {&ParagraphFormat::spaceAfter, &wadr::CVeldsparParagraphAttrs::paragraphSpaceAfter},
    };
    for (const auto& [mine, theirs] : reals) {
        const double v = (paragraph.*theirs).toDouble();
        if (std::isfinite(v) && v != (initial.*theirs).toDouble())
            f.*mine = std::clamp(v, -10000.0, 10000.0);
    }
    const auto& codes = ParagraphCodes();
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int code = paragraph.*(codes[i].member);
        if (code > 0 && static_cast<std::size_t>(code) < codes[i].words.size())
            f.codes[i] = code;
    }
    return f;
}

ContainerFormat ReadContainer(const wadr::CVeldsparTextFlowAttrs& flow, const wadr::CVeldsparTextLeafAttrs& leaf,
                              const wadr::CWDPrivAttrs* privates)
{
    ContainerFormat c;
    const std::pair<double ContainerFormat::*, const wadr::CKSReal wadr::CVeldsparTextFlowAttrs::*> reals[] = {
        {&ContainerFormat::paddingLeft, &wadr::CVeldsparTextFlowAttrs::paddingLeft},
        {&ContainerFormat::paddingRight, &wadr::CVeldsparTextFlowAttrs::paddingRight},
        {&ContainerFormat::paddingTop, &wadr::CVeldsparTextFlowAttrs::paddingTop},
        {&ContainerFormat::paddingBottom, &wadr::CVeldsparTextFlowAttrs::paddingBottom},
        {&ContainerFormat::columnGap, &wadr::CVeldsparTextFlowAttrs::columnGap},
        {&ContainerFormat::firstBaselineOffset, &wadr::CVeldsparTextFlowAttrs::firstBaselineOffset},
        {&ContainerFormat::columnWidth, &wadr::CVeldsparTextFlowAttrs::columnWidth},
    };
    for (const auto& [mine, theirs] : reals)
        c.*mine = std::clamp(Finite((flow.*theirs).toDouble(), c.*mine), 0.0, 10000.0);
    c.columnCount = std::clamp(flow.flowCode8, 0, 50);
    const auto& codes = ContainerCodes();
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int code = flow.*(codes[i].member);
        if (code >= 0 && static_cast<std::size_t>(code) < codes[i].words.size())
            c.codes[i] = code;
    }
    if (leaf.locale && *leaf.locale)
        c.locale = leaf.locale;
    if (privates)
        for (const ObjectSetting& setting : ObjectSettings())
            if (const char* value = privates->getValue(setting.attribute))
                c.object.emplace_back(setting.property, value);
    return c;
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
    QELTErrorPtr startTextFlow(const wadr::CTessalGroupAttributes&, const wadr::CVeldsparTextFlowAttrs& flow,
                               const wadr::CVeldsparParagraphAttrs& paragraph, const wadr::CVeldsparTextLeafAttrs& leaf,
                               const wadr::CWDPrivAttrs* privates) override
    {
        if (m_styles.empty())
            m_flow.container = ReadContainer(flow, leaf, privates);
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
        m_flow.paragraphs.back() = m_paragraphFormats.back();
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
        m_styles.back().codes[kTcyCode] = 1;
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
        m_paragraphFormats.push_back(m_paragraphFormats.empty() ? kDefaultParagraph : m_paragraphFormats.back());
        return nullptr;
    }
    QELTErrorPtr endUnknownVeldsparTag(CStr) override { return Pop(); }

private:
    void Push(const wadr::CVeldsparTextLeafAttrs& leaf, const wadr::CVeldsparParagraphAttrs& paragraph)
    {
        m_styles.push_back(Inherit(m_styles.empty() ? kDefaultStyle : m_styles.back(), leaf));
        m_aligns.push_back(InheritAlign(m_aligns.empty() ? 0 : m_aligns.back(), paragraph));
        m_paragraphFormats.push_back(
            InheritParagraph(m_paragraphFormats.empty() ? kDefaultParagraph : m_paragraphFormats.back(), paragraph));
    }
    void PushLeaf(const wadr::CVeldsparTextLeafAttrs& leaf)
    {
        m_styles.push_back(Inherit(m_styles.empty() ? kDefaultStyle : m_styles.back(), leaf));
        m_aligns.push_back(m_aligns.empty() ? 0 : m_aligns.back());
        m_paragraphFormats.push_back(m_paragraphFormats.empty() ? kDefaultParagraph : m_paragraphFormats.back());
    }
    QELTErrorPtr Pop()
    {
        if (!m_styles.empty())
            m_styles.pop_back();
        if (!m_aligns.empty())
            m_aligns.pop_back();
        if (!m_paragraphFormats.empty())
            m_paragraphFormats.pop_back();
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
            if (c == u'\r') {
                m_flow.align.push_back(m_aligns.empty() ? 0 : m_aligns.back());
                m_flow.paragraphs.push_back(m_paragraphFormats.empty() ? kDefaultParagraph
                                                                       : m_paragraphFormats.back());
            }
        }
    }

    Flow& m_flow;
    std::vector<Style> m_styles;
    std::vector<int> m_aligns;
    std::vector<ParagraphFormat> m_paragraphFormats;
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

// The writing mode of a flow: its lines are rows from the top, or columns
// from the right ("rl" progression); along each line the characters start
// at its start, which a right-to-left direction (the paragraph's, else the
// flow's) puts at the line's far end: the right of a row, the bottom of a
// column.
constexpr std::size_t kProgressionCode = 2;        // of the container codes: 0 "rl"
constexpr std::size_t kFlowDirectionCode = 4;      // of the container codes: 1 "rtl"
constexpr std::size_t kParagraphDirectionCode = 1; // of the paragraph codes: 1 "rtl"

int CodeOf(const std::vector<int>& codes, std::size_t at, int otherwise)
{
    return at < codes.size() ? codes[at] : otherwise;
}

bool IsVerticalFlow(const Flow& flow)
{
    return CodeOf(flow.container.codes, kProgressionCode, 1) == 0;
}

bool IsRightToLeft(const Flow& flow, int paragraph)
{
    return CodeOf(flow.ParagraphAt(paragraph).codes, kParagraphDirectionCode, 0) == 1 ||
           CodeOf(flow.container.codes, kFlowDirectionCode, 0) == 1;
}

// The classic alignment of a paragraph's lines: its start and end swap
// places in a right-to-left paragraph.
int DirectedAlignment(const Flow& flow, int paragraph, int align)
{
    if (!IsRightToLeft(flow, paragraph) || (align != 0 && align != 1))
        return align;
    return 1 - align;
}

// A paragraph's attributes with its start and end indents on the sides
// its direction gives them (the classic left margin is the line's start).
ParagraphFormat DirectedParagraph(const Flow& flow, int paragraph)
{
    ParagraphFormat f = flow.ParagraphAt(paragraph);
    if (IsRightToLeft(flow, paragraph))
        std::swap(f.startIndent, f.endIndent);
    return f;
}

// The character codes' index of the rotation ("rotate0", "rotate90",
// "auto", "rotate180", "rotate270": quarter turns from the line's own
// direction).
constexpr std::size_t kRotationCode = 2;

// How a run's glyphs stand. In rows each stands turned by its quarter
// turns ("auto" as "rotate0"). In columns a glyph's upright is a quarter
// turn back from the column's own direction: "rotate270" stands upright,
// "rotate0" lies sideways, as "auto" does all but the ideographic
// characters (which classic text's sideways runs keep upright); a glyph
// lying sideways takes its width along the column, one standing upright
// or on its head its height.
void RotationAttributes(std::string& out, const Flow& flow, const Style& s)
{
    const int code = CodeOf(s.codes, kRotationCode, 2);
    static const int kQuarters[] = {0, 1, 0, 2, 3};   // by code, in rows
    if (code < 0 || code > 4)
        return;
    if (!IsVerticalFlow(flow)) {
        if (kQuarters[code] != 0)
            Attribute(out, "glyphTurn", Number(kQuarters[code]));
        return;
    }
    const int quarters = code == 2 ? -1 : (kQuarters[code] + 1) % 4;
    if (quarters != 0 && quarters != 2)
        Attribute(out, "rotation", "true");
    if (quarters > 0)
        Attribute(out, "glyphTurn", Number(quarters));
}

// How a run's characters stand: a run of horizontal-in-vertical text
// across its column, upright, without a rotation of its own; others by
// their rotation.
void RunOrientationAttributes(std::string& out, const Flow& flow, const Style& s)
{
    if (IsVerticalFlow(flow) && CodeOf(s.codes, kTcyCode, 0) == 1)
        Attribute(out, "horizontalInColumn", "true");
    else
        RotationAttributes(out, flow, s);
}

// The text element's orientation: columns from right to left.
void WritingModeAttributes(std::string& out, const Flow& flow)
{
    if (IsVerticalFlow(flow))
        Attribute(out, "orientation", "vertical right to left");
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

std::vector<int> Style::DefaultCharacterCodes()
{
    std::vector<int> codes;
    for (const CharacterCode& code : CharacterCodes())
        codes.push_back(code.initial);
    return codes;
}

std::vector<int> ParagraphFormat::DefaultParagraphCodes()
{
    return std::vector<int>(ParagraphCodes().size(), 0);
}

std::vector<int> ContainerFormat::DefaultContainerCodes()
{
    std::vector<int> codes;
    for (const ContainerCode& code : ContainerCodes())
        codes.push_back(code.initial);
    return codes;
}

const ParagraphFormat& Flow::ParagraphAt(int number) const
{
    return number >= 0 && static_cast<std::size_t>(number) < paragraphs.size()
               ? paragraphs[static_cast<std::size_t>(number)]
               : kDefaultParagraph;
}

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
    std::string out = "<TextFlow";
    const ContainerFormat& c = flow.container;
    static const ContainerFormat initial;
    const std::pair<const char*, double ContainerFormat::*> reals[] = {
        {"paddingLeft", &ContainerFormat::paddingLeft},   {"paddingRight", &ContainerFormat::paddingRight},
        {"paddingTop", &ContainerFormat::paddingTop},     {"paddingBottom", &ContainerFormat::paddingBottom},
        {"columnGap", &ContainerFormat::columnGap},       {"firstBaselineOffset", &ContainerFormat::firstBaselineOffset},
        {"columnWidth", &ContainerFormat::columnWidth},
    };
    for (const auto& [name, member] : reals)
        if (c.*member != initial.*member)
            Attribute(out, name, Number(c.*member));
    if (c.columnCount != 1)
        Attribute(out, "flowCode8", std::to_string(c.columnCount));
    const auto& containerCodes = ContainerCodes();
    for (std::size_t i = 0; i < containerCodes.size(); ++i)
        if (c.codes[i] != containerCodes[i].initial)
            Attribute(out, containerCodes[i].attribute, std::to_string(c.codes[i]));
    if (c.locale != initial.locale && !c.locale.empty())
        Attribute(out, "locale", c.locale);
    for (const ObjectSetting& setting : ObjectSettings())
        for (const auto& [name, value] : c.object)
            if (name == setting.property)
                Attribute(out, setting.attribute, value);
    out += '>';
    ForEachParagraph(flow, [&](int number, int start, int end) {
        out += "<p";
        const int align = flow.align[static_cast<std::size_t>(std::min(number, flow.ParagraphCount() - 1))];
        if (align)
            Attribute(out, "paragraphCode3", std::to_string(align));
        const ParagraphFormat& f = flow.ParagraphAt(number);
        const std::pair<const char*, double ParagraphFormat::*> paragraphReals[] = {
            {"textIndent", &ParagraphFormat::textIndent},
            {"paragraphStartIndent", &ParagraphFormat::startIndent},
            {"paragraphEndIndent", &ParagraphFormat::endIndent},
            {"paragraphSpaceBefore", &ParagraphFormat::spaceBefore},
            {"paragraphSpaceAfter", &ParagraphFormat::spaceAfter},
        };
        for (const auto& [name, member] : paragraphReals)
            if (f.*member != 0)
                Attribute(out, name, Number(f.*member));
        const auto& paragraphCodes = ParagraphCodes();
        for (std::size_t i = 0; i < paragraphCodes.size(); ++i)
            if (f.codes[i] != 0)
                Attribute(out, paragraphCodes[i].attribute, std::to_string(f.codes[i]));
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
            if (s.alpha != kDefaultStyle.alpha)
                Attribute(out, "textAlpha", Number(s.alpha));
            if (s.tracking != 0 || s.trackingPercent)
                Attribute(out, "trackingRight", Number(s.tracking) + (s.trackingPercent ? "%" : ""));
            if (s.shiftCode == 1 || s.shiftCode == 2)
                Attribute(out, "baselineShiftCode", std::to_string(s.shiftCode));
            else if (s.shiftCode == kShiftPercent || s.shift != 0)
                Attribute(out, "baselineShift", Number(s.shift) + (s.shiftCode == kShiftPercent ? "%" : ""));
            if (s.locale != kDefaultStyle.locale && !s.locale.empty())
                Attribute(out, "locale", s.locale);
            if (s.lineThrough)
                Attribute(out, "leafFlag", "true");
            if (s.highlight)
                Attribute(out, "leafCode7", "0");
            if (s.highlightColor)
                Attribute(out, "backgroundColor", Colour(s.highlightColor));
            if (s.highlightAlpha != kDefaultStyle.highlightAlpha)
                Attribute(out, "backgroundAlpha", Number(s.highlightAlpha));
            const auto& characterCodes = CharacterCodes();
            for (std::size_t i = 0; i < characterCodes.size(); ++i)
                if (s.codes[i] != characterCodes[i].initial)
                    Attribute(out, characterCodes[i].attribute, std::to_string(s.codes[i]));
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
    flow.paragraphs.resize(flow.align.size() - static_cast<std::size_t>(addedEnds) +
                           static_cast<std::size_t>(removedEnds));
    const ParagraphFormat keepFormat = flow.ParagraphAt(paragraph);
    flow.paragraphs.erase(flow.paragraphs.begin() + paragraph + 1,
                          flow.paragraphs.begin() + paragraph + 1 + removedEnds);
    flow.paragraphs.insert(flow.paragraphs.begin() + paragraph + 1, static_cast<std::size_t>(addedEnds), keepFormat);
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

namespace {

std::string WithPercent(double value, bool percent)
{
    return Number(value) + (percent ? "%" : "");
}

// A number, or a number with "%" when `percent` may take one; false for
// anything else.
bool ReadNumber(const std::string& value, double& number, bool* percent, double low, double high)
{
    std::string digits = value;
    bool isPercent = false;
    if (!digits.empty() && digits.back() == '%') {
        if (!percent)
            return false;
        digits.pop_back();
        isPercent = true;
    }
    char* end = nullptr;
    const double v = std::strtod(digits.c_str(), &end);
    if (digits.empty() || end == digits.c_str() || *end || !std::isfinite(v) || v < low || v > high)
        return false;
    number = v;
    if (percent)
        *percent = isPercent;
    return true;
}

// "#RRGGBB", "0xRRGGBB" or a decimal number.
bool ReadColour(const std::string& value, std::uint32_t& rgb)
{
    std::string digits = value;
    int base = 10;
    if (!digits.empty() && digits[0] == '#') {
        digits = digits.substr(1);
        base = 16;
    } else if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits = digits.substr(2);
        base = 16;
    }
    char* end = nullptr;
    const unsigned long long v = std::strtoull(digits.c_str(), &end, base);
    if (digits.empty() || *end || digits[0] == '-' || digits[0] == '+')
        return false;
    rgb = static_cast<std::uint32_t>(v & 0xFFFFFF);
    return true;
}

const char* const kAlignWords[] = {"start", "end", "center", "justify"};

std::string ShiftText(const Style& s)
{
    if (s.shiftCode == 1)
        return "superscript";
    if (s.shiftCode == 2)
        return "subscript";
    return WithPercent(s.shift, s.shiftCode == kShiftPercent);
}

// A character property given to one style; false for a name that is none
// or a value the property cannot take.
bool ApplyCharacter(Style& s, const std::string& name, const std::string& value)
{
    if (name == "char/fontFamily") {
        if (value.empty())
            return false;
        s.family = value;
    } else if (name == "char/fontSize") {
        double size = 0;
        if (!ReadNumber(value, size, nullptr, 1, 720))
            return false;
        s.size = size;
    } else if (name == "char/fontWeight") {
        if (value != "bold" && value != "normal")
            return false;
        s.bold = value == "bold";
    } else if (name == "char/fontStyle") {
        if (value != "italic" && value != "normal")
            return false;
        s.italic = value == "italic";
    } else if (name == "char/fontStyleWeight") {
        // Family, style and weight.
        const std::size_t one = value.find('|'), two = one == std::string::npos ? one : value.find('|', one + 1);
        if (two == std::string::npos)
            return false;
        Style changed = s;
        if (!ApplyCharacter(changed, "char/fontFamily", value.substr(0, one)) ||
            !ApplyCharacter(changed, "char/fontStyle", value.substr(one + 1, two - one - 1)) ||
            !ApplyCharacter(changed, "char/fontWeight", value.substr(two + 1)))
            return false;
        s = changed;
    } else if (name == "char/color") {
        std::uint32_t rgb = 0;
        if (!ReadColour(value, rgb))
            return false;
        s.color = rgb;
    } else if (name == "char/textAlpha") {
        double alpha = 0;
        if (!ReadNumber(value, alpha, nullptr, 0, 1))
            return false;
        s.alpha = alpha;
    } else if (name == "char/lineHeight") {
        double height = 0;
        bool percent = false;
        if (!ReadNumber(value, height, &percent, 0, 1000))
            return false;
        s.lineHeight = height;
        s.lineHeightPercent = percent;
    } else if (name == "char/trackingRight") {
        double tracking = 0;
        bool percent = false;
        if (!ReadNumber(value, tracking, &percent, -1000, 1000))
            return false;
        s.tracking = tracking;
        s.trackingPercent = percent;
    } else if (name == "char/baselineShift") {
        if (value == "superscript" || value == "subscript") {
            s.shiftCode = value == "superscript" ? 1 : 2;
            s.shift = 0;
            return true;
        }
        double shift = 0;
        bool percent = false;
        if (!ReadNumber(value, shift, &percent, -1000, 1000))
            return false;
        s.shiftCode = percent ? kShiftPercent : 0;
        s.shift = shift;
    } else if (name == "char/lineThrough") {
        if (value != "true" && value != "false")
            return false;
        s.lineThrough = value == "true";
    } else if (name == "char/locale") {
        if (value.empty() || value.size() > 35)
            return false;
        s.locale = value;
    } else if (name == "char/backgroundColor") {
        if (value == "transparent") {
            s.highlight = false;
            return true;
        }
        std::uint32_t rgb = 0;
        if (!ReadColour(value, rgb))
            return false;
        s.highlight = true;
        s.highlightColor = rgb;
    } else if (name == "char/backgroundAlpha") {
        double alpha = 0;
        if (!ReadNumber(value, alpha, nullptr, 0, 1))
            return false;
        s.highlightAlpha = alpha;
    } else if (name == "link/url" || name == "link/target") {
        (name == "link/url" ? s.url : s.target) = value;
    } else {
        const auto& codes = CharacterCodes();
        for (std::size_t i = 0; i < codes.size(); ++i)
            if (name == codes[i].property) {
                // The kerning box writes "on" for kerning as much as "auto".
                const int code = WordIndex(codes[i].words, value);
                if (code < 0)
                    return false;
                s.codes[i] = code;
                return true;
            }
        return false;
    }
    return true;
}

bool ApplyParagraph(ParagraphFormat& f, int& align, const std::string& name, const std::string& value)
{
    if (name == "par/textAlign") {
        int code = -1;
        for (int i = 0; i < 4; ++i)
            if (value == kAlignWords[i] || (i == 0 && value == "left") || (i == 1 && value == "right"))
                code = i;
        if (code < 0)
            return false;
        align = code;
        return true;
    }
    const std::pair<const char*, double ParagraphFormat::*> reals[] = {
        {"par/textIndent", &ParagraphFormat::textIndent},
        {"par/paragraphStartIndent", &ParagraphFormat::startIndent},
        {"par/paragraphEndIndent", &ParagraphFormat::endIndent},
        {"par/paragraphSpaceBefore", &ParagraphFormat::spaceBefore},
        {"par/paragraphSpaceAfter", &ParagraphFormat::spaceAfter},
    };
    for (const auto& [property, member] : reals)
        if (name == property) {
            double number = 0;
            if (!ReadNumber(value, number, nullptr, name == "par/textIndent" ? -1000 : 0, 1000))
                return false;
            f.*member = number;
            return true;
        }
    const auto& codes = ParagraphCodes();
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (name == codes[i].property) {
            const int code = WordIndex(codes[i].words, value);
            if (code < 0)
                return false;
            f.codes[i] = code;
            return true;
        }
    return false;
}

bool ApplyContainer(Flow& flow, const std::string& name, const std::string& value)
{
    ContainerFormat& c = flow.container;
    const std::pair<const char*, double ContainerFormat::*> reals[] = {
        {"cont/paddingLeft", &ContainerFormat::paddingLeft},     {"cont/paddingRight", &ContainerFormat::paddingRight},
        {"cont/paddingTop", &ContainerFormat::paddingTop},       {"cont/paddingBottom", &ContainerFormat::paddingBottom},
        {"cont/columnGap", &ContainerFormat::columnGap},
    };
    for (const auto& [property, member] : reals)
        if (name == property) {
            double number = 0;
            if (!ReadNumber(value, number, nullptr, 0, 1000))
                return false;
            c.*member = number;
            return true;
        }
    if (name == "cont/columnCount") {
        double count = 0;
        if (value == "auto")
            count = 0;
        else if (!ReadNumber(value, count, nullptr, 1, 50))
            return false;
        c.columnCount = static_cast<int>(count);
        return true;
    }
    if (name == "cont/columnWidth") {
        double width = 0;
        if (value != "auto" && !ReadNumber(value, width, nullptr, 1, 10000))
            return false;
        c.columnWidth = width;
        return true;
    }
    const auto& codes = ContainerCodes();
    if (name == "cont/firstBaselineOffset") {
        const int code = WordIndex(codes[kFirstBaselineCode].words, value);
        double offset = 0;
        if (code < 0 && !ReadNumber(value, offset, nullptr, 0, 1000))
            return false;
        c.codes[kFirstBaselineCode] = std::max(code, 0);
        c.firstBaselineOffset = offset;
        return true;
    }
    if (name == "flow/locale") {
        if (value.empty() || value.size() > 35)
            return false;
        // The flow's language is every character's.
        c.locale = value;
        for (Style& s : flow.styles)
            s.locale = value;
        return true;
    }
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (name == codes[i].property) {
            const int code = WordIndex(codes[i].words, value);
            if (code < 0)
                return false;
            c.codes[i] = code;
            return true;
        }
    for (const ObjectSetting& setting : ObjectSettings())
        if (name == setting.property) {
            if (value.size() > 256)
                return false;
            for (auto& [kept, keptValue] : c.object)
                if (kept == name) {
                    keptValue = value;
                    return true;
                }
            c.object.emplace_back(name, value);
            return true;
        }
    return false;
}

} // namespace

std::string Properties(const Flow& flow)
{
    const Style& s = flow.StyleAt(std::min(flow.selStart, flow.selEnd) + 1);
    int paragraph = 0, index = 0;
    ParagraphAndIndex(flow, std::min(flow.selStart, flow.selEnd), paragraph, index);
    paragraph = std::max(0, paragraph);
    const int align = flow.align[static_cast<std::size_t>(std::min(paragraph, flow.ParagraphCount() - 1))];
    std::string out;
    auto line = [&](const std::string& name, const std::string& value) { out += name + "\t" + value + "\n"; };
    line("char/fontFamily", s.family);
    line("char/fontSize", Number(s.size));
    line("char/fontWeight", s.bold ? "bold" : "normal");
    line("char/fontStyle", s.italic ? "italic" : "normal");
    line("char/color", Colour(s.color));
    line("char/textAlpha", Number(s.alpha));
    line("char/lineHeight", WithPercent(s.lineHeight, s.lineHeightPercent));
    line("char/trackingRight", WithPercent(s.tracking, s.trackingPercent));
    line("char/baselineShift", ShiftText(s));
    line("char/lineThrough", s.lineThrough ? "true" : "false");
    line("char/locale", s.locale);
    line("char/backgroundColor", s.highlight ? Colour(s.highlightColor) : std::string("transparent"));
    line("char/backgroundAlpha", Number(s.highlightAlpha));
    const auto& characterCodes = CharacterCodes();
    for (std::size_t i = 0; i < characterCodes.size(); ++i)
        line(characterCodes[i].property, characterCodes[i].words[static_cast<std::size_t>(s.codes[i])]);
    line("link/url", s.url);
    line("link/target", s.target);
    line("par/textAlign", kAlignWords[std::clamp(align, 0, 3)]);
    const ParagraphFormat& f = flow.ParagraphAt(paragraph);
    line("par/textIndent", Number(f.textIndent));
    line("par/paragraphStartIndent", Number(f.startIndent));
    line("par/paragraphEndIndent", Number(f.endIndent));
    line("par/paragraphSpaceBefore", Number(f.spaceBefore));
    line("par/paragraphSpaceAfter", Number(f.spaceAfter));
    const auto& paragraphCodes = ParagraphCodes();
    for (std::size_t i = 0; i < paragraphCodes.size(); ++i)
        line(paragraphCodes[i].property, paragraphCodes[i].words[static_cast<std::size_t>(f.codes[i])]);
    const ContainerFormat& c = flow.container;
    line("cont/columnCount", c.columnCount ? Number(c.columnCount) : std::string("auto"));
    line("cont/columnGap", Number(c.columnGap));
    line("cont/columnWidth", c.columnWidth > 0 ? Number(c.columnWidth) : std::string("auto"));
    line("cont/paddingLeft", Number(c.paddingLeft));
    line("cont/paddingRight", Number(c.paddingRight));
    line("cont/paddingTop", Number(c.paddingTop));
    line("cont/paddingBottom", Number(c.paddingBottom));
    const auto& containerCodes = ContainerCodes();
    for (std::size_t i = 0; i < containerCodes.size(); ++i) {
        if (static_cast<int>(i) == kFirstBaselineCode && c.codes[i] == 0)
            line(containerCodes[i].property, Number(c.firstBaselineOffset));
        else
            line(containerCodes[i].property, containerCodes[i].words[static_cast<std::size_t>(c.codes[i])]);
    }
    line("flow/locale", c.locale);
    for (const ObjectSetting& setting : ObjectSettings()) {
        std::string value = setting.initial;
        for (const auto& [name, kept] : c.object)
            if (name == setting.property)
                value = kept;
        line(setting.property, value);
    }
    return out;
}

bool SetProperty(Flow& flow, const std::string& name, const std::string& value)
{
    const std::string domain = name.substr(0, name.find('/'));
    if (domain == "par") {
        ParagraphFormat probe;
        int probeAlign = 0;
        if (!ApplyParagraph(probe, probeAlign, name, value))
            return false;
        int first = 0, last = 0, dummy = 0;
        ParagraphAndIndex(flow, std::min(flow.selStart, flow.selEnd), first, dummy);
        ParagraphAndIndex(flow, std::max(flow.selStart, flow.selEnd), last, dummy);
        flow.paragraphs.resize(flow.align.size());
        for (int p = std::max(0, first); p <= last && p < flow.ParagraphCount(); ++p)
            ApplyParagraph(flow.paragraphs[static_cast<std::size_t>(p)], flow.align[static_cast<std::size_t>(p)],
                           name, value);
        return true;
    }
    if (domain == "cont" || domain == "flow" || domain == "sc")
        return ApplyContainer(flow, name, value);
    if (domain != "char" && domain != "link" && domain != "tcy")
        return false;
    Style probe;
    if (!ApplyCharacter(probe, name, value))
        return false;
    int from = std::min(flow.selStart, flow.selEnd), to = std::max(flow.selStart, flow.selEnd);
    if (from == to) {
        from = 0;
        to = flow.Length();
    }
    for (int i = from; i < to; ++i) {
        Style s = flow.styles[static_cast<std::size_t>(flow.styleOf[static_cast<std::size_t>(i)])];
        // An inline graphic keeps no text attributes of a link.
        if (s.inlineIndex >= 0 && name.rfind("link/", 0) == 0)
            continue;
        ApplyCharacter(s, name, value);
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
        ApplyCharacter(flow.styles.front(), name, value);
    }
    return true;
}

namespace {

// How a justified paragraph's lines share out their room, for the stage: its
// last line's alignment unless it is the start, and whether the room goes
// between letters too (the East Asian rule, which a Japanese or Chinese
// run's automatic rule is, or distributed justification) rather than to
// the spaces alone.
bool EastAsianRule(const ParagraphFormat& f, const Style& s)
{
    const int rule = f.codes[3];
    return rule == 2 || (rule == 0 && (s.locale.rfind("ja", 0) == 0 || s.locale.rfind("zh", 0) == 0));
}

void JustificationAttributes(std::string& out, const ParagraphFormat& f, const Style& s)
{
    static const char* const kLast[] = {"start", "end", "center", "justify"};
    const int last = f.codes[0];
    if (last > 0 && last < 4)
        Attribute(out, "textAlignLast", kLast[last]);
    if (EastAsianRule(f, s) || f.codes[2] == 1)
        Attribute(out, "justifyLetters", "true");
}

// Under the East Asian rule, whether a character that may not begin a line
// stays at the end of the line it overflows ("pushIn", automatically so),
// does so when that is the smaller change ("least"), or pushes the
// character before it on to the next line (nothing: as classic text does).
void KinsokuAttribute(std::string& out, const ParagraphFormat& f, const Style& s)
{
    if (!EastAsianRule(f, s))
        return;
    const int style = f.codes[4];
    if (style == 0 || style == 2)
        Attribute(out, "kinsoku", "pushIn");
    else if (style == 1)
        Attribute(out, "kinsoku", "least");
}

} // namespace

namespace {

// The characters of a run as its case shows them, each stretch at its size:
// upper or lower case throughout, or small capitals (the capital at
// kSmallCapitals of the size) for its capitals ("capsToSmallCaps") or its
// small letters ("lowercaseToSmallCaps"), each stretch said to be small
// capitals or not. A mapping may give more or fewer characters than it
// replaces (a sharp s takes two capitals); the run keeps its style over
// all of them, and the text's own characters stay as typed.
constexpr double kSmallCapitals = 0.7;

// The language of a locale code ("tr" of "tr-TR"), in small letters, as
// the case mappings look it up.
std::string CaseLanguage(const std::string& locale)
{
    std::string language;
    for (const char c : locale) {
        if (c == '-' || c == '_')
            break;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) || language.size() >= 8)
            return std::string();
        language.push_back(char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
    return language;
}

// Each character's simple mapping (one for one), where the full mappings
// cannot be had.
void SimpleCase(std::u16string& out, std::u16string_view chars, bool upper)
{
    for (std::size_t i = 0; i < chars.size();) {
        UChar32 c = 0;
        const std::size_t at = i;
        U16_NEXT(chars.data(), i, chars.size(), c);
        const UChar32 mapped = upper ? u_toupper(c) : u_tolower(c);
        if (U16_LENGTH(mapped) == int(i - at) && !U_IS_SURROGATE(mapped)) {
            char16_t units[2];
            int n = 0;
            U16_APPEND_UNSAFE(units, n, mapped);
            out.append(units, std::size_t(n));
        } else {
            out.append(chars.substr(at, i - at));
        }
    }
}

// The text a run is cased within: up to kCaseContext code units before
// and after it in its paragraph, so that a mapping that looks at the
// letters around a character (a final sigma, Greek accents) sees them
// across a change of style.
constexpr std::size_t kCaseContext = 32;

struct CaseContext
{
    std::u16string_view before, after;
};

// Upper or lower case by the full mappings of the run's language (Turkish
// and Azerbaijani dotted and dotless i, Greek capitals without accents,
// final sigma, Lithuanian dots, the sharp s and ligatures as two or three
// capitals), `chars` cased within `around`. `same`, when given, tells for
// each of `chars` whether the mapping leaves it as it is.
std::u16string InCase(std::u16string_view chars, bool upper, const std::string& locale = std::string(),
                      std::vector<bool>* same = nullptr, CaseContext around = {})
{
    if (same)
        same->assign(chars.size(), true);
    if (chars.empty() || chars.size() > (1u << 24))
        return std::u16string(chars);
    // The context, cut at whole characters.
    std::u16string_view before =
        around.before.substr(around.before.size() - std::min(around.before.size(), kCaseContext));
    std::u16string_view after = around.after.substr(0, std::min(around.after.size(), kCaseContext));
    if (!before.empty() && U16_IS_TRAIL(before.front()))
        before.remove_prefix(1);
    if (!after.empty() && U16_IS_LEAD(after.back()))
        after.remove_suffix(1);
    std::u16string whole;
    whole.reserve(before.size() + chars.size() + after.size());
    whole.append(before).append(chars).append(after);
    const int32_t from = int32_t(before.size()), to = from + int32_t(chars.size());

    const std::string language = CaseLanguage(locale);
    const int32_t length = int32_t(whole.size());
    std::u16string cased(whole.size() + 16, u'\0');
    icu::Edits edits;
    UErrorCode status = U_ZERO_ERROR;
    auto map = [&] {
        edits.reset();
        status = U_ZERO_ERROR;
        const int32_t n = upper ? icu::CaseMap::toUpper(language.c_str(), 0, whole.data(), length, cased.data(),
                                                        int32_t(cased.size()), &edits, status)
                                : icu::CaseMap::toLower(language.c_str(), 0, whole.data(), length, cased.data(),
                                                        int32_t(cased.size()), &edits, status);
        return n;
    };
    int32_t n = map();
    if (status == U_BUFFER_OVERFLOW_ERROR && n > 0) {
        cased.assign(std::size_t(n) + 1, u'\0');
        n = map();
    }
    std::u16string out;
    auto simple = [&] {
        out.clear();
        SimpleCase(out, chars, upper);
        if (same)
            for (std::size_t i = 0; i < chars.size(); ++i)
                (*same)[i] = out[i] == chars[i];
        return out;
    };
    if (U_FAILURE(status) || n < 0 || std::size_t(n) > cased.size())
        return simple();
    // The run's part of the cased text: what its own characters became.
    // A change that begins in the context before belongs to the run
    // before; one that begins in the run is the run's, whole.
    for (icu::Edits::Iterator it = edits.getFineIterator(); it.next(status) && U_SUCCESS(status);) {
        const int32_t at = it.sourceIndex(), old = it.oldLength();
        if (!it.hasChange()) {
            const int32_t a = std::max(at, from), b = std::min(at + old, to);
            if (a < b)
                out.append(whole, std::size_t(a), std::size_t(b - a));
        } else if (at >= from && at < to) {
            out.append(cased, std::size_t(it.destinationIndex()), std::size_t(it.newLength()));
            if (same)
                for (int32_t i = at; i < std::min(at + old, to); ++i)
                    (*same)[std::size_t(i - from)] = false;
        }
    }
    if (U_FAILURE(status))
        return simple();
    return out;
}

template <class F>
void CasedRuns(std::u16string_view chars, const Style& s, CaseContext around, F&& emit)
{
    const int code = s.codes[kCaseCode];
    if (code == 1 || code == 2) {
        const std::u16string cased = InCase(chars, code == 1, s.locale, nullptr, around);
        emit(cased, s.size, false);
        return;
    }
    if (code != 3 && code != 4) {
        emit(chars, s.size, false);
        return;
    }
    // Small capitals: the characters that change to show them, and those
    // that do not; each stretch that changes shows in capitals.
    std::vector<bool> upperSame, lowerSame;
    InCase(chars, true, s.locale, &upperSame, around);
    InCase(chars, false, s.locale, &lowerSame, around);
    auto small = [&](std::size_t i) {
        const bool capital = upperSame[i] && !lowerSame[i];
        const bool minuscule = lowerSame[i] && !upperSame[i];
        return code == 3 ? capital : minuscule;
    };
    std::size_t from = 0;
    while (from < chars.size()) {
        const bool shrunk = small(from);
        std::size_t to = from + 1;
        // A character of two code units, or a mark after its letter, goes
        // with the stretch of its first.
        while (to < chars.size() &&
               (small(to) == shrunk || U16_IS_TRAIL(chars[to]) || u_getCombiningClass(chars[to]) != 0))
            ++to;
        if (shrunk) {
            // Cased within the run and what stands around it.
            std::u16string before(around.before), after(chars.substr(to));
            before.append(chars.substr(0, from));
            after.append(around.after);
            emit(InCase(chars.substr(from, to - from), true, s.locale, nullptr, CaseContext{before, after}),
                 s.size * kSmallCapitals, true);
        } else {
            emit(chars.substr(from, to - from), s.size, false);
        }
        from = to;
    }
}

} // namespace

namespace {

// The baseline of a run's own text that stands on the line (its dominant
// baseline: automatically the ideographic centre in Japanese and Chinese,
// else the roman), and the line's baseline it stands on (its alignment
// baseline: by default the dominant baseline of the paragraph's first
// character); named for the stage's layout unless both are roman.
void BaselineAttributes(std::string& out, const Style& s, const Style& paragraph)
{
    static const char* const kWords[] = {"roman", "ascent", "descent", "ideographicTop", "ideographicCenter",
                                         "ideographicBottom"};
    auto dominant = [](const Style& style) {
        const int code = style.codes[kDominantBaselineCode];
        if (code > 0 && code <= 6)
            return code - 1;
        const bool ideographic = style.locale.rfind("ja", 0) == 0 || style.locale.rfind("zh", 0) == 0;
        return ideographic ? 4 : 0;
    };
    const int own = dominant(s);
    const int code = s.codes[kAlignmentBaselineCode];
    const int line = code > 0 && code <= 6 ? code - 1 : dominant(paragraph);
    if (own == 0 && line == 0)
        return;
    Attribute(out, "dominantBaseline", kWords[own]);
    Attribute(out, "alignmentBaseline", kWords[line]);
}

} // namespace

namespace {

// The font's own forms a run asks for, named for the stage's layout when
// they are not what it draws unasked (the common ligatures, the font's
// own digits).
void FontFormAttributes(std::string& out, const Style& s)
{
    static const char* const kLigatures[] = {"minimum", "common", "uncommon", "exotic"};
    static const char* const kDigitCase[] = {"default", "lining", "oldStyle"};
    static const char* const kDigitWidth[] = {"default", "proportional", "tabular"};
    if (const int l = CodeOf(s.codes, kLigatureCode, 1); l >= 0 && l < 4 && l != 1)
        Attribute(out, "ligatureLevel", kLigatures[l]);
    if (const int d = CodeOf(s.codes, kDigitCaseCode, 0); d > 0 && d < 3)
        Attribute(out, "digitCase", kDigitCase[d]);
    if (const int w = CodeOf(s.codes, kDigitWidthCode, 0); w > 0 && w < 3)
        Attribute(out, "digitWidth", kDigitWidth[w]);
}

// The box's own look, for the stage's layout: its background and its
// border (a width in pixels, centred on the box's edge), each in a colour
// and opacity; "none" or a colour it cannot read shows nothing.
void BoxLookAttributes(std::string& out, const ContainerFormat& c)
{
    auto alpha = [&](const char* property) {
        double a = 1;
        return ReadNumber(ObjectValue(c, property), a, nullptr, 0, 1) ? a : 1.0;
    };
    std::uint32_t rgb = 0;
    if (ReadColour(ObjectValue(c, "sc/backgroundColor"), rgb)) {
        Attribute(out, "backgroundColor", Colour(rgb));
        Attribute(out, "backgroundAlpha", Number(alpha("sc/backgroundAlpha")));
    }
    double width = 0;
    if (ReadNumber(ObjectValue(c, "sc/borderWidth"), width, nullptr, 0, 200) && width > 0 &&
        ReadColour(ObjectValue(c, "sc/borderColor"), rgb)) {
        Attribute(out, "borderWidth", Number(width));
        Attribute(out, "borderColor", Colour(rgb));
        Attribute(out, "borderAlpha", Number(alpha("sc/borderAlpha")));
    }
}

// What the text object's settings make of the classic text a conversion
// builds: an editable or password text is an input text, with its line
// type, its largest number of characters and a border when it shows one;
// its fonts drawn by the system ("device") when they are not embedded, or
// with the standard anti-aliasing.
bool IsPasswordFlow(const ContainerFormat& c)
{
    return ObjectValue(c, "sc/displayAsPassword") == "true";
}

bool IsInputFlow(const ContainerFormat& c)
{
    return ObjectValue(c, "sc/editPolicy") == "readWrite" || IsPasswordFlow(c);
}

void ClassicFieldAttributes(std::string& out, const ContainerFormat& c)
{
    if (ObjectValue(c, "sc/embedFonts") == "false")
        Attribute(out, "fontRenderingMode", "device");
    else if (ObjectValue(c, "sc/antiAliasType") == "normal")
        Attribute(out, "fontRenderingMode", "standard");
    if (!IsInputFlow(c))
        return;
    if (IsPasswordFlow(c))
        Attribute(out, "lineType", "password");
    else if (ObjectValue(c, "sc/multiline") != "false")
        Attribute(out, "lineType", c.codes[kLineBreakCode] == 1 ? "multiline no wrap" : "multiline");
    double most = 0;
    if (ReadNumber(ObjectValue(c, "sc/maxChars"), most, nullptr, 1, 65535))
        Attribute(out, "maxChars", Number(std::floor(most)));
    std::uint32_t rgb = 0;
    double width = 0;
    if (ReadNumber(ObjectValue(c, "sc/borderWidth"), width, nullptr, 0, 200) && width > 0 &&
        ReadColour(ObjectValue(c, "sc/borderColor"), rgb))
        Attribute(out, "border", "true");
}

bool IsPointTextFlow(const ContainerFormat& c)
{
    return ObjectValue(c, "sc/isPointText") == "true";
}

} // namespace

Columns ColumnsIn(const ContainerFormat& c, double width)
{
    const double gap = std::max(0.0, c.columnGap);
    int count = c.columnCount > 0 ? c.columnCount : 1;
    // A column width asks for as many columns of it as fit (no more than
    // a number given), the width they leave shared out among them.
    if (c.columnWidth > 0) {
        const double fit = std::floor((width + gap) / (c.columnWidth + gap));
        const int most = static_cast<int>(std::clamp(fit, 1.0, 50.0));
        count = c.columnCount > 0 ? std::min(count, most) : most;
    }
    // Each column keeps a point at least.
    while (count > 1 && width - (count - 1) * gap < count)
        --count;
    Columns out;
    out.count = count;
    out.width = std::max(0.0, (width - (count - 1) * gap) / count);
    return out;
}

std::string ClassicDescription(const Flow& flow, double x, double y, double width, double height, bool inlinePlaces)
{
    if (flow.text.empty() && !inlinePlaces)
        return std::string();
    // The paddings take their room from the box.
    const ContainerFormat& c = flow.container;
    // The stage lays every container out as static text and draws the
    // box's look itself; a conversion gets the classic field the text
    // object's settings make.
    const char* element = !inlinePlaces && IsInputFlow(c) ? "DOMInputText" : "DOMStaticText";
    const bool password = IsPasswordFlow(c);
    // A point text grows with its text: its lines break only where its
    // paragraphs end.
    const bool pointText = IsPointTextFlow(c);
    std::string out = std::string("<") + element;
    Attribute(out, "left", Number(x + c.paddingLeft));
    Attribute(out, "top", Number(y + c.paddingTop));
    Attribute(out, "width", Number(std::max(0.0, width - c.paddingLeft - c.paddingRight)));
    Attribute(out, "height", Number(std::max(0.0, height - c.paddingTop - c.paddingBottom)));
    // Where the lines stand in the box: its vertical alignment, and the
    // first baseline's distance from the top when given in points or as
    // the line height (of the first character's style; "ascent" and "auto"
    // stand the first line at its ascent, as classic text does).
    static const char* const kVerticalAlign[] = {"top", "middle", "bottom", "justify"};
    if (const int v = c.codes[0]; v > 0 && v < 4)
        Attribute(out, "verticalAlign", kVerticalAlign[v]);
    if (c.codes[kFirstBaselineCode] == 0)
        Attribute(out, "firstBaselineOffset", Number(c.firstBaselineOffset));
    // More than one column: the stage lays the lines into them, each as
    // wide as the box shares out (classic text has one); vertical lines
    // run down columns that share out the box's height.
    const double length = IsVerticalFlow(flow) ? height - c.paddingTop - c.paddingBottom
                                               : width - c.paddingLeft - c.paddingRight;
    if (const Columns columns = ColumnsIn(c, std::max(0.0, length)); columns.count > 1) {
        Attribute(out, "columnCount", std::to_string(columns.count));
        Attribute(out, "columnGap", Number(c.columnGap));
        // Rows' columns follow the flow's direction across the box.
        if (!IsVerticalFlow(flow) && CodeOf(c.codes, kFlowDirectionCode, 0) == 1)
            Attribute(out, "columnDirection", "right to left");
    }
    if (c.codes[kFirstBaselineCode] == 3)
        Attribute(out, "firstBaselineOffset", Number(flow.StyleAt(1).Leading()));
    WritingModeAttributes(out, flow);
    if (inlinePlaces) {
        BoxLookAttributes(out, c);
        if (pointText)
            Attribute(out, "pointText", "true");
    } else {
        ClassicFieldAttributes(out, c);
    }
    out += ">";
    const std::string closing = std::string("</") + element + ">";
    if (flow.text.empty())
        return out + closing;
    ForEachParagraph(flow, [&](int number, int start, int end) {
        const int align = DirectedAlignment(
            flow, number, flow.align[static_cast<std::size_t>(std::min(number, flow.ParagraphCount() - 1))]);
        const ParagraphFormat f = DirectedParagraph(flow, number);
        // The room between this paragraph and the next: its space after
        // and the next one's space before (none after the last).
        const double spacing = end < flow.Length() ? f.spaceAfter + flow.ParagraphAt(number + 1).spaceBefore : 0;
        out += "<textRuns>";
        auto run = [&](std::u16string_view chars, double size, const Style& s, bool smallCapitals) {
            out += "<DOMTextRun><characters>";
            if (password) {
                // Each character shows as an asterisk; the conversion takes
                // the text itself from the flow.
                std::u16string masked(chars);
                for (char16_t& ch : masked)
                    if (ch != u'\r' && ch != u'\uFFFC')
                        ch = u'*';
                Escape(out, masked);
            } else {
                Escape(out, chars);
            }
            out += "</characters><textAttrs><DOMTextAttrs";
            Attribute(out, "alignment", AlignmentName(align));
            // The font's kerning pairs unless kerning is off.
            Attribute(out, "autoKern", s.codes[kKerningCode] == 0 ? "false" : "true");
            if (s.bold)
                Attribute(out, "bold", "true");
            if (s.shiftCode == 1 || s.shiftCode == 2)
                Attribute(out, "characterPosition", s.shiftCode == 1 ? "superscript" : "subscript");
            if (s.italic)
                Attribute(out, "italic", "true");
            RunOrientationAttributes(out, flow, s);
            Attribute(out, "face", s.family);
            Attribute(out, "fillColor", Colour(s.color));
            if (s.alpha != 1)
                Attribute(out, "fillAlpha", Number(s.alpha));
            if (f.textIndent != 0)
                Attribute(out, "indent", Number(f.textIndent));
            Attribute(out, "leading", Number(s.Leading()));
            if (f.startIndent != 0)
                Attribute(out, "leftMargin", Number(f.startIndent));
            if (s.tracking != 0)
                Attribute(out, "letterSpacing", Number(s.trackingPercent ? s.size * s.tracking / 100.0 : s.tracking));
            if (f.endIndent != 0)
                Attribute(out, "rightMargin", Number(f.endIndent));
            Attribute(out, "size", Number(size));
            // Capitals made small: the layout draws the font's own small
            // capitals at the run's size where the font has them.
            if (smallCapitals)
                Attribute(out, "smallCapitalsOf", Number(s.size));
            if (!s.url.empty())
                Attribute(out, "url", s.url);
            if (!s.target.empty())
                Attribute(out, "target", s.target);
            // Drawn on the stage only: lines under and through the
            // characters, a baseline shift in points (up when positive).
            if (s.codes[kDecorationCode] == 1)
                Attribute(out, "underline", "true");
            if (s.lineThrough)
                Attribute(out, "lineThrough", "true");
            if (s.highlight) {
                Attribute(out, "highlightColor", Colour(s.highlightColor));
                if (s.highlightAlpha != 1)
                    Attribute(out, "highlightAlpha", Number(s.highlightAlpha));
            }
            if (s.shiftCode == 0 && s.shift != 0)
                Attribute(out, "baselineShift", Number(s.shift));
            else if (s.shiftCode == kShiftPercent && s.shift != 0)
                Attribute(out, "baselineShift", Number(s.size * s.shift / 100.0));
            if (spacing != 0)
                Attribute(out, "paragraphSpacing", Number(spacing));
            if (align == 3)
                JustificationAttributes(out, f, s);
            KinsokuAttribute(out, f, s);
            // Where the lines may end: only at paragraph ends when the flow
            // breaks its lines explicitly, else as the run says.
            static const char* const kBreaks[] = {"auto", "all", "any", "none"};
            if (c.codes[kLineBreakCode] == 1 || pointText)
                Attribute(out, "breakOpportunity", "explicit");
            else if (const int b = s.codes[kBreakCode]; b > 0 && b < 4)
                Attribute(out, "breakOpportunity", kBreaks[b]);
            BaselineAttributes(out, s, flow.StyleAt(start + 1));
            FontFormAttributes(out, s);
            // The stage orders the characters of right-to-left paragraphs
            // in rows from the right.
            if (!IsVerticalFlow(flow) && IsRightToLeft(flow, number))
                Attribute(out, "direction", "rtl");
            out += "/></textAttrs></DOMTextRun>";
        };
        if (start == end)
            run({}, flow.StyleAt(start + 1).size, flow.StyleAt(start + 1), false);   // an empty paragraph keeps its end
        else
            ForEachRun(flow, start, end, [&](int from, int to, const Style& s) {
                const std::u16string_view text = flow.text;
                const std::u16string_view chars =
                    text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
                if (s.inlineIndex >= 0 && !inlinePlaces)
                    return;
                // A password shows one asterisk for each of its own
                // characters, whatever their case.
                if (password)
                    run(chars, s.size, s, false);
                else
                    CasedRuns(chars, s, CaseContext{text.substr(std::size_t(start), std::size_t(from - start)),
                                                    text.substr(std::size_t(to), std::size_t(end - to))},
                              [&](std::u16string_view cased, double size, bool small) { run(cased, size, s, small); });
            });
        out += "</textRuns>";
    });
    out += closing;
    return out;
}

bool IsEditableFlow(const Flow& flow)
{
    return ObjectValue(flow.container, "sc/editPolicy") == "readWrite";
}

bool IsPasswordFlow(const Flow& flow)
{
    return IsPasswordFlow(flow.container);
}

bool IsPointTextFlow(const Flow& flow)
{
    return IsPointTextFlow(flow.container);
}

std::u16string TypedText(const Flow& flow, int start, int length, std::u16string_view with)
{
    std::u16string chars;
    chars.reserve(with.size());
    for (std::size_t i = 0; i < with.size(); ++i) {
        const char16_t c = with[i];
        if (c == u'\r' && i + 1 < with.size() && with[i + 1] == u'\n')
            continue;
        chars.push_back(c == u'\n' ? u'\r' : c);
    }
    // A text of one line takes no paragraph ends.
    if (ObjectValue(flow.container, "sc/multiline") == "false")
        chars.erase(std::remove(chars.begin(), chars.end(), u'\r'), chars.end());
    double most = 0;
    if (ReadNumber(ObjectValue(flow.container, "sc/maxChars"), most, nullptr, 1, 65535)) {
        const int size = flow.Length();
        start = std::clamp(start, 0, size);
        length = std::clamp(length, 0, size - start);
        const int kept = size - length;
        const auto room = static_cast<std::size_t>(std::max(0, static_cast<int>(most) - kept));
        if (chars.size() > room)
            chars.resize(room);
    }
    return chars;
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

// What the player keeps of rich text: the edits by generation, and what
// the engine keeps of each container by the container's host object.
struct PlayerState {
    std::map<std::int64_t, Operation> operations;
    std::map<QXAtom, QXAtom> containers;
    // What answers for a call that names no container: nothing.
    QXAtom nobody = 0;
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

// The engine's state of the container a call names first (its host
// object), made when the container is first named. A call that names no
// host object gets a state without container, which answers the defaults.
Object* ContainerState(Player& p, QXAtom host)
{
    PlayerState* state = PlayerStateOf(p);
    if (!state)
        return nullptr;
    Heap& h = p.heap();
    Object* named = h.ObjectOf(host);
    if (!named || !named->extension) {
        if (!h.ObjectOf(state->nobody))
            state->nobody = h.New(p.classes().Find("Object"))->self;
        Object* nobody = h.ObjectOf(state->nobody);
        StateOf(*nobody) = PreviewState{};
        return nobody;
    }
    if (auto it = state->containers.find(host); it != state->containers.end())
        if (Object* known = h.ObjectOf(it->second))
            return known;
    Object* made = h.New(p.classes().Find("Object"));
    PreviewState& s = StateOf(*made);
    s.host = host;
    QXAtom id = 0;
    if (p.GetProperty(host, "6", id) == 0)
        s.id = h.ToInteger(id);
    state->containers[host] = made->self;
    return made;
}

// A method of the preview about one container: run on that container's
// state.
template <Native method>
std::int32_t OnContainer(Player& p, Object&, const Args& a, QXAtom& r)
{
    Object* container = ContainerState(p, a[1]);
    return container ? method(p, *container, a, r) : 0;
}

std::int32_t AddInstance(Player& p, Object& self, const Args& a, QXAtom&)
{
    PreviewState& s = StateOf(self);
    const bool known = std::find(s.instances.begin(), s.instances.end(), a[2]) != s.instances.end();
    if (s.host && p.heap().ObjectOf(a[2]) && !known)
        s.instances.push_back(a[2]);
    return 0;
}

std::int32_t CleanUpInstance(Player&, Object& self, const Args& a, QXAtom&)
{
    PreviewState& s = StateOf(self);
    s.instances.erase(std::remove(s.instances.begin(), s.instances.end(), a[2]), s.instances.end());
    return 0;
}

std::int32_t CleanUpInstances(Player&, Object& self, const Args&, QXAtom&)
{
    StateOf(self).instances.clear();
    return 0;
}

// The host is done with the container (its preview shut down): what the
// engine kept of it goes, with the stage's undo of its edits, so a host
// object named again starts from its markup.
std::int32_t RemoveAllInstances(Player& p, Object&, const Args& a, QXAtom&)
{
    PlayerState* state = PlayerStateOf(p);
    if (!state)
        return 0;
    auto it = state->containers.find(a[1]);
    if (it == state->containers.end())
        return 0;
    const QXAtom kept = it->second;
    state->containers.erase(it);
    std::erase_if(state->operations, [kept](const auto& entry) { return entry.second.preview == kept; });
    if (Object* container = p.heap().ObjectOf(kept))
        container->native.reset();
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

// The characters [start, end) of a flow, in their styles and paragraph
// settings, with the flow's container settings.
Flow SliceOf(const Flow& flow, int start, int end)
{
    start = std::clamp(start, 0, flow.Length());
    end = std::clamp(end, start, flow.Length());
    Flow out;
    out.text = flow.text.substr(size_t(start), size_t(end - start));
    out.styleOf.assign(flow.styleOf.begin() + start, flow.styleOf.begin() + end);
    out.styles = flow.styles;
    out.inlines = flow.inlines;
    out.container = flow.container;
    const auto paragraphBefore = [&](int at) {
        return static_cast<int>(std::count(flow.text.begin(), flow.text.begin() + at, u'\r'));
    };
    const int first = paragraphBefore(start), last = paragraphBefore(end);
    out.align.clear();
    out.paragraphs.clear();
    for (int i = first; i <= last; ++i) {
        out.align.push_back(i < flow.ParagraphCount() ? flow.align[size_t(i)] : 0);
        out.paragraphs.push_back(flow.ParagraphAt(i));
    }
    return out;
}

// `more` after `flow`: the last paragraph of `flow` goes on with the first
// of `more`, in the settings of `flow`, or (`newParagraph`) ends before it.
void Append(Flow& flow, const Flow& more, bool newParagraph)
{
    if (newParagraph && flow.Length() > 0) {
        flow.text += u'\r';
        flow.styleOf.push_back(flow.styleOf.empty() ? 0 : flow.styleOf.back());
        flow.align.push_back(more.align.empty() ? 0 : more.align.front());
        flow.paragraphs.push_back(more.paragraphs.empty() ? veldspar::ParagraphFormat{} : more.paragraphs.front());
    }
    const int styleBase = static_cast<int>(flow.styles.size());
    const int inlineBase = static_cast<int>(flow.inlines.size());
    for (veldspar::Style style : more.styles) {
        if (style.inlineIndex >= 0)
            style.inlineIndex += inlineBase;
        flow.styles.push_back(style);
    }
    flow.inlines.insert(flow.inlines.end(), more.inlines.begin(), more.inlines.end());
    flow.text += more.text;
    for (int index : more.styleOf)
        flow.styleOf.push_back(index + styleBase);
    for (size_t i = 1; i < more.align.size(); ++i) {
        flow.align.push_back(more.align[i]);
        flow.paragraphs.push_back(i < more.paragraphs.size() ? more.paragraphs[i] : veldspar::ParagraphFormat{});
    }
}

// The markup of `before` (none: an empty flow in this container's
// settings) followed by the characters [start, end) of this container's
// flow, in a paragraph of their own when the fourth argument is true: a
// container's share of a chain written as a flow of its own.
std::int32_t GetDataOfRange(Player& p, Object& self, const Args& a, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(Heap::kNull)
    const std::string before = a.argc >= 4 ? p.heap().ToText(a[4]) : std::string();
    Flow out;
    if (before.empty()) {
        out = SliceOf(s.flow, 0, 0);
    } else if (!veldspar::ReadMarkup(before, out)) {
        r = Heap::kNull;
        return 0;
    }
    Append(out, SliceOf(s.flow, Index(p, a, 2), Index(p, a, 3)), a.argc >= 5 && a[5] == Heap::kTrue);
    out.selStart = out.selEnd = 0;
    r = p.heap().String(veldspar::WriteMarkup(out), false);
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
    const int start = Index(p, a, 3), length = Index(p, a, 4);
    const std::u16string word =
        veldspar::TypedText(s.flow, start, length, revozodod::utility::UTF8to16(p.heap().ToText(a[2])));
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

// Whether the flow's lines are columns.
std::int32_t GetIsVertical(Player& p, Object& self, const Args&, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(Heap::kFalse)
    r = veldspar::IsVerticalFlow(s.flow) ? Heap::kTrue : Heap::kFalse;
    return 0;
}

// The text object's own settings: editable, shown as a password, a point
// text.
std::int32_t GetIsEditable(Player& p, Object& self, const Args&, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(Heap::kFalse)
    r = veldspar::IsEditableFlow(s.flow) ? Heap::kTrue : Heap::kFalse;
    return 0;
}

std::int32_t GetIsPassword(Player& p, Object& self, const Args&, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(Heap::kFalse)
    r = veldspar::IsPasswordFlow(s.flow) ? Heap::kTrue : Heap::kFalse;
    return 0;
}

std::int32_t GetIsPointText(Player& p, Object& self, const Args&, QXAtom& r)
{
    PREVIEW_OR_DEFAULT(Heap::kFalse)
    r = veldspar::IsPointTextFlow(s.flow) ? Heap::kTrue : Heap::kFalse;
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

// The properties the listed containers (an array of their host objects)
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
    // Whether any of them is one of a chain of linked containers (the host
    // names the containers linked to it).
    bool linked = false;
    for (QXAtom element : list->elements) {
        Object* container = ContainerState(p, element);
        if (!container)
            continue;
        PreviewState& s = StateOf(*container);
        if (!Current(p, s))
            continue;
        for (const char* other : {"4", "5"}) {
            QXAtom host = 0;
            linked = linked || (p.GetProperty(s.host, other, host) == 0 && p.heap().ObjectOf(host));
        }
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
    out += std::string("ro/hasMultiContainer\t") + (linked ? "true" : "false") + "\n";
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

// The engine is part of the stage core: given the information of the rich
// text type, it names the type's preview (made when the information has
// none) to the host through the callback object's method 4. Anything else
// only answers whether the engine is there.
std::int32_t InitializeVeldspar(Player& p, Object& self, const Args& a, QXAtom& r)
{
    self.props["last"] = a[1];
    r = PlayerStateOf(p) ? Heap::kTrue : Heap::kFalse;
    Object* info = p.heap().ObjectOf(a[1]);
    if (!info || !p.callback)
        return 0;
    QXAtom& preview = info->props["preview"];
    if (!p.heap().ObjectOf(preview))
        preview = p.Create("ks.text.PreviewManager", Args{});
    if (!p.heap().ObjectOf(preview))
        return 0;
    QXAtom ignored = 0;
    p.CallHost(p.callback, 4, {preview}, ignored);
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
    m["addInstance"] = OnContainer<AddInstance>;
    m["cleanUpInstance"] = OnContainer<CleanUpInstance>;
    m["cleanUpInstances"] = OnContainer<CleanUpInstances>;
    m["removeAllInstances"] = RemoveAllInstances;
    m["getDataFromAS"] = OnContainer<GetDataFromAS>;
    m["getDataOfRange"] = OnContainer<GetDataOfRange>;
    m["updateRawBounds"] = UpdateRawBounds;
    m["fixDataForChangedXns"] = Nothing;
    m["getTextInFlow"] = OnContainer<GetTextInFlow>;
    m["getTextAfterParagraphPosition"] = OnContainer<GetTextAfterParagraphPosition>;
    m["getRawIndex"] = OnContainer<GetRawIndex>;
    m["setSelection"] = OnContainer<SetSelection>;
    m["getParagraphAndIndex"] = OnContainer<GetParagraphAndIndex>;
    m["replaceWord"] = OnContainer<ReplaceWord>;
    m["deleteWord"] = OnContainer<DeleteWord>;
    m["getLength"] = OnContainer<GetLength>;
    m["isRange"] = OnContainer<IsRange>;
    m["getStartSelection"] = OnContainer<GetStartSelection>;
    m["getEndSelection"] = OnContainer<GetEndSelection>;
    m["getFontString"] = OnContainer<GetFontString>;
    m["getVeldspar2ClassicPropertiesString"] = OnContainer<ClassicProperties>;
    m["containerControllerHasText"] = OnContainer<ControllerHasText>;
    m["getIsEditable"] = OnContainer<GetIsEditable>;
    m["getIsPassword"] = OnContainer<GetIsPassword>;
    m["getIsVertical"] = OnContainer<GetIsVertical>;
    m["getIsPointText"] = OnContainer<GetIsPointText>;
    m["isIMEComposing"] = False;
    m["addPrevNextXn"] = OnContainer<AddPrevNextXn>;
    m["SetTextPropertyValue"] = OnContainer<SetTextPropertyValue>;
    m["RemoveILGFromFlow"] = OnContainer<RemoveILGFromFlow>;
    m["UndoManagerCall"] = Nothing;
    m["refreshInlineGraphicElement"] = OnContainer<RefreshInlineGraphicElement>;
    m["getInlineGraphics"] = OnContainer<GetInlineGraphics>;
    m["propagateContainerProps"] = Nothing;
    m["endTransaction"] = Nothing;
    m["resetFontMappings"] = Nothing;
    m["GetObjectTextProperties"] = GetObjectTextProperties;
    m["ChangedConnection"] = Nothing;

    root.methods["Undo"] = RevertOperation;
    root.methods["Redo"] = RevertOperation;
    root.methods["RetireOperation"] = RetireOperation;
    root.methods["InitializeVeldspar"] = InitializeVeldspar;
}

} // namespace stagecore
