// The reader of tool settings files: the document handler waits for the
// first "properties" tag, then hands every element to an instance parser,
// which makes one item of each "property" element at any depth.
#pragma once

#include "Utility/XmlParsing.h"

class CToolSettingsXML;

class ToolSettingsInstanceParser : public AbstractSubParseHandler
{
public:
    explicit ToolSettingsInstanceParser(CToolSettingsXML* model) : m_model(model) {}
    AbstractSubParseHandler* StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    bool EndElement(const std::u16string&) override { return false; }

private:
    CToolSettingsXML* m_model;
};

class ToolSettingsParser : public GenericXMLParseHandler
{
public:
    explicit ToolSettingsParser(CToolSettingsXML* model) : m_model(model) {}
    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    void EndElement(const std::u16string& name) override;

private:
    CToolSettingsXML* m_model;
    bool m_started = false;
};
