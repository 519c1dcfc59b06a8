/*
 * Turns the call stack text into StackFrame objects and adapts their labels for display.
 * ReadStackFrames hands the text to a parser handler, which makes a frame per element, fills it
 * from the attributes and then adjusts its label with debug data looked up in the session manager.
 * The caller receives ownership of the frames.
 */
#include "Debugger/panels/StackFrame.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "Debugger/vrex/VrexDebugManager.h"
#include "SWFExport/FrameDebugData.h"
#include "Utility/XmlParsing.h"

namespace kestoauth {

namespace {

// The value's leading number, truncated ("" and text that is no number: 0).
long LeadingNumber(const std::u16string& text)
{
    const std::string utf8 = CString(text).ToUtf8();
    const double value = std::strtod(utf8.c_str(), nullptr);
    // Checked before the cast, because converting a double that does not fit is undefined. "12.9"
    // gives 12, while "inf" and "3000000000" give 0.
    if (!std::isfinite(value) || value > 2147483647.0 || value < -2147483648.0)
        return 0;
    return static_cast<long>(value);
}

class StackFrameParser : public GenericXMLParseHandler {
public:
    explicit StackFrameParser(std::vector<std::unique_ptr<StackFrame>>& frames) : m_frames(frames) {}
    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override
    {
        if (name != u"fm")
            return;
        auto frame = std::make_unique<StackFrame>();
        for (const auto& [attribute, value] : attrs)
            frame->SetAttribute(attribute, ConvertXMLEntities(value));
        // Has to follow the loop: the adjustment reads the label, module, external flag and line,
        // which can arrive in any order. Without a session manager the lookup gives null and the
        // label stays as sent.
        frame->SetAdjustedDisplayLabel([](const StackFrame& f) -> const CFrameDebugData* {
            int lineInScript = 0;
            const CVrexDebugManager* manager = CVrexDebugManager::Existing();
            return manager ? manager->LookupDebugDataForStackFrame(&f, lineInScript) : nullptr;
        });
        m_frames.push_back(std::move(frame));
    }

private:
    std::vector<std::unique_ptr<StackFrame>>& m_frames;
};

} // namespace

void StackFrame::SetAttribute(const std::u16string& name, const std::u16string& value)
{
    if (name == u"l")
        SetLabel(value);
    else if (name == u"f")
        external = LeadingNumber(value) != 0;
    else if (name == u"p")
        SetPath(value);
    else if (name == u"h")
        SetHandler(value);
    else if (name == u"m")
        SetModule(value);
    else if (name == u"n")
        line = static_cast<int>(LeadingNumber(value));
}

void StackFrame::SetAdjustedDisplayLabel(const std::function<const CFrameDebugData*(const StackFrame&)>& lookup)
{
    if (external || m_module.empty())
        return;
    const std::size_t at = m_label.find(m_module);
    if (at == std::u16string::npos)
        return;
    const CFrameDebugData* data = lookup ? lookup(*this) : nullptr;
    if (!data)
        return;
    if (data->renumbered)
        m_label.replace(at, m_module.size(), data->frameName.Str());
    // The label's line, counted in the frame function, becomes the line in
    // the layer's script (the line the editor marks for the stop).
    const int offset = data->GetLineOffset();
    if (offset <= 0)
        return;
    const auto lineTag = [](int n) { return u":" + CString::FromUtf8(std::to_string(n)).Str() + u"]"; };
    const std::u16string counted = lineTag(line);
    // The size is compared first so that the subtraction cannot wrap below zero. A label that does
    // not end in its own line is left alone.
    if (m_label.size() < counted.size() || m_label.compare(m_label.size() - counted.size(), counted.size(), counted) != 0)
        return;
    m_label.replace(m_label.size() - counted.size(), counted.size(), lineTag(line - offset));
}

std::u16string ConvertXMLEntities(std::u16string text)
{
    static const std::pair<std::u16string_view, char16_t> entities[] = {
        {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&amp;", u'&'}, {u"&apos;", u'\''}, {u"&quot;", u'"'}};
    // One replacement per entity: "a&lt;b&lt;c" becomes "a<b&lt;c".
    for (const auto& [entity, character] : entities) {
        const std::size_t at = text.find(entity);
        if (at != std::u16string::npos)
            text.replace(at, entity.size(), 1, character);
    }
    return text;
}

std::vector<std::unique_ptr<StackFrame>> ReadStackFrames(const std::u16string& xml)
{
    std::vector<std::unique_ptr<StackFrame>> frames;
    if (xml.empty() || xml.front() != u'<')
        return frames;
    // The parser is given a pointer into this string, so it has to live until the parse is over.
    const std::string utf8 = CString(xml).ToUtf8();
    StackFrameParser parser(frames);
    xmlparser::ParseXMLBuffer(utf8.data(), utf8.size(), parser);
    return frames;
}

} // namespace kestoauth
