/*
 * Stores a motion's name as a names/name element pair under the element it is given and reads it
 * back along the same path, so the writer and the reader must change together. Requests to
 * recalculate roving keyframes are only counted, and those for spatial path maps do nothing.
 */
#pragma once
// A concrete motion for tests, the fuzz target and the benchmark: no motion path,
// and metadata holding only the motion's name.

#include "AnimationCore/src/core/AnimationCore.h"
#include "AnimationCore/src/properties/AnimationPropertyBase.h"
#include "AnimationCore/src/xml/XercesXmlReaderWrapper.h"
#include "AnimationCore/src/xml/XercesXmlWriterWrapper.h"

namespace AnimationCore::Testing {

class TestMotion : public Core::CAnimationCore {
public:
    void RecalcRovingKeyframeTimes() override { ++recalcCount; }
    void RecalcSpatialPathTimeMaps() override {}
    void WriteXmlMetadata(XML::CAnimCoreXmlWriter& writer, XML::DOMElement* element) const override
    {
        XML::DOMElement* names = writer.CreateElement(u"names");
        XML::DOMElement* name = writer.CreateElement(u"name");
        writer.SetElementAttribute(name, u"langID", u"en_US");
        writer.SetElementAttribute(name, u"value", GetName());
        writer.AppendChild(names, name);
        writer.AppendChild(element, names);
    }
    // The langID attribute is not looked at. A missing element or value attribute returns false
    // with the current name untouched, because SetName comes last.
    bool ReadXmlMetadata(XML::CAnimCoreXmlNode& node) override
    {
        XML::CAnimCoreXmlNode* names = node.GetChildNode(u"names", 0);
        XML::CAnimCoreXmlNode* name = names ? names->GetChildNode(u"name", 0) : nullptr;
        Utilities::UTF16String value;
        if (!name || !name->GetElementAttrValue(u"value", value))
            return false;
        SetName(value);
        return true;
    }

    // Nothing here resets it, so compare differences when one motion serves several steps.
    int recalcCount = 0;
};

} // namespace AnimationCore::Testing
