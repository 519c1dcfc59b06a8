/*
 * Keeps the six flags that say which debugger controls are usable and tells listeners when they
 * change. A state text from the service runs through UpdateFromXML into ControlStateParser, which
 * clears the flags and hands each attribute to SetAttribute. The other setters change flags
 * directly and broadcast themselves. The message carries no data, so listeners have to read the
 * flags back from the object.
 */
#include "Debugger/vrex/VREXControlState.h"

#include "Utility/XmlParsing.h"

namespace {

// `_ttoi` of the text: optional blanks and sign, then the leading digits.
long LeadingInteger(const std::u16string& text)
{
    // Text after the digits is ignored: "1x" gives 1, while "x1" and an empty text give 0.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long value = 0;
    // The limit stops the loop after at most ten significant digits, so a long number cannot
    // overflow and still counts as other than 0.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 1000000000L; ++i)
        value = value * 10 + (text[i] - u'0');
    return negative ? -value : value;
}

class ControlStateParser : public GenericXMLParseHandler {
public:
    explicit ControlStateParser(VREXControlState& state) : m_state(state) {}
    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override
    {
        // An attribute left out of the element therefore means off: an "st" with rs="1" and tm="1"
        // leaves resume and terminate on and the other four off.
        m_state.Enable(false);
        if (name != u"st")
            return;
        for (const auto& [attribute, value] : attrs)
            m_state.SetAttribute(attribute, value);
    }

private:
    VREXControlState& m_state;
};

} // namespace

VREXControlState::VREXControlState()
{
    BroadcastUpdate();
}

void VREXControlState::SetAll(bool on)
{
    m_canResume = m_canSuspend = m_canTerminate = m_canStepIn = m_canStepOver = m_canStepOut = on;
}

void VREXControlState::Enable(bool on)
{
    SetAll(on);
    BroadcastUpdate();
}

void VREXControlState::SetCanTerminate(bool can)
{
    m_canTerminate = can;
    BroadcastUpdate();
}

void VREXControlState::DisableContinueControls()
{
    m_canResume = m_canStepIn = m_canStepOver = m_canStepOut = false;
    BroadcastUpdate();
}

void VREXControlState::SetAttribute(const std::u16string& name, const std::u16string& value)
{
    const bool on = LeadingInteger(value) != 0;
    if (name == u"rs")
        m_canResume = on;
    else if (name == u"sp")
        m_canSuspend = on;
    else if (name == u"tm")
        m_canTerminate = on;
    else if (name == u"si")
        m_canStepIn = on;
    else if (name == u"sv")
        m_canStepOver = on;
    else if (name == u"so")
        m_canStepOut = on;
}

void VREXControlState::UpdateFromXML(const std::string& xml)
{
    ControlStateParser parser(*this);
    // A damaged text keeps the elements seen before the damage.
    xmlparser::ParseXMLBuffer(xml.data(), xml.size(), parser);
    // SetAttribute is silent, so without this broadcast listeners would know only the cleared
    // state sent at the element start.
    BroadcastUpdate();
}

void VREXControlState::BroadcastUpdate()
{
    m_changed.BroadcastMessage(VREXControlStateChangedMessage{});
}

void VREXControlState::RegisterListener_VREXControlStateChangedMessage(
    orrin::messaging::Listener<const VREXControlStateChangedMessage&>& listener)
{
    m_changed.AddListener(listener);
}
