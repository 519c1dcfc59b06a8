#pragma once
// A keyframe: the value an animated property takes at one time, with its roving
// flag (saved) and selected flag (never saved). Bezier keyframes also relabel the
// times of their handles when the time scale changes.

#include "AnimationCore/src/datatypes/CubicBezierPoint.h"
#include "AnimationCore/src/utilities/RationalTime.h"
#include "AnimationCore/src/xml/XercesXmlReaderWrapper.h"
#include "AnimationCore/src/xml/XercesXmlWriterWrapper.h"

namespace AnimationCore::Keyframe {

using Utilities::CRationalTime;

template <class V>
class TypedKeyframe {
public:
    using ValueType = V;

    TypedKeyframe() = default;
    TypedKeyframe(V value, CRationalTime time) : m_time(time), m_value(value) {}
    virtual ~TypedKeyframe() = default;
    TypedKeyframe(const TypedKeyframe&) = default;
    TypedKeyframe& operator=(const TypedKeyframe&) = default;

    void SetValue(const V& value) { m_value = value; }
    void GetValue(V& value) const { value = m_value; }
    const V& Value() const { return m_value; }
    V& Value() { return m_value; }
    void SetTime(const CRationalTime& time) { m_time = time; }
    CRationalTime GetTime() const { return m_time; }

    // Relabels: the tick count stays.
    virtual void SetTimeScale(std::uint64_t scale) { m_time.SetScale(scale); }

    bool GetIsRoving() const { return m_roving; }
    void SetIsRoving(bool roving) { m_roving = roving; }
    bool GetIsSelected() const { return m_selected; }
    void SetIsSelected(bool selected) { m_selected = selected; }

    // One "Keyframe" element: roving, timevalue (tick count only), then the value.
    virtual bool WriteXml(XML::CAnimCoreXmlWriter& writer, XML::DOMElement* parent) const
    {
        if (!parent)
            return false;
        XML::DOMElement* element = writer.CreateElement(u"Keyframe");
        if (!element)
            return false;
        writer.SetElementAttribute(element, u"roving", m_roving);
        writer.SetElementAttribute(element, u"timevalue", static_cast<long>(m_time.GetValue()));
        writer.SetElementAttribute(element, u"value", m_value);
        return writer.AppendChild(parent, element);
    }

    // Reads roving, the value and the tick count, stopping at the first that is
    // missing or unreadable. The time scale is the keyframe's own.
    virtual bool ReadXml(XML::CAnimCoreXmlNode& node, unsigned int /*version*/)
    {
        if (!node.GetElementAttrValue(u"roving", m_roving))
            return false;
        if (!node.GetElementAttrValue(u"value", m_value))
            return false;
        long ticks = 0;
        if (!node.GetElementAttrValue(u"timevalue", ticks))
            return false;
        m_time.SetValue(ticks);
        return true;
    }

private:
    bool m_roving = false;
    bool m_selected = false;
    CRationalTime m_time;
    V m_value{};
};

class CubicBezierKeyframe : public TypedKeyframe<DataTypes::CubicBezierPoint> {
public:
    using TypedKeyframe::TypedKeyframe;

    void SetTimeScale(std::uint64_t scale) override
    {
        TypedKeyframe::SetTimeScale(scale);
        Value().SetTimeScale(scale);
    }
    bool PreviousHandleIsIn() const
    {
        bool previousIn = false, nextIn = false;
        Value().GetHandleStatus(previousIn, nextIn);
        return previousIn;
    }
    bool NextHandleIsIn() const
    {
        bool previousIn = false, nextIn = false;
        Value().GetHandleStatus(previousIn, nextIn);
        return nextIn;
    }
};

} // namespace AnimationCore::Keyframe
