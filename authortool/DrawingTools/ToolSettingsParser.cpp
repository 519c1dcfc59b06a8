#include "DrawingTools/ToolSettingsParser.h"

#include "DrawingTools/ToolSettingsXML.h"

AbstractSubParseHandler* ToolSettingsInstanceParser::StartElement(const std::u16string& name,
                                                                  const xmlparser::Attributes& attrs)
{
    if (name != u"property")
        return this;
    auto* item = new CToolSettingsXMLItem;
    for (const char16_t* attribute : {u"type", u"defaultValue", u"list", u"variable", u"min", u"max", u"maxlength", u"name"}) {
        const std::u16string value = xmlparser::GetStringAttribute(attrs, attribute, u"");
        if (!value.empty())
            item->AddAttribute(CString(attribute), CString(value));
    }
    m_model->AppendChild(item);
    return this;
}

void ToolSettingsParser::StartElement(const std::u16string& name, const xmlparser::Attributes& attrs)
{
    // Every "properties" tag starts a fresh instance parser; the elements
    // after the first all go to the current one.
    if (name == u"properties") {
        SetCurrentHandler(new ToolSettingsInstanceParser(m_model));
        m_started = true;
    }
    if (!m_started || !GetCurrentHandler())
        return;
    GetCurrentHandler()->StartElement(name, attrs);
}

void ToolSettingsParser::EndElement(const std::u16string&)
{
    // End tags carry nothing (and never end the instance parser).
}
